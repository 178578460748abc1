// When an automatic reload is due: the pure rules, apart from the timer and the page.
import { formatDate, parseCalendarDate } from '../../format/dates';
import type { CalendarRange } from '../../format/periods';

/**
 * Whether the range holds the local calendar day of `now`: only then can a
 * reload bring new visits. A range with a field that is not a calendar day
 * holds no day.
 */
export function rangeIncludesToday(range: CalendarRange, now: Date): boolean {
  const start = parseCalendarDate(range.start);
  const end = parseCalendarDate(range.end);
  if (!start || !end) return false;
  const today = formatDate(now, 'yyyy-MM-dd');
  // "yyyy-MM-dd" texts of four-digit years sort as their days do.
  return range.start <= today && today <= range.end;
}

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
