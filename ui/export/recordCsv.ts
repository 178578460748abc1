// The CSV of each table and series the views show, built from the records as
// received. Exports hold every row the site sent, not only the rows a table
// shows; a missing or odd value gives an empty cell.

import type { MonitorStats, PeriodComparison, ReferralReport, UrlCount } from '../api/records';
import { BOT_CATEGORIES, SERIES_NAMES, isBotCategory } from '../views/categories';
import { entryOf, finiteOrUndefined, listOf } from '../views/recordValues';
import { buildCsv, type CsvCell } from './csv';

const text = (value: unknown): string | null => (typeof value === 'string' ? value : null);
const count = (value: unknown): number | null => finiteOrUndefined(value) ?? null;
const day = (value: unknown): string | null => {
  const t = text(value);
  return t !== null && /^\d{4}-\d{2}-\d{2}$/.test(t) ? t : null;
};
// Category series: the known categories in the chart's order, then any other key the site sent.
const categoryOrder = (keys: string[]): string[] => [...BOT_CATEGORIES.filter((c) => keys.includes(c)), ...keys.filter((c) => !isBotCategory(c))];
const categoryHeading = (key: string): string => (isBotCategory(key) ? SERIES_NAMES[key] : key);

export function topBotsCsv(stats: MonitorStats): string {
  const rows = listOf(stats.by_bot).map((element) => {
    const { bot_name, category_label, count: visits } = entryOf(element);
    return [text(bot_name), text(category_label), count(visits)];
  });
  return buildCsv(['Robot', 'Catégorie', 'Visites'], rows);
}

function pagesCsv(pages: readonly UrlCount[] | null | undefined, counted: string): string {
  const rows = listOf(pages).map((element) => {
    const { url, count: visits } = entryOf(element);
    return [text(url), count(visits)];
  });
  return buildCsv(['URL', counted], rows);
}

export function topPagesCsv(stats: MonitorStats): string {
  return pagesCsv(stats.top_urls, 'Visites');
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
  const elements = listOf(stats.by_day).map((element) => {
    const { date, category, count: visits } = entryOf(element);
    return { date, key: category, count: visits };
  });
  return seriesTable('Date', byDay(elements), categoryOrder, categoryHeading);
}

/** The series the evolution chart draws (by hour, week or month), one line per step in the chart's order. */
export function stepSeriesCsv(heading: string, rows: readonly { date: string; [category: string]: string | number }[]): string {
  return seriesTable(
    heading,
    rows.map((row) => [row.date, new Map(Object.entries(row).filter((entry): entry is [string, number] => entry[0] !== 'date' && typeof entry[1] === 'number'))] as const),
    categoryOrder,
    categoryHeading,
  );
}

/** Valid days, oldest first, each with its count per key; a repeated day and key keeps the later count. */
function byDay(elements: readonly { date: unknown; key: unknown; count: unknown }[]): [string, Map<string, number>][] {
  const days = new Map<string, Map<string, number>>();
  for (const element of elements) {
    const d = day(element.date);
    const k = text(element.key);
    const n = count(element.count);
    if (d === null || k === null || n === null) continue;
    let counts = days.get(d);
    if (!counts) days.set(d, (counts = new Map()));
    counts.set(k, n);
  }
  return [...days.keys()].sort().map((d) => [d, days.get(d)!]);
}

/**
 * A series: one line per step, one column per key in the order `order` gives
 * the keys seen, and the step's total. A key without a count at a step
 * leaves its cell empty.
 */
function seriesTable(
  heading: string,
  steps: readonly (readonly [string, Map<string, number>])[],
  order: (keys: string[]) => string[],
  headingOf: (key: string) => string = (key) => key,
): string {
  const keys: string[] = [];
  for (const [, counts] of steps) {
    for (const k of counts.keys()) if (!keys.includes(k)) keys.push(k);
  }
  const columns = order(keys);
  const rows = steps.map(([step, counts]): CsvCell[] => {
    let total = 0;
    for (const n of counts.values()) total += n;
    return [step, ...columns.map((c) => counts.get(c) ?? null), total];
  });
  return buildCsv([heading, ...columns.map(headingOf), 'Total'], rows);
}

export function referralSourcesCsv(report: ReferralReport): string {
  const rows = listOf(report.by_source).map((element) => {
    const { source, operator, count: visitors } = entryOf(element);
    return [text(source), text(operator), count(visitors)];
  });
  return buildCsv(['Source', 'Opérateur', 'Visiteurs'], rows);
}

/** One column per source, the sources in the order the site listed them (most visitors first). */
export function referralDailyCsv(report: ReferralReport): string {
  const ranked = listOf(report.by_source).map((element) => entryOf(element).source);
  const rank = (key: string): number => {
    const at = ranked.indexOf(key);
    return at === -1 ? ranked.length : at;
  };
  const elements = listOf(report.by_day).map((element) => {
    const { date, source, count: visitors } = entryOf(element);
    return { date, key: source, count: visitors };
  });
  return seriesTable('Date', byDay(elements), (keys) => [...keys].sort((a, b) => rank(a) - rank(b)));
}

export function landingPagesCsv(report: ReferralReport): string {
  return pagesCsv(report.top_pages, 'Visiteurs');
}

export function operatorReturnCsv(report: ReferralReport): string {
  const rows = listOf(report.by_operator).map((element) => {
    const { operator, crawls, referrals, pages_per_referral } = entryOf(element);
    return [text(operator), count(crawls), count(referrals), count(pages_per_referral)];
  });
  return buildCsv(['Opérateur', 'Pages explorées', 'Visiteurs envoyés', 'Pages par visiteur'], rows);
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
