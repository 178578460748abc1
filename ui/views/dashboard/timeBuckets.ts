// The steps the evolution chart can take: hours for a day or two, days, and
// for long ranges ISO weeks or months. A row's `date` names its step: the
// hour ("yyyy-MM-dd HH:00", the site's wall clock), the day, the week's
// Monday or the month's first day, so rows still sort by their text.
import type { MonitorStats } from '../../api/records';
import { formatDate, parseCalendarDate } from '../../format';
import { addDays, differenceInCalendarDays, startOfMonth, startOfWeek } from '../../format/calendar';
import { rangeLength, type CalendarRange } from '../../format/periods';
import { entryOf, finiteOrUndefined, listOf } from '../recordValues';
import type { DailyChartRow } from './dailyRows';

export type Granularity = 'hour' | 'day' | 'week' | 'month';

export const GRANULARITY_NAMES: Record<Granularity, string> = { hour: 'Heure', day: 'Jour', week: 'Semaine', month: 'Mois' };

/** Ranges of at most this many days are drawn by hour, when the site sends its hours. */
export const HOURLY_MAX_DAYS = 2;

const HOUR_TEXT = /^(\d{4}-\d{2}-\d{2}) (\d{2}):00$/;
const pad = (n: number): string => String(n).padStart(2, '0');
const dayText = (date: Date): string => formatDate(date, 'yyyy-MM-dd');

/**
 * The steps a range can be drawn in, finest first: hours for a day or two
 * (when the site sent them), days always, weeks from four weeks, months
 * from three months.
 */
export function granularitiesFor(range: CalendarRange, hasHours: boolean): Granularity[] {
  const length = rangeLength(range);
  if (length === null) return ['day'];
  if (length <= HOURLY_MAX_DAYS) return hasHours ? ['hour'] : ['day'];
  return ['day', ...(length >= 28 ? (['week'] as const) : []), ...(length >= 90 ? (['month'] as const) : [])];
}

/** The step a range is first drawn in: days up to three months, then weeks up to a year and a few days, then months. */
export function defaultGranularity(range: CalendarRange, hasHours: boolean): Granularity {
  const offered = granularitiesFor(range, hasHours);
  const length = rangeLength(range) ?? 0;
  const wanted: Granularity = length <= HOURLY_MAX_DAYS ? 'hour' : length <= 92 ? 'day' : length <= 371 ? 'week' : 'month';
  return offered.includes(wanted) ? wanted : offered[0];
}

/**
 * One row per hour of the range's days, on the site's wall clock: 24 per day,
 * whatever daylight-saving time does to the page's own clock. An hour
 * without an element had no visit: each category the site sent counts 0
 * there. Today's hours stop at the current hour, or at the last hour with
 * visits if the site's clock is ahead.
 */
export function buildHourlyRows(stats: MonitorStats | null, range: CalendarRange, now: Date = new Date()): DailyChartRow[] {
  const first = parseCalendarDate(range.start);
  const last = parseCalendarDate(range.end);
  if (!stats || !first || !last || last < first || differenceInCalendarDays(last, first) >= HOURLY_MAX_DAYS) return [];
  const rows = new Map<string, DailyChartRow>();
  for (let day = first; day <= last; day = addDays(day, 1)) {
    for (let hour = 0; hour < 24; hour++) rows.set(`${dayText(day)} ${pad(hour)}:00`, { date: `${dayText(day)} ${pad(hour)}:00` });
  }
  const categories = new Set<string>();
  let lastWithVisits = '';
  for (const element of listOf(stats.by_hour)) {
    const { hour, category, count } = entryOf(element);
    const value = finiteOrUndefined(count);
    const row = typeof hour === 'string' ? rows.get(hour) : undefined;
    if (!row || typeof category !== 'string' || category === 'date' || value === undefined) continue;
    // The hour repeated when clocks go back arrives twice: both count.
    row[category] = ((row[category] as number | undefined) ?? 0) + value;
    categories.add(category);
    if (value > 0 && row.date > lastWithVisits) lastWithVisits = row.date;
  }
  const current = `${dayText(now)} ${pad(now.getHours())}:00`;
  const until = current > lastWithVisits ? current : lastWithVisits;
  return [...rows.values()]
    .filter((row) => row.date <= until)
    .map((row) => {
      for (const category of categories) row[category] ??= 0;
      return row;
    });
}

/** Where a day falls: its ISO week (by its Monday) or its month (by its first day). */
function bucketOf(day: Date, granularity: 'week' | 'month'): string {
  return dayText(granularity === 'week' ? startOfWeek(day) : startOfMonth(day));
}

/**
 * Daily rows summed by ISO week or by month, oldest first. A category with no
 * count on any day of a step has none in that step either; a day whose text
 * is no calendar date has no step.
 */
export function groupRows(days: readonly DailyChartRow[], granularity: 'week' | 'month'): DailyChartRow[] {
  const buckets = new Map<string, DailyChartRow>();
  for (const row of days) {
    const day = parseCalendarDate(row.date);
    if (!day) continue;
    const key = bucketOf(day, granularity);
    let bucket = buckets.get(key);
    if (!bucket) buckets.set(key, (bucket = { date: key }));
    for (const [category, value] of Object.entries(row)) {
      if (category === 'date' || typeof value !== 'number') continue;
      bucket[category] = ((bucket[category] as number | undefined) ?? 0) + value;
    }
  }
  return [...buckets.values()].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

/** The first and last day of a step, and whether the range leaves part of it out. */
export function stepDays(key: string, granularity: Granularity, range: CalendarRange): { first: Date; last: Date; partial: boolean } | null {
  const day = parseCalendarDate(HOUR_TEXT.exec(key)?.[1] ?? key);
  if (!day) return null;
  let last = day;
  if (granularity === 'week') last = addDays(day, 6);
  if (granularity === 'month') last = addDays(startOfMonth(addDays(startOfMonth(day), 32)), -1);
  const start = parseCalendarDate(range.start);
  const end = parseCalendarDate(range.end);
  const partial = (start !== null && day < start) || (end !== null && last > end);
  return { first: day, last, partial };
}

/** The hour of an hourly row's text, 0 to 23; null for any other text. */
export function hourOf(key: string): number | null {
  const match = HOUR_TEXT.exec(key);
  return match ? Number(match[2]) : null;
}
