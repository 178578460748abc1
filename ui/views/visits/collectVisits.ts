// Every visit of an explorer query, for the export, read a page at a time.
import type { SiteAccess } from '../../api/fetchWithAuth';
import type { Visit, VisitQuery } from '../../api/visits';
import type { VisitClient } from './visitLoader';

/** Most visits one export holds: 50 pages of 200, about a megabyte of CSV. */
export const EXPORT_MAX_VISITS = 10_000;
const PAGE_SIZE = 200;

export interface CollectedVisits {
  /** Newest first, as the explorer lists them. */
  items: Visit[];
  /** How many visits the query matched when the export began. */
  total: number;
}

/**
 * The visits the query matched when the first page came back, newest first,
 * up to `max`. Visits recorded while the pages are read come first in the
 * site's order and push the older ones to later pages; the growth of the
 * total says by how many, so each page is read from where the last one
 * stopped and no visit is written twice or left out.
 */
export async function collectVisits(
  client: VisitClient,
  site: SiteAccess,
  query: VisitQuery,
  max: number = EXPORT_MAX_VISITS,
): Promise<CollectedVisits> {
  const ask = (page: number) => client.getVisitPage(site, { ...query, page, perPage: PAGE_SIZE });
  const first = await ask(1);
  const total = first.total;
  const wanted = Math.min(total, max);
  const items = first.items.slice(0, wanted);
  let arrived = 0;
  // Each turn either adds rows or learns of more arrivals; the bound only stops a site that never settles.
  for (let turn = 0; items.length < wanted && turn < 2 * Math.ceil(wanted / PAGE_SIZE) + 10; turn++) {
    const page = Math.floor((items.length + arrived) / PAGE_SIZE) + 1;
    const answer = await ask(page);
    arrived = Math.max(arrived, answer.total - total);
    const skip = items.length + arrived - (page - 1) * PAGE_SIZE;
    if (answer.items.length === 0) break;
    items.push(...answer.items.slice(Math.max(0, skip), Math.max(0, skip) + wanted - items.length));
  }
  return { items, total };
}
