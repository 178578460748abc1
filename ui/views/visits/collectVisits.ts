// Every visit of an explorer query, for the export, read a page at a time and
// handed on a page at a time, so that only one page is held meanwhile.
import type { SiteAccess } from '../../api/fetchWithAuth';
import type { Visit, VisitQuery } from '../../api/visits';
import type { VisitClient } from './visitLoader';

/** Most visits one export holds: 50 pages of 200, a few megabytes of CSV. */
export const EXPORT_MAX_VISITS = 10_000;
/**
 * Most bytes of text one export writes. The file is streamed to the shell
 * (which takes up to 64 MB), so this bounds the file, not the page's memory;
 * a site whose visits have enormous texts ends the export here, whatever the
 * number of visits.
 */
export const EXPORT_MAX_BYTES = 50_000_000;
const PAGE_SIZE = 200;

export interface CollectedVisits {
  /** How many visits were handed on. */
  kept: number;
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

const textLength = (value: unknown): number => (typeof value === 'string' ? utf8Length(value) : 0);

/** A visit's size in the file, near enough: its texts plus a few bytes of status, verdict and separators. */
function visitBytes(visit: Visit): number {
  return (
    textLength(visit.visited_at) + textLength(visit.bot_name) + textLength(visit.category_label) + textLength(visit.url) + textLength(visit.user_agent) + 24
  );
}

/**
 * The visits the query matched when the first page came back, newest first,
 * up to `max`, handed to `deliver` a page at a time (the next page is asked
 * once `deliver` is done). Visits recorded while the pages are read come first in the
 * site's order and push the older ones to later pages; the growth of the
 * total says by how many, so each page is read from where the last one
 * stopped and no visit is written twice or left out.
 */
export async function collectVisits(
  client: VisitClient,
  site: SiteAccess,
  query: VisitQuery,
  deliver: (visits: Visit[]) => Promise<void>,
  max: number = EXPORT_MAX_VISITS,
  maxBytes: number = EXPORT_MAX_BYTES,
): Promise<CollectedVisits> {
  const ask = (page: number) => client.getVisitPage(site, { ...query, page, perPage: PAGE_SIZE });
  let kept = 0;
  let bytes = 0;
  let full = false;
  const keep = async (visits: readonly Visit[], room: number): Promise<void> => {
    const page: Visit[] = [];
    for (const visit of visits.slice(0, room)) {
      bytes += visitBytes(visit);
      if (bytes > maxBytes) {
        full = true;
        break;
      }
      page.push(visit);
    }
    kept += page.length;
    if (page.length > 0) await deliver(page);
  };
  const first = await ask(1);
  const total = first.total;
  const wanted = Math.min(total, max);
  await keep(first.items, wanted);
  let arrived = 0;
  // Each turn either adds rows or learns of more arrivals; the bound only stops a site that never settles.
  for (let turn = 0; !full && kept < wanted && turn < 2 * Math.ceil(wanted / PAGE_SIZE) + 10; turn++) {
    const page = Math.floor((kept + arrived) / PAGE_SIZE) + 1;
    const answer = await ask(page);
    arrived = Math.max(arrived, answer.total - total);
    const skip = kept + arrived - (page - 1) * PAGE_SIZE;
    if (answer.items.length === 0) break;
    await keep(answer.items.slice(Math.max(0, skip)), wanted - kept);
  }
  const stoppedBy = full ? 'bytes' : kept < total && total > max ? 'visits' : null;
  return { kept, total, stoppedBy };
}
