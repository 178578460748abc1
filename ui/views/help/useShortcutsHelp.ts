import { useEffect, useState } from 'react';

/** What the shell's Aide menu sends the page for "Raccourcis clavier". */
export const SHORTCUTS_EVENT = 'crawlwatch:shortcuts';

/**
 * Whether the keyboard shortcuts are shown: opened by the menu's event, or by
 * F1 when the page sees the key itself (the window's menu takes it first).
 */
export function useShortcutsHelp(): [boolean, () => void] {
  const [open, setOpen] = useState(false);
  useEffect(() => {
    const show = (): void => setOpen(true);
    const key = (event: KeyboardEvent): void => {
      if (event.key !== 'F1' || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
      event.preventDefault();
      show();
    };
    window.addEventListener(SHORTCUTS_EVENT, show);
    window.addEventListener('keydown', key);
    return () => {
      window.removeEventListener(SHORTCUTS_EVENT, show);
      window.removeEventListener('keydown', key);
    };
  }, []);
  return [open, () => setOpen(false)];
}
