import type { MonitorStats } from '../../api/records';
import { entryOf, finiteOrUndefined, listOf } from '../recordValues';

/** One day of the daily chart: its date text and a count per category seen that day. */
export interface DailyChartRow {
  date: string;
  [category: string]: string | number;
}

/**
 * The daily chart's rows: one per date present in `by_day`, oldest first.
 * A category without an element on a day has no member in that row (the line
 * breaks there instead of dropping to zero); a repeated date and category
 * keeps the later count.
 */
export function buildDailyRows(stats: MonitorStats | null): DailyChartRow[] {
  if (!stats) return [];
  const rows = new Map<string, DailyChartRow>();
  for (const element of listOf(stats.by_day)) {
    const { date, category, count } = entryOf(element);
    // Without a date text the element has no place on the axis.
    if (typeof date !== 'string') continue;
    let row = rows.get(date);
    if (!row) {
      row = { date };
      rows.set(date, row);
    }
    const value = finiteOrUndefined(count);
    // A category named "date" would overwrite the row's own date.
    if (typeof category === 'string' && category !== 'date' && value !== undefined) {
      row[category] = value;
    }
  }
  return [...rows.values()].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}
