// Texts that come from a site (bot names, labels, addresses, messages) have no
// length limit of their own; laid out whole, a megabyte of it freezes the
// page and stretches it millions of pixels wide.

export const DISPLAY_LIMIT = 200;
/** Tooltips hold the whole text up to this bound, enough for any real name or address. */
export const TOOLTIP_LIMIT = 2048;

/**
 * The first `limit` characters followed by "…", or the text itself when it is
 * no longer. Never splits a character written as a surrogate pair.
 */
export function truncateForDisplay(text: string, limit: number = DISPLAY_LIMIT): string {
  if (text.length <= limit) return text;
  let cut = text.slice(0, limit);
  if (/[\ud800-\udbff]$/.test(cut)) cut = cut.slice(0, -1);
  return cut + '…';
}

/** The text for a hover title: whole for any real-world length, cut beyond that. */
export function tooltipText(text: string): string {
  return truncateForDisplay(text, TOOLTIP_LIMIT);
}
