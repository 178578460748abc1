import type { MonitorStats } from '../../api/records';
import { parseCalendarDate } from '../../format';
import { differenceInCalendarDays } from '../../format/calendar';
import type { VariationContent } from '../compare/variation';
import { cardChange } from '../dashboard/cardChange';
import { noDataBefore } from '../dashboard/noDataBefore';
import { entryOf, finiteOrUndefined, listOf } from '../recordValues';

/** A "yyyy-MM-dd" text as a count of days, null when it is no calendar day. */
function dayNumber(text: string): number | null {
  const date = parseCalendarDate(text);
  return date === null ? null : differenceInCalendarDays(date, EPOCH);
}

const EPOCH = new Date(1970, 0, 1);

export interface SiteSummary {
  total: number | null;
  /** Change from the previous period; `percent` null when that period had no visits. */
  change: VariationContent | null;
  /** Why there is no change to read ("Pas de données avant le …"), when the site began recording within that period. */
  noChange: string | null;
  /** Visits of each day of the range, oldest first; a day without figures counts 0. */
  daily: number[];
  topCategory: { key: string; label: string } | null;
}

/** The total a site gave, or the sum of its categories when it sent none. */
function totalOf(stats: MonitorStats): number | null {
  const total = finiteOrUndefined(stats.total_visits);
  if (total !== undefined) return total;
  const counts = listOf(stats.by_category).map((c) => finiteOrUndefined(entryOf(c).count));
  return counts.length > 0 && counts.every((n) => n !== undefined) ? counts.reduce<number>((a, b) => a + b!, 0) : null;
}

/** One overview row's figures from the range's statistics and those of the period before it. */
export function siteSummary(
  current: MonitorStats,
  previous: MonitorStats | null,
  start: string,
  end: string,
  recordingSince?: unknown,
): SiteSummary {
  const total = totalOf(current);
  const before = previous ? totalOf(previous) : null;
  const noChange = noDataBefore({ start, end }, recordingSince);
  const change = noChange ? null : cardChange(total, before);

  const first = dayNumber(start);
  const last = dayNumber(end);
  const daily = first !== null && last !== null && last >= first ? new Array<number>(last - first + 1).fill(0) : [];
  for (const element of listOf(current.by_day)) {
    const { date, count } = entryOf(element);
    const day = typeof date === 'string' ? dayNumber(date) : null;
    const value = finiteOrUndefined(count);
    if (day === null || value === undefined || first === null || day < first || day - first >= daily.length) continue;
    daily[day - first] += value;
  }

  let topCategory: SiteSummary['topCategory'] = null;
  let best = 0;
  for (const element of listOf(current.by_category)) {
    const { category, label, count } = entryOf(element);
    const value = finiteOrUndefined(count);
    if (value !== undefined && value > best && typeof category === 'string') {
      best = value;
      topCategory = { key: category, label: typeof label === 'string' ? label : category };
    }
  }
  return { total, change, noChange, daily, topCategory };
}
