// The date fields' own text form. The engine's native date field writes the
// date in the system locale's order (11/16/2026 under LANG=C), so the fields
// show "dd/MM/yyyy" themselves while the value stays "yyyy-MM-dd", and read
// back the forms people actually type.
import { addDays } from './calendar';
import { formatDate, parseCalendarDate } from './dates';

export type TypedDate = { ok: true; value: string } | { ok: false; message: string };

// Day first, with "/", "-", "." or a blank between the parts; the year may be
// left out (this year) or written with two digits (this century).
const DAY_FIRST = /^(\d{1,2})[/.\- ](\d{1,2})(?:[/.\- ](\d{2}|\d{4}))?$/;
const YEAR_FIRST = /^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})$/;
// Digits only: ddMMyyyy, ddMMyy, or yyyyMMdd when the day-first reading is no date.
const DIGITS = /^(\d{2})(\d{2})(\d{4}|\d{2})$/;

export const DATE_NOT_READ = 'Date non reconnue\u202F: saisissez-la sous la forme jj/mm/aaaa, par exemple 01/10/2026.';

const pad = (n: number): string => String(n).padStart(2, '0');

/** "2026-11-16" → "16/11/2026"; an empty or invalid value gives "". */
export function toFrenchDate(value: string): string {
  const date = parseCalendarDate(value);
  return date === null ? '' : formatDate(date, 'dd/MM/yyyy');
}

function fullYear(digits: string | undefined, today: Date): number {
  if (digits === undefined) return today.getFullYear();
  return digits.length === 2 ? 2000 + Number(digits) : Number(digits);
}

/** The value of day/month/year numbers, or why they name no day. */
function dayOf(year: number, month: number, day: number): TypedDate {
  const value = `${String(year).padStart(4, '0')}-${pad(month)}-${pad(day)}`;
  if (parseCalendarDate(value) !== null) return { ok: true, value };
  return { ok: false, message: `Le ${pad(day)}/${pad(month)}/${String(year).padStart(4, '0')} n’existe pas.` };
}

/**
 * Reads what the user typed into a date field: "" for an empty field, the
 * "yyyy-MM-dd" value of a calendar day written in one of the usual ways
 * (01/10/2026, 1/10/26, 1/10, 01-10-2026, 01.10.2026, 01102026, 011026,
 * 2026-10-01, 20261001), or why it is no date, in French.
 */
export function readTypedDate(text: string, today: Date = new Date()): TypedDate {
  const typed = text.trim();
  if (typed === '') return { ok: true, value: '' };
  const yearFirst = YEAR_FIRST.exec(typed);
  if (yearFirst) return dayOf(Number(yearFirst[1]), Number(yearFirst[2]), Number(yearFirst[3]));
  const dayFirst = DAY_FIRST.exec(typed);
  if (dayFirst) return dayOf(fullYear(dayFirst[3], today), Number(dayFirst[2]), Number(dayFirst[1]));
  const digits = DIGITS.exec(typed);
  if (digits) {
    const read = dayOf(fullYear(digits[3], today), Number(digits[2]), Number(digits[1]));
    if (read.ok || digits[3].length === 2) return read;
    const reversed = dayOf(Number(typed.slice(0, 4)), Number(typed.slice(4, 6)), Number(typed.slice(6, 8)));
    return reversed.ok ? reversed : read;
  }
  return { ok: false, message: DATE_NOT_READ };
}

/** The day `days` after the value (before, when negative), on the local calendar; today when the value is empty. */
export function shiftDate(value: string, days: number, today: Date = new Date()): string {
  const date = parseCalendarDate(value) ?? new Date(today.getFullYear(), today.getMonth(), today.getDate());
  return formatDate(addDays(date, days), 'yyyy-MM-dd');
}
