// Texts that come from a site (bot names, labels, addresses, messages) have no
// length limit of their own; laid out whole, a megabyte of it freezes the
// page and stretches it millions of pixels wide.

export const DISPLAY_LIMIT = 200;
/** Tooltips hold the whole text up to this bound, enough for any real name or address. */
export const TOOLTIP_LIMIT = 2048;

// Control characters (NUL, BEL, ESC…) and the marks that turn the direction
// of the text around: in a site's name or a bot's they could make "gpj.exe"
// read as "exe.jpg", or reach a terminal that opens an exported file.
// Line breaks and tabs are left: the cells' styles and CSV quoting handle them.
const UNSAFE_CHARACTERS = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f-\u009f\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;

/** The text with every control or direction character replaced by "�". */
export function neutraliseControls(text: string): string {
  return text.replace(UNSAFE_CHARACTERS, '\ufffd');
}

/** Whether the text holds a control or direction character. */
export function hasControls(text: string): boolean {
  UNSAFE_CHARACTERS.lastIndex = 0;
  const found = UNSAFE_CHARACTERS.test(text);
  UNSAFE_CHARACTERS.lastIndex = 0;
  return found;
}

/**
 * The first `limit` characters followed by "…", or the text itself when it is
 * no longer, control and direction characters neutralised. Never splits a
 * character written as a surrogate pair.
 */
export function truncateForDisplay(text: string, limit: number = DISPLAY_LIMIT): string {
  if (text.length <= limit) return neutraliseControls(text);
  let cut = text.slice(0, limit);
  if (/[\ud800-\udbff]$/.test(cut)) cut = cut.slice(0, -1);
  return neutraliseControls(cut) + '…';
}

/** The text for a hover title: whole for any real-world length, cut beyond that. */
export function tooltipText(text: string): string {
  return truncateForDisplay(text, TOOLTIP_LIMIT);
}
