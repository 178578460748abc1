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
 * first, one line per key `keyOf` gives an element (the keys not wanted are
 * passed by), in one pass over the list: a hostile one may be long. A day
 * without figures counts 0; elements outside the range or without a date or
 * a count are left out.
 */
export function dailyTotalsBy<T extends { date: string; count: number }, K>(
  byDay: readonly T[] | null | undefined,
  start: string,
  end: string,
  keyOf: (element: Partial<T>) => K,
  wanted: ReadonlySet<K>,
): Map<K, number[]> {
  const first = dayNumber(start);
  const last = dayNumber(end);
  const lines = new Map<K, number[]>();
  if (first === null || last === null || last < first) return lines;
  for (const key of wanted) lines.set(key, new Array<number>(last - first + 1).fill(0));
  for (const element of listOf(byDay)) {
    const entry = entryOf(element);
    const line = lines.get(keyOf(entry));
    if (!line) continue;
    const day = typeof entry.date === 'string' ? dayNumber(entry.date) : null;
    const value = finiteOrUndefined(entry.count);
    if (day === null || value === undefined || day < first || day - first >= line.length) continue;
    line[day - first] += value;
  }
  return lines;
}

/** All the elements of a daily list added up per day of [start, end]; see dailyTotalsBy. */
export function dailyTotals<T extends { date: string; count: number }>(
  byDay: readonly T[] | null | undefined,
  start: string,
  end: string,
): number[] {
  return dailyTotalsBy(byDay, start, end, () => true, new Set([true])).get(true) ?? [];
}
