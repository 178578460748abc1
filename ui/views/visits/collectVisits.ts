// Every visit of an explorer query, for the export, read a page at a time.
import type { SiteAccess } from '../../api/fetchWithAuth';
import type { Visit, VisitQuery } from '../../api/visits';
import type { VisitClient } from './visitLoader';

/** Most visits one export holds: 50 pages of 200, about a megabyte of CSV. */
export const EXPORT_MAX_VISITS = 10_000;
/**
 * Most bytes of text one export holds: what one file handed to the save
 * command may carry (3 MB), less room for the CSV's quotes and separators.
 * A site whose visits have enormous addresses ends the export here, whatever
 * the number of visits, and only the pages read so far are held meanwhile.
 */
export const EXPORT_MAX_BYTES = 2_500_000;
const PAGE_SIZE = 200;

export interface CollectedVisits {
  /** Newest first, as the explorer lists them. */
  items: Visit[];
  /** How many visits the query matched when the export began. */
  total: number;
  /** Why fewer than `total` visits were kept: the bound on visits, on bytes, or null when none was reached. */
  stoppedBy: 'visits' | 'bytes' | null;
}

/** UTF-8 bytes of a text (what it costs in the file). */
function utf8Length(text: string): number {
  let extra = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code >= 0x80) extra += code >= 0x800 && (code < 0xd800 || code > 0xdfff) ? 2 : 1;
  }
  return text.length + extra;
}

/** A visit's size in the file, near enough: its texts plus a few bytes of status and separators. */
function visitBytes(visit: Visit): number {
  return utf8Length(visit.visited_at) + utf8Length(visit.bot_name) + utf8Length(visit.category_label) + utf8Length(visit.url) + 12;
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
  maxBytes: number = EXPORT_MAX_BYTES,
): Promise<CollectedVisits> {
  const ask = (page: number) => client.getVisitPage(site, { ...query, page, perPage: PAGE_SIZE });
  const items: Visit[] = [];
  let bytes = 0;
  let full = false;
  const keep = (visits: readonly Visit[], room: number): void => {
    for (const visit of visits.slice(0, room)) {
      bytes += visitBytes(visit);
      if (bytes > maxBytes) {
        full = true;
        return;
      }
      items.push(visit);
    }
  };
  const first = await ask(1);
  const total = first.total;
  const wanted = Math.min(total, max);
  keep(first.items, wanted);
  let arrived = 0;
  // Each turn either adds rows or learns of more arrivals; the bound only stops a site that never settles.
  for (let turn = 0; !full && items.length < wanted && turn < 2 * Math.ceil(wanted / PAGE_SIZE) + 10; turn++) {
    const page = Math.floor((items.length + arrived) / PAGE_SIZE) + 1;
    const answer = await ask(page);
    arrived = Math.max(arrived, answer.total - total);
    const skip = items.length + arrived - (page - 1) * PAGE_SIZE;
    if (answer.items.length === 0) break;
    keep(answer.items.slice(Math.max(0, skip)), wanted - items.length);
  }
  const stoppedBy = full ? 'bytes' : items.length < total && total > max ? 'visits' : null;
  return { items, total, stoppedBy };
}
