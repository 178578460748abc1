// Every range the views compute from a clock or from another range: the
// dashboard's presets, its steps by its own length and the comparison view's
// fillers. Days move on the local calendar (never by 24-hour steps), so a
// daylight-saving change in between never lands on the wrong day.
import { addDays, addMonths, addYears, differenceInCalendarDays, startOfMonth, startOfYear } from './calendar';
import { formatDate, parseCalendarDate } from './dates';

export interface CalendarRange {
  /** "yyyy-MM-dd" */
  start: string;
  /** "yyyy-MM-dd" */
  end: string;
}

export type PresetId = 'today' | 'last7' | 'last30' | 'last90' | 'thisMonth' | 'lastMonth' | 'thisYear' | 'last12Months';

export const PRESETS: readonly { id: PresetId; label: string }[] = [
  { id: 'today', label: "Aujourd'hui" },
  { id: 'last7', label: '7 derniers jours' },
  { id: 'last30', label: '30 derniers jours' },
  { id: 'last90', label: '90 derniers jours' },
  { id: 'thisMonth', label: 'Ce mois-ci' },
  { id: 'lastMonth', label: 'Mois dernier' },
  { id: 'thisYear', label: 'Cette année' },
  { id: 'last12Months', label: '12 derniers mois' },
];

const dayText = (date: Date): string => formatDate(date, 'yyyy-MM-dd');

/** Local midnight of the calendar day of `now`. */
function dayOf(now: Date): Date {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate());
}

/**
 * The range of a preset as seen at `now` on the local calendar. "N derniers
 * jours" ends today and counts today among its N days; "12 derniers mois" is
 * the year that ends today (from the day after the same date a year before).
 */
export function presetRange(id: PresetId, now: Date = new Date()): CalendarRange {
  const today = dayOf(now);
  const lastDays = (n: number): CalendarRange => ({ start: dayText(addDays(today, -(n - 1))), end: dayText(today) });
  switch (id) {
    case 'today':
      return lastDays(1);
    case 'last7':
      return lastDays(7);
    case 'last30':
      return lastDays(30);
    case 'last90':
      return lastDays(90);
    case 'thisMonth':
      return { start: dayText(startOfMonth(today)), end: dayText(today) };
    case 'lastMonth': {
      const first = startOfMonth(addMonths(today, -1));
      return { start: dayText(first), end: dayText(addDays(startOfMonth(today), -1)) };
    }
    case 'thisYear':
      return { start: dayText(startOfYear(today)), end: dayText(today) };
    case 'last12Months':
      return { start: dayText(addDays(addYears(today, -1), 1)), end: dayText(today) };
  }
}

/** Both days of a range, or null when either is not a calendar day. */
function daysOf(range: CalendarRange): { start: Date; end: Date } | null {
  const start = parseCalendarDate(range.start);
  const end = parseCalendarDate(range.end);
  return start && end ? { start, end } : null;
}

/**
 * Why a range cannot be asked for, in French, or null when it can. An empty
 * field is left to the site to judge, as before; a start after the end never
 * makes sense.
 */
export function rangeProblem(range: CalendarRange): string | null {
  const days = daysOf(range);
  if (days && days.start > days.end) return 'La date de début doit précéder ou égaler la date de fin.';
  return null;
}

/** Number of days of a range, both ends counted; null for a range with no length. */
export function rangeLength(range: CalendarRange): number | null {
  const days = daysOf(range);
  if (!days || days.start > days.end) return null;
  return differenceInCalendarDays(days.end, days.start) + 1;
}

/** The range moved by its own length: `direction` 1 is later, -1 earlier. Null when it has no length. */
export function shiftRange(range: CalendarRange, direction: 1 | -1): CalendarRange | null {
  const days = daysOf(range);
  const length = rangeLength(range);
  if (!days || length === null) return null;
  return { start: dayText(addDays(days.start, direction * length)), end: dayText(addDays(days.end, direction * length)) };
}

/**
 * The range moved by its own length, as Alt+← and Alt+→ move it: a step later
 * never passes today. A range already ending today or later does not move
 * forward; one that would pass today ends today instead, keeping its length.
 * Null when there is nowhere to go.
 */
export function stepRange(range: CalendarRange, direction: 1 | -1, now: Date = new Date()): CalendarRange | null {
  const moved = shiftRange(range, direction);
  if (!moved || direction === -1) return moved;
  const today = dayOf(now);
  const days = daysOf(range)!;
  if (days.end >= today) return null;
  const movedEnd = parseCalendarDate(moved.end)!;
  if (movedEnd <= today) return moved;
  const length = rangeLength(range)!;
  return { start: dayText(addDays(today, -(length - 1))), end: dayText(today) };
}

/**
 * Period 1 given the length of period 2, keeping its last day: the comparison
 * then sets totals of equal lengths side by side. Null when either period
 * has no length.
 */
export function withLengthOf(period: CalendarRange, model: CalendarRange): CalendarRange | null {
  const length = rangeLength(model);
  const end = parseCalendarDate(period.end);
  if (length === null || end === null || rangeLength(period) === null) return null;
  return { start: dayText(addDays(end, -(length - 1))), end: period.end };
}

/** The range of the same length that ends the day before this one starts. */
export function previousPeriod(range: CalendarRange): CalendarRange | null {
  return shiftRange(range, -1);
}

/**
 * The same calendar days a year earlier. 29 February stands for 28 February
 * in a year that has none, so the range never ends in the next month.
 */
export function samePeriodLastYear(range: CalendarRange): CalendarRange | null {
  const days = daysOf(range);
  if (!days || days.start > days.end) return null;
  return { start: dayText(addYears(days.start, -1)), end: dayText(addYears(days.end, -1)) };
}

/** Whether today, on the local calendar at `now`, lies within the range. */
export function rangeIncludesToday(range: CalendarRange, now: Date = new Date()): boolean {
  const days = daysOf(range);
  if (!days) return false;
  const today = dayOf(now);
  return days.start <= today && today <= days.end;
}
