// The date fields' own text form. The engine's native date field writes the
// date in the system locale's order (11/16/2026 under LANG=C), so the fields
// show and read "dd/MM/yyyy" themselves while the value stays "yyyy-MM-dd".
import { addDays } from './calendar';
import { formatDate, parseCalendarDate } from './dates';

const FRENCH_DATE = /^\s*(\d{1,2})\/(\d{1,2})\/(\d{4})\s*$/;

const pad = (n: number): string => String(n).padStart(2, '0');

/** "2026-11-16" → "16/11/2026"; an empty or invalid value gives "". */
export function toFrenchDate(value: string): string {
  const date = parseCalendarDate(value);
  return date === null ? '' : formatDate(date, 'dd/MM/yyyy');
}

/**
 * Reads what the user typed: "" for an empty field, the "yyyy-MM-dd" value
 * of a real calendar day written "d/M/yyyy" (leading zeros optional), or null
 * for anything else (an unfinished or impossible date).
 */
export function fromFrenchDate(text: string): string | null {
  if (text.trim() === '') return '';
  const match = FRENCH_DATE.exec(text);
  if (!match) return null;
  const value = `${match[3]}-${pad(Number(match[2]))}-${pad(Number(match[1]))}`;
  return parseCalendarDate(value) === null ? null : value;
}

/** The day `days` after the value (before, when negative), on the local calendar; today when the value is empty. */
export function shiftDate(value: string, days: number, today: Date = new Date()): string {
  const date = parseCalendarDate(value) ?? new Date(today.getFullYear(), today.getMonth(), today.getDate());
  return formatDate(addDays(date, days), 'yyyy-MM-dd');
}
