import { useEffect, useLayoutEffect, useRef } from 'react';
import { rangeIncludesToday, type CalendarRange } from '../../format/periods';
import { tickAction } from './refreshTiming';

// WebKitGTK turns the document hidden when the shell's window is minimised
// (iconified by the window manager) or unmapped, and shown again when it is
// restored, with a visibilitychange each time: measured in this shell under
// Xvfb with a window manager, and covered by the end-to-end test. So the page
// needs no word of its own from the shell about its window.
function pageVisible(): boolean {
  return typeof document === 'undefined' || document.visibilityState !== 'hidden';
}

export interface AutoRefreshOptions {
  /** Milliseconds between two reloads; null for none. */
  intervalMs: number | null;
  /** The range shown: reloads happen only while it holds today. */
  range: CalendarRange;
  /** Whatever else restarts the timer when it changes (the site shown). */
  restartKey: string;
  /** A load of what `reload` would load still runs. */
  busy: () => boolean;
  /** Reloads through the view's own load path. */
  reload: () => void;
}

/**
 * Reloads at the interval while the window is shown and the range holds
 * today. A tick that comes while the window is hidden pauses the timer; the
 * window shown again then reloads once and the timer goes on from there. A
 * tick that finds a load running skips it. The timer starts afresh when the
 * interval, the range or `restartKey` changes, and stops with the view.
 */
export function useAutoRefresh({ intervalMs, range, restartKey, busy, reload }: AutoRefreshOptions): void {
  // The timer reads the view's latest callbacks without starting again for each drawing.
  const calls = useRef({ busy, reload });
  useLayoutEffect(() => {
    calls.current = { busy, reload };
  });
  const { start, end } = range;

  useEffect(() => {
    const shown: CalendarRange = { start, end };
    if (intervalMs === null || !rangeIncludesToday(shown, new Date())) return undefined;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let missed = false;

    const tick = (): void => {
      timer = undefined;
      const action = tickAction({ range: shown, now: new Date(), visible: pageVisible(), busy: calls.current.busy() });
      if (action === 'stop') return;
      if (action === 'missed') {
        missed = true;
        return;
      }
      if (action === 'reload') calls.current.reload();
      timer = setTimeout(tick, intervalMs);
    };
    const onVisibility = (): void => {
      if (!missed || !pageVisible()) return;
      missed = false;
      tick();
    };

    document.addEventListener('visibilitychange', onVisibility);
    timer = setTimeout(tick, intervalMs);
    return () => {
      if (timer !== undefined) clearTimeout(timer);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [intervalMs, start, end, restartKey]);
}
