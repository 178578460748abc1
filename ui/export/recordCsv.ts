// The CSV of each table and series the views show, built from the records as
// received. Exports hold every row the site sent, not only the rows a table
// shows; a missing or odd value gives an empty cell.

import type { MonitorStats, PeriodComparison } from '../api/records';
import { BOT_CATEGORIES, SERIES_NAMES, isBotCategory } from '../views/categories';
import { entryOf, finiteOrUndefined, listOf } from '../views/recordValues';
import { buildCsv, type CsvCell } from './csv';

const text = (value: unknown): string | null => (typeof value === 'string' ? value : null);
const count = (value: unknown): number | null => finiteOrUndefined(value) ?? null;
const day = (value: unknown): string | null => {
  const t = text(value);
  return t !== null && /^\d{4}-\d{2}-\d{2}$/.test(t) ? t : null;
};

export function topBotsCsv(stats: MonitorStats): string {
  const rows = listOf(stats.by_bot).map((element) => {
    const { bot_name, category_label, count: visits } = entryOf(element);
    return [text(bot_name), text(category_label), count(visits)];
  });
  return buildCsv(['Robot', 'Catégorie', 'Visites'], rows);
}

export function topPagesCsv(stats: MonitorStats): string {
  const rows = listOf(stats.top_urls).map((element) => {
    const { url, count: visits } = entryOf(element);
    return [text(url), count(visits)];
  });
  return buildCsv(['URL', 'Visites'], rows);
}

export function categoriesCsv(stats: MonitorStats): string {
  const rows = listOf(stats.by_category).map((element) => {
    const { label, count: visits } = entryOf(element);
    return [text(label), count(visits)];
  });
  return buildCsv(['Catégorie', 'Visites'], rows);
}

/**
 * One line per day, oldest first, one column per category (the known ones in
 * the chart's order, then any other key the site sent) and the day's total.
 * A category without a count that day leaves its cell empty, as the chart
 * leaves a gap.
 */
export function dailySeriesCsv(stats: MonitorStats): string {
  const days = new Map<string, Map<string, number>>();
  for (const element of listOf(stats.by_day)) {
    const { date, category, count: visits } = entryOf(element);
    const d = day(date);
    const c = text(category);
    const n = count(visits);
    if (d === null || c === null || n === null) continue;
    let counts = days.get(d);
    if (!counts) days.set(d, (counts = new Map()));
    counts.set(c, n);
  }
  return seriesTable('Date', [...days.keys()].sort().map((d) => [d, days.get(d)!] as const));
}

/** The series the evolution chart draws (by hour, week or month), one line per step in the chart's order. */
export function stepSeriesCsv(heading: string, rows: readonly { date: string; [category: string]: string | number }[]): string {
  return seriesTable(
    heading,
    rows.map((row) => [row.date, new Map(Object.entries(row).filter((entry): entry is [string, number] => entry[0] !== 'date' && typeof entry[1] === 'number'))] as const),
  );
}

function seriesTable(heading: string, steps: readonly (readonly [string, Map<string, number>])[]): string {
  const others: string[] = [];
  const seen = new Set<string>();
  for (const [, counts] of steps) {
    for (const c of counts.keys()) {
      seen.add(c);
      if (!isBotCategory(c) && !others.includes(c)) others.push(c);
    }
  }
  const columns = [...BOT_CATEGORIES.filter((c) => seen.has(c)), ...others];
  const rows = steps.map(([key, counts]): CsvCell[] => {
    let total = 0;
    for (const n of counts.values()) total += n;
    return [key, ...columns.map((c) => counts.get(c) ?? null), total];
  });
  const headings = columns.map((c) => (isBotCategory(c) ? SERIES_NAMES[c] : c));
  return buildCsv([heading, ...headings, 'Total'], rows);
}

/** A comparison table: one line per category or bot with both periods and the change. */
export function comparisonCsv(comparison: PeriodComparison, of: 'by_category' | 'by_bot'): string {
  const rows = listOf<object>(comparison[of]).map((element) => {
    const row = entryOf(element) as Record<string, unknown>;
    return [
      text(of === 'by_category' ? row.label : row.bot_name),
      count(row.period1),
      count(row.period2),
      count(row.diff),
      count(row.diff_percent),
    ];
  });
  return buildCsv([of === 'by_category' ? 'Catégorie' : 'Robot', 'Période 1', 'Période 2', 'Variation', 'Variation (%)'], rows);
}
