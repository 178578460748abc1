// Steps on the local calendar, for the few the views take: a day moves by
// calendar days, never by 24-hour steps, so a daylight-saving change in
// between never lands on the wrong day. Each returns a new date.

const MS_PER_DAY = 86_400_000;

export function addDays(date: Date, days: number): Date {
  const moved = new Date(date.getTime());
  moved.setDate(moved.getDate() + days);
  return moved;
}

/**
 * The same day `months` months away; a day the target month lacks (31 in a
 * 30-day month, 29 February in a common year) becomes its last day.
 */
export function addMonths(date: Date, months: number): Date {
  const lastOfTarget = new Date(date.getTime());
  lastOfTarget.setMonth(date.getMonth() + months + 1, 0);
  if (date.getDate() >= lastOfTarget.getDate()) return lastOfTarget;
  const moved = new Date(date.getTime());
  moved.setFullYear(lastOfTarget.getFullYear(), lastOfTarget.getMonth(), date.getDate());
  return moved;
}

export function addYears(date: Date, years: number): Date {
  return addMonths(date, 12 * years);
}

/** Local midnight of the first day of the date's month. */
export function startOfMonth(date: Date): Date {
  const first = new Date(date.getTime());
  first.setDate(1);
  first.setHours(0, 0, 0, 0);
  return first;
}

/** Local midnight of 1 January of the date's year. */
export function startOfYear(date: Date): Date {
  const first = new Date(date.getTime());
  first.setFullYear(first.getFullYear(), 0, 1);
  first.setHours(0, 0, 0, 0);
  return first;
}

/** The local calendar day as a count of days, whatever the clock time and the offset that day. */
function dayNumber(date: Date): number {
  const utc = new Date(0);
  // setUTCFullYear, because Date.UTC maps years 0 to 99 onto 1900-1999.
  utc.setUTCFullYear(date.getFullYear(), date.getMonth(), date.getDate());
  return Math.round(utc.getTime() / MS_PER_DAY);
}

/** Calendar days from `earlier` to `later` (negative when `later` comes first). */
export function differenceInCalendarDays(later: Date, earlier: Date): number {
  return dayNumber(later) - dayNumber(earlier);
}

/** Local midnight of the Monday that starts the date's week (weeks run Monday to Sunday, as in France). */
export function startOfWeek(date: Date): Date {
  const day = new Date(date.getFullYear(), date.getMonth(), date.getDate());
  return addDays(day, -((day.getDay() + 6) % 7));
}

/**
 * The ISO 8601 week of a date: weeks start on Monday, and week 1 is the one
 * holding the year's first Thursday, so 29 December 2025 is in week 1 of 2026.
 */
export function isoWeek(date: Date): { year: number; week: number } {
  const thursday = addDays(startOfWeek(date), 3);
  const year = thursday.getFullYear();
  const firstOfYear = new Date(2000, 0, 1);
  firstOfYear.setFullYear(year, 0, 1);
  return { year, week: Math.floor(differenceInCalendarDays(thursday, firstOfYear) / 7) + 1 };
}

/**
 * The weeks of a month as a calendar shows them, Monday first: each a list of
 * seven days, null where the day belongs to the month before or after.
 */
export function monthWeeks(year: number, month: number): (Date | null)[][] {
  const first = new Date(2000, 0, 1);
  first.setFullYear(year, month, 1);
  const weeks: (Date | null)[][] = [];
  for (let monday = startOfWeek(first); ; monday = addDays(monday, 7)) {
    const days = Array.from({ length: 7 }, (_, i) => addDays(monday, i));
    if (days.every((day) => day.getMonth() !== first.getMonth() && day > first)) break;
    weeks.push(days.map((day) => (day.getMonth() === first.getMonth() ? day : null)));
  }
  return weeks;
}
