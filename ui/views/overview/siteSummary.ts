import type { MonitorStats } from '../../api/records';
import { parseCalendarDate } from '../../format';
import { entryOf, finiteOrUndefined, listOf } from '../recordValues';

const DAY_MS = 86_400_000;

/** The period of the same length that ends the day before `start`; null for a range that is not one. */
export function previousRange(start: string, end: string): { start: string; end: string } | null {
  const first = dayNumber(start);
  const last = dayNumber(end);
  if (first === null || last === null || first > last) return null;
  const length = last - first + 1;
  return { start: dayText(first - length), end: dayText(first - 1) };
}

// Whole days counted in UTC, where every day is 24 hours long whatever the computer's zone.
function dayNumber(text: string): number | null {
  if (parseCalendarDate(text) === null) return null;
  const [year, month, day] = text.split('-').map(Number);
  return Math.round(Date.UTC(year, month - 1, day) / DAY_MS);
}

function dayText(day: number): string {
  const date = new Date(day * DAY_MS);
  return `${String(date.getUTCFullYear()).padStart(4, '0')}-${String(date.getUTCMonth() + 1).padStart(2, '0')}-${String(date.getUTCDate()).padStart(2, '0')}`;
}

export interface SiteSummary {
  total: number | null;
  /** Change from the previous period; `percent` null when that period had no visits. */
  change: { diff: number; percent: number | null } | null;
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
export function siteSummary(current: MonitorStats, previous: MonitorStats | null, start: string, end: string): SiteSummary {
  const total = totalOf(current);
  const before = previous ? totalOf(previous) : null;
  let change: SiteSummary['change'] = null;
  if (total !== null && before !== null) {
    const diff = total - before;
    change = { diff, percent: before === 0 ? null : Math.round((diff / before) * 1000) / 10 };
  }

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
  return { total, change, daily, topCategory };
}
