import { useEffect, useRef } from 'react';
import { shortcutOf } from './shortcuts';

export interface ViewShortcuts {
  reload?: () => void;
  /** Moves the range: -1 earlier, 1 later. */
  step?: (direction: 1 | -1) => void;
}

/**
 * Listens on the page for the view's keyboard shortcuts while the view is
 * shown. The handlers are read at each press, so they may change with every
 * drawing without the listener being set again.
 */
export function useViewShortcuts(handlers: ViewShortcuts): void {
  const current = useRef(handlers);
  current.current = handlers;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent): void => {
      const shortcut = shortcutOf(event);
      if (shortcut === null) return;
      const { reload, step } = current.current;
      if (shortcut === 'reload') {
        // Also when the view has nothing to reload: the page itself must not be reloaded.
        event.preventDefault();
        if (!event.repeat) reload?.();
      } else if (step) {
        event.preventDefault();
        step(shortcut === 'earlier' ? -1 : 1);
      }
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}
