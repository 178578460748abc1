import { formatDate, parseCalendarDate } from '../../format';
import { previousPeriod, type CalendarRange } from '../../format/periods';

/**
 * Why the change against the period before `range` means nothing: that
 * period starts before the site began recording, so its total counts days
 * with no record at all, not days without visits. Gives the words shown in
 * place of the change ("Pas de données avant le 12/09/2026"), or null when
 * the change can be read (or the site did not say when it began).
 */
export function noDataBefore(range: CalendarRange, recordingSince: unknown): string | null {
  const previous = previousPeriod(range);
  const since = typeof recordingSince === 'string' ? parseCalendarDate(recordingSince) : null;
  if (!previous || !since) return null;
  const start = parseCalendarDate(previous.start);
  return start !== null && start < since ? `Pas de données avant le ${formatDate(since, 'dd/MM/yyyy')}` : null;
}
