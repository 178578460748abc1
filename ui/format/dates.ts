import { addDays } from './calendar';

/** The only date patterns the views write. */
export type DatePattern = 'dd/MM' | 'dd MMMM yyyy' | 'dd/MM/yyyy' | 'yyyy-MM-dd';

const DATE_TEXT = /^(\d{4})-(\d{2})-(\d{2})$/;

/** What a date shows when there is no valid date to write. */
const NO_DATE = '-';

function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

function daysInMonth(year: number, month: number): number {
  if (month === 2) return isLeapYear(year) ? 29 : 28;
  return [4, 6, 9, 11].includes(month) ? 30 : 31;
}

/**
 * Reads a "yyyy-MM-dd" text as local midnight of that calendar day, so that
 * it is written back as the same day in every time zone (reading it as UTC,
 * as `new Date(text)` does, shifts it a day west of Greenwich).
 *
 * Anything else — another form, a time or offset after the date, year 0000,
 * month 13, 30 February, 29 February outside a leap year — gives null.
 */
export function parseCalendarDate(text: string | null | undefined): Date | null {
  const match = typeof text === 'string' ? DATE_TEXT.exec(text) : null;
  if (!match) return null;
  const [year, month, day] = match.slice(1).map(Number);
  // The calendar has no year 0 (1 BC is followed by AD 1); "yyyy" would write it as 0001.
  if (year === 0) return null;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;

  const date = new Date(2000, 0, 1);
  // setFullYear, because the Date constructor maps years 0 to 99 onto 1900-1999.
  date.setFullYear(year, month - 1, day);
  return date;
}

export const FRENCH_MONTHS = [
  'janvier', 'février', 'mars', 'avril', 'mai', 'juin',
  'juillet', 'août', 'septembre', 'octobre', 'novembre', 'décembre',
] as const;

/** Monday first, as French calendars start their weeks. */
export const FRENCH_WEEKDAYS = ['lundi', 'mardi', 'mercredi', 'jeudi', 'vendredi', 'samedi', 'dimanche'] as const;

/** "jeudi 15 octobre 2026": a day as a calendar's cell is read out. */
export function longDayName(date: Date): string {
  return `${FRENCH_WEEKDAYS[(date.getDay() + 6) % 7]} ${date.getDate()} ${FRENCH_MONTHS[date.getMonth()]} ${date.getFullYear()}`;
}

const twoDigits = (n: number): string => String(n).padStart(2, '0');

/** The year as "yyyy" writes it: at least four digits; years before AD 1 by their era's count (1 BC is 1). */
function yearText(date: Date): string {
  const year = date.getFullYear();
  return String(year > 0 ? year : 1 - year).padStart(4, '0');
}

/**
 * Writes the local calendar day of a date with one of the view patterns,
 * month names in French and lower case ("août"). No date, or an invalid one
 * (the null of `parseCalendarDate`), gives "-" so that a bad date text from a
 * site shows a placeholder instead of breaking the view.
 */
export function formatDate(date: Date | null | undefined, pattern: DatePattern): string {
  if (!(date instanceof Date) || Number.isNaN(date.getTime())) return NO_DATE;
  const day = twoDigits(date.getDate());
  switch (pattern) {
    case 'dd/MM':
      return `${day}/${twoDigits(date.getMonth() + 1)}`;
    case 'dd MMMM yyyy':
      return `${day} ${FRENCH_MONTHS[date.getMonth()]} ${yearText(date)}`;
    case 'dd/MM/yyyy':
      return `${day}/${twoDigits(date.getMonth() + 1)}/${yearText(date)}`;
    case 'yyyy-MM-dd':
      return `${yearText(date)}-${twoDigits(date.getMonth() + 1)}-${day}`;
  }
}

/**
 * The local calendar day n days before today, as "yyyy-MM-dd". The day moves
 * on the local calendar (not by 24-hour steps), so a daylight-saving change in
 * between never lands on the wrong day. A fractional n counts its whole days
 * only; a non-finite n counts as 0.
 */
export function daysBeforeToday(n: number): string {
  const days = Number.isFinite(n) ? Math.trunc(n) : 0;
  return formatDate(addDays(new Date(), -days), 'yyyy-MM-dd');
}

/** The local clock time of an instant, "09:05" or with its seconds "09:05:07". */
export function clockTime(at: number | Date, withSeconds = false): string {
  const date = new Date(at);
  const time = `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`;
  return withSeconds ? `${time}:${twoDigits(date.getSeconds())}` : time;
}
