import { SiteRefusal } from '../../api/fetchWithAuth';
import type { MonitorClient } from '../../api/monitorClient';
import { createOverviewLimiter, type OverviewSite } from '../overview/loadOverview';
import { pastRange, type SiteCheck } from './alertRules';

export type AlertClient = Pick<MonitorClient, 'getStats'>;

/**
 * Asks each site for the four weeks before `today` and for today, within
 * the overview's limits on requests under way, and reports each site's check
 * as soon as it is in. A 401 or 403 is a refused key; any other failure an
 * unreachable site.
 */
export function checkSites(
  sites: readonly OverviewSite[],
  today: string,
  client: AlertClient,
  report: (id: string, check: SiteCheck) => void,
  limit = createOverviewLimiter(),
): Promise<void> {
  const range = pastRange(today);
  if (!range) return Promise.resolve();
  return Promise.all(
    sites.map(async (site) => {
      let check: SiteCheck;
      try {
        const past = await limit(() => client.getStats(site, range.start, range.end));
        const now = await limit(() => client.getStats(site, today, today), undefined, true);
        check = { state: 'ok', figures: { past, today: now } };
      } catch (error) {
        check = { state: 'failed', refused: error instanceof SiteRefusal && (error.status === 401 || error.status === 403) };
      }
      report(site.id, check);
    }),
  ).then(() => undefined);
}
