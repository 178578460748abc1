/** What a key press asks of the view shown, if anything. */
export type Shortcut = 'reload' | 'earlier' | 'later';

interface KeyPress {
  key: string;
  altKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

/**
 * F5 and Ctrl+R reload the view shown (never the page, which would drop the
 * figures and ask the keychain again); Alt+← and Alt+→ move the range. A
 * combination with any other modifier is someone else's.
 */
export function shortcutOf(press: KeyPress): Shortcut | null {
  const { key, altKey, ctrlKey, metaKey, shiftKey } = press;
  if (key === 'F5' && !altKey && !ctrlKey && !metaKey && !shiftKey) return 'reload';
  if ((key === 'r' || key === 'R') && ctrlKey && !altKey && !metaKey && !shiftKey) return 'reload';
  if (altKey && !ctrlKey && !metaKey && !shiftKey) {
    if (key === 'ArrowLeft') return 'earlier';
    if (key === 'ArrowRight') return 'later';
  }
  return null;
}
