// When an automatic reload is due: the pure rules, apart from the timer and the page.
import { rangeIncludesToday, type CalendarRange } from '../../format/periods';

export interface TickFacts {
  range: CalendarRange;
  now: Date;
  /** The window is shown (not hidden, not minimised). */
  visible: boolean;
  /** A load of this site's figures is still running. */
  busy: boolean;
}

/**
 * What a tick of the timer does: `stop` once the range no longer holds today
 * (midnight passed), `missed` while the window is not seen (the reload waits
 * for it to be shown again), `skip` while the site's last load still runs
 * (never two at once), `reload` otherwise.
 */
export type TickAction = 'stop' | 'missed' | 'skip' | 'reload';

export function tickAction({ range, now, visible, busy }: TickFacts): TickAction {
  if (!rangeIncludesToday(range, now)) return 'stop';
  if (!visible) return 'missed';
  return busy ? 'skip' : 'reload';
}
