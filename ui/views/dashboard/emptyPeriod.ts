import type { MonitorStats } from '../../api/records';
import { entryOf, listOf } from '../recordValues';

export const NO_VISITS = 'Aucune visite sur cette période';

/**
 * Whether the statistics hold no visit at all: a total of zero (or none),
 * no day, bot or page, and only zero counts by category. Charts and tables
 * then say so instead of drawing bare axes and empty rows.
 */
export function periodIsEmpty(stats: MonitorStats | null): boolean {
  if (!stats) return false;
  const total = stats.total_visits;
  if (total !== undefined && total !== 0) return false;
  if (listOf(stats.by_day).length > 0 || listOf(stats.by_bot).length > 0 || listOf(stats.top_urls).length > 0) return false;
  return listOf(stats.by_category).every((element) => entryOf(element).count === 0);
}
