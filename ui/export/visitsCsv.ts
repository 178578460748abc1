// The explorer's rows as CSV. The time is written "yyyy-MM-dd HH:mm:ss" as the
// site recorded it, in the site's own time zone: the plugin sends no offset,
// so any offset added here would be a guess, and this form is one a
// spreadsheet reads as a date and time.

import { httpStatus, type Visit } from '../api/visits';
import { buildCsv } from './csv';

const SITE_TIME = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/;

const text = (value: unknown): string | null => (typeof value === 'string' ? value : null);

/** A visit's time in the one form above; "T" between date and time becomes a space, anything else stays as sent. */
function siteTime(value: unknown): string | null {
  const t = text(value);
  if (t === null) return null;
  const spaced = t.replace(/^(\d{4}-\d{2}-\d{2})T/, '$1 ');
  return SITE_TIME.test(spaced) ? spaced : t;
}

export function visitsCsv(visits: readonly Visit[]): string {
  const rows = visits.map((visit) => [
    siteTime(visit.visited_at),
    text(visit.bot_name),
    text(visit.category_label),
    text(visit.url),
    httpStatus(visit.status),
  ]);
  return buildCsv(['Date et heure (heure du site)', 'Robot', 'Catégorie', 'Adresse', 'Statut'], rows);
}
