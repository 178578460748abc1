import { parseCalendarDate } from '../format';
import { differenceInCalendarDays } from '../format/calendar';
import { entryOf, finiteOrUndefined, listOf } from './recordValues';

const EPOCH = new Date(1970, 0, 1);

/** A "yyyy-MM-dd" text as a count of days, null when it is no calendar day. */
function dayNumber(text: string): number | null {
  const date = parseCalendarDate(text);
  return date === null ? null : differenceInCalendarDays(date, EPOCH);
}

/**
 * The counts of a daily list added up for each day of [start, end], oldest
 * first, for a small line: a day without figures counts 0, and elements
 * outside the range or without a date or a count are left out. `keep`
 * chooses the elements (one source of several, say).
 */
export function dailyTotals<T extends { date: string; count: number }>(
  byDay: readonly T[] | null | undefined,
  start: string,
  end: string,
  keep: (element: Partial<T>) => boolean = () => true,
): number[] {
  const first = dayNumber(start);
  const last = dayNumber(end);
  if (first === null || last === null || last < first) return [];
  const daily = new Array<number>(last - first + 1).fill(0);
  for (const element of listOf(byDay)) {
    const entry = entryOf(element);
    const day = typeof entry.date === 'string' ? dayNumber(entry.date) : null;
    const value = finiteOrUndefined(entry.count);
    if (day === null || value === undefined || day < first || day - first >= daily.length || !keep(entry)) continue;
    daily[day - first] += value;
  }
  return daily;
}
