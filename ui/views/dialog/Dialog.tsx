import { useLayoutEffect, useId, useRef, type KeyboardEvent, type ReactNode } from 'react';

interface Props {
  title: string;
  /** Escape, or a press on the shade around the dialog. */
  onCancel: () => void;
  children: ReactNode;
  /** The element that takes the focus as the dialog opens (a CSS selector within it); the first button otherwise. */
  initialFocus?: string;
  className?: string;
}

/**
 * Escape closes what it was pressed in, and only that: the key goes no
 * further (a dialog over a menu closes alone). True when it was Escape.
 */
export function cancelledByEscape(event: KeyboardEvent, cancel: () => void): boolean {
  if (event.key !== 'Escape') return false;
  event.preventDefault();
  event.stopPropagation();
  cancel();
  return true;
}

const FOCUSABLE = 'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/**
 * The page's own modal dialog: named by its title, the focus kept inside
 * while it is open (Tab and Shift+Tab go round), Escape cancels, and the
 * focus goes back where it was when it closes.
 */
export function Dialog({ title, onCancel, children, initialFocus, className }: Props) {
  const panel = useRef<HTMLDivElement>(null);
  const titleId = useId();

  // A layout effect: the focus is inside before the next key can arrive
  // (Preact runs a plain effect only after the next frame).
  useLayoutEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const first = (initialFocus && panel.current?.querySelector<HTMLElement>(initialFocus)) || panel.current?.querySelector<HTMLElement>(FOCUSABLE);
    (first ?? panel.current)?.focus();
    return () => before?.focus();
  }, [initialFocus]);

  const keyDown = (event: KeyboardEvent<HTMLDivElement>): void => {
    if (cancelledByEscape(event, onCancel) || event.key !== 'Tab' || !panel.current) return;
    const stops = [...panel.current.querySelectorAll<HTMLElement>(FOCUSABLE)];
    if (stops.length === 0) {
      event.preventDefault();
      return;
    }
    const at = stops.indexOf(document.activeElement as HTMLElement);
    const next = event.shiftKey ? (at <= 0 ? stops.length - 1 : at - 1) : at === stops.length - 1 ? 0 : at + 1;
    event.preventDefault();
    stops[next].focus();
  };

  return (
    <div className="dialog-shade" onMouseDown={(event) => event.target === event.currentTarget && onCancel()}>
      <div
        ref={panel}
        className={className ? `dialog ${className}` : 'dialog'}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        onKeyDown={keyDown}
      >
        <h2 id={titleId} className="dialog-title">
          {title}
        </h2>
        {children}
      </div>
    </div>
  );
}
