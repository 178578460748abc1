import { formatDate, formatRaw, parseCalendarDate } from '../format';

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
