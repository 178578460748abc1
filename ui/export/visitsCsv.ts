// The explorer's rows as CSV. The time is written "yyyy-MM-dd HH:mm:ss" as the
// site recorded it, in the site's own time zone: the plugin sends no offset,
// so any offset added here would be a guess, and this form is one a
// spreadsheet reads as a date and time.

import { httpStatus, type Visit } from '../api/visits';
import { buildCsv, csvLines, type CsvCell } from './csv';
import { verdictLabel } from '../views/trust/trustTexts';

const SITE_TIME = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/;

const text = (value: unknown): string | null => (typeof value === 'string' ? value : null);

/** A visit's time in the one form above; "T" between date and time becomes a space, anything else stays as sent. */
function siteTime(value: unknown): string | null {
  const t = text(value);
  if (t === null) return null;
  const spaced = t.replace(/^(\d{4}-\d{2}-\d{2})T/, '$1 ');
  return SITE_TIME.test(spaced) ? spaced : t;
}

const HEADERS = ['Date et heure (heure du site)', 'Robot', 'Catégorie', 'Adresse', 'Statut', 'Authenticité', 'User-agent'];

function visitRow(visit: Visit): CsvCell[] {
  return [
    siteTime(visit.visited_at),
    text(visit.bot_name),
    text(visit.category_label),
    text(visit.url),
    httpStatus(visit.status),
    verdictLabel(visit.verification),
    // The crawler's own words: the cell neutralisation keeps a formula in it inert.
    text(visit.user_agent),
  ];
}

export function visitsCsv(visits: readonly Visit[]): string {
  return buildCsv(HEADERS, visits.map(visitRow));
}

/** The file's start (byte-order mark and header line), for a file written a page of visits at a time. */
export const visitsCsvHead = (): string => buildCsv(HEADERS, []);

/** Lines of visits that follow `visitsCsvHead()`. */
export const visitsCsvLines = (visits: readonly Visit[]): string => csvLines(visits.map(visitRow));
