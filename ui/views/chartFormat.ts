import { formatDate, formatRaw, parseCalendarDate } from '../format';
import { isoWeek } from '../format/calendar';
import { FRENCH_MONTHS } from '../format/dates';
import type { CalendarRange } from '../format/periods';
import { placeAnchoredLabels, type PlacedLabel } from './charts/tickLabels';
import { hourOf, stepDays, type Granularity } from './dashboard/timeBuckets';

/** A date text as the daily chart's axis label ("dd/MM"); "-" when it is no calendar date. */
export function shortDay(date: unknown): string {
  return formatDate(parseCalendarDate(typeof date === 'string' ? date : null), 'dd/MM');
}

/** A date text as the daily tooltip's heading ("dd MMMM yyyy"). */
export function longDay(date: unknown): string {
  return formatDate(parseCalendarDate(typeof date === 'string' ? date : null), 'dd MMMM yyyy');
}

/** Values on value axes and in chart tooltips: plain digits, no grouping. */
export function chartNumber(value: unknown): string {
  return typeof value === 'number' || typeof value === 'string' ? formatRaw(value) : '';
}

/** Inner margin of every chart. */
export const CHART_MARGIN = { top: 5, right: 5, bottom: 5, left: 5 } as const;

export const CHART_HEIGHT = 300;

const MONTH_ABBREVIATIONS = ['janv.', 'févr.', 'mars', 'avr.', 'mai', 'juin', 'juil.', 'août', 'sept.', 'oct.', 'nov.', 'déc.'];

/**
 * A step's label on the time axis: "14 h" for an hour ("15/10" at midnight,
 * where the day changes), "15/10" for a day or a week (its Monday), "oct."
 * for a month; `withYear` adds the year ("15/10/2026", "oct. 2026").
 */
export function stepLabel(key: string, granularity: Granularity, withYear: boolean): string {
  const hour = hourOf(key);
  const day = parseCalendarDate(hour === null ? key : key.slice(0, 10));
  if (!day) return '-';
  if (granularity === 'month') return MONTH_ABBREVIATIONS[day.getMonth()] + (withYear ? ` ${day.getFullYear()}` : '');
  if (hour !== null && hour !== 0 && !withYear) return `${hour}\u202Fh`;
  return formatDate(day, withYear ? 'dd/MM/yyyy' : 'dd/MM');
}

/** A step as the tooltip heads it: the day, the hour within it, the week's days or the month, and whether the range cuts it. */
export function stepHeading(key: string, granularity: Granularity, range: CalendarRange): string {
  const days = stepDays(key, granularity, range);
  if (!days) return '-';
  const cut = days.partial ? ' (période incomplète)' : '';
  switch (granularity) {
    case 'hour': {
      const hour = hourOf(key) ?? 0;
      return `${longDay(key.slice(0, 10))}, ${hour}\u202Fh – ${hour + 1}\u202Fh`;
    }
    case 'day':
      return longDay(key);
    case 'week':
      return `Semaine ${isoWeek(days.first).week}, du ${formatDate(days.first, 'dd/MM/yyyy')} au ${formatDate(days.last, 'dd/MM/yyyy')}${cut}`;
    case 'month':
      return `${FRENCH_MONTHS[days.first.getMonth()]} ${days.first.getFullYear()}${cut}`;
  }
}

/** Hours between two labelled hours, from every hour to one a day: labels fall on round hours. */
const HOUR_STRIDES = [1, 2, 3, 4, 6, 12, 24];

/**
 * The labels of a time axis and which of them fit (see placeAnchoredLabels).
 * The first label of each year carries the year, and of the first year too
 * when the steps run over more than one. Hours are labelled only at a
 * regular stride (every 3 h, every 6 h…) that leaves each label its room.
 */
export function timeAxisLabels(
  keys: readonly string[],
  granularity: Granularity,
  positions: readonly number[],
  measure: (text: string) => number,
  start: number,
  end: number,
): { labels: string[]; placed: PlacedLabel[] } {
  const year = (i: number): string => keys[i].slice(0, 4);
  const spansYears = keys.length > 0 && year(0) !== year(keys.length - 1);
  let candidates = keys.map((_, i) => i);
  if (granularity === 'hour' && keys.length > 1) {
    const spacing = Math.abs(positions[1] - positions[0]);
    const widest = Math.max(...keys.map((key) => measure(stepLabel(key, 'hour', spansYears))));
    const stride = HOUR_STRIDES.find((hours) => hours * spacing >= widest + 5) ?? 24;
    candidates = candidates.filter((i) => (hourOf(keys[i]) ?? 0) % stride === 0);
  }
  // The first label of each year carries it, and is always shown: every shown label
  // whose year differs from the one before it is then such a first.
  const anchors = new Set(candidates.filter((index, i) => (i === 0 ? spansYears : year(candidates[i - 1]) !== year(index))));
  const labels = keys.map((key, i) => stepLabel(key, granularity, anchors.has(i)));
  const placed = placeAnchoredLabels(
    candidates.map((i) => positions[i]),
    candidates.map((i) => measure(labels[i])),
    new Set(candidates.flatMap((index, i) => (anchors.has(index) ? [i] : []))),
    start,
    end,
  ).map(({ index, x }) => ({ index: candidates[index], x }));
  return { labels, placed };
}
