import { SiteRefusal, type SiteAccess } from '../../api/fetchWithAuth';
import type { MonitorClient } from '../../api/monitorClient';
import { createLimiter } from './limiter';
import { previousPeriod } from '../../format/periods';
import { siteSummary, type SiteSummary } from './siteSummary';

export type OverviewClient = Pick<MonitorClient, 'getStats' | 'getReferrals'>;

/** Requests under way at once, whatever the number of sites. */
export const OVERVIEW_CONCURRENCY = 4;

export type SiteOutcome =
  | { state: 'ok'; summary: SiteSummary }
  | { state: 'refused' | 'unreachable'; message: string };

export interface OverviewSite extends SiteAccess {
  id: string;
}

/**
 * Asks each site for its statistics over the range and over the period
 * before it, and for the visitors AI assistants sent it over the range, at
 * most four requests at a time, and reports every site as soon as its own
 * answers are in: a slow or failing site never holds back another. A 401 or
 * 403 is a refused key; any other failure an unreachable site. A site that
 * cannot say who the assistants sent (a plugin from before) keeps its row,
 * without that figure.
 */
export function loadOverview(
  sites: readonly OverviewSite[],
  range: { start: string; end: string },
  client: OverviewClient,
  report: (id: string, outcome: SiteOutcome) => void,
  limit = createLimiter(OVERVIEW_CONCURRENCY),
): Promise<void> {
  const before = previousPeriod(range);
  return Promise.all(
    sites.map(async (site) => {
      let outcome: SiteOutcome;
      try {
        const [current, previous, sent] = await Promise.all([
          limit(() => client.getStats(site, range.start, range.end)),
          before ? limit(() => client.getStats(site, before.start, before.end)) : Promise.resolve(null),
          limit(() => client.getReferrals(site, range.start, range.end)).catch(() => null),
        ]);
        outcome = { state: 'ok', summary: siteSummary(current, previous, range.start, range.end, sent) };
      } catch (error) {
        const message = error instanceof Error ? error.message : 'Erreur inconnue';
        const refused = error instanceof SiteRefusal && (error.status === 401 || error.status === 403);
        outcome = { state: refused ? 'refused' : 'unreachable', message };
      }
      report(site.id, outcome);
    }),
  ).then(() => undefined);
}
