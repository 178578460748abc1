import { formatDate, parseCalendarDate } from '../format';

/** A range as the headers name it: "du 01/06/2025 au 14/06/2025", "le 16/12/2026" for one day; an open end is left out. */
export function rangeText(start: string, end: string): string {
  const day = (text: string): string => formatDate(parseCalendarDate(text), 'dd/MM/yyyy');
  if (start !== '' && start === end) return `le ${day(start)}`;
  if (start !== '' && end !== '') return `du ${day(start)} au ${day(end)}`;
  if (start !== '') return `depuis le ${day(start)}`;
  if (end !== '') return `jusqu’au ${day(end)}`;
  return 'période par défaut du site';
}
