import { SiteRefusal, type SiteAccess } from '../../api/fetchWithAuth';
import type { MonitorClient } from '../../api/monitorClient';
import { createLimiter } from './limiter';
import { previousPeriod } from '../../format/periods';
import { siteSummary, type SiteSummary } from './siteSummary';
import { describeFailure, type Failure } from '../../api/failure';

export type OverviewClient = Pick<MonitorClient, 'getStats'> & Partial<Pick<MonitorClient, 'getDatabaseInfo'>>;

/** Requests under way at once, whatever the number of sites. */
export const OVERVIEW_CONCURRENCY = 4;

export type SiteOutcome =
  | { state: 'ok'; summary: SiteSummary }
  | ({ state: 'refused' | 'unreachable' } & Failure);

export interface OverviewSite extends SiteAccess {
  id: string;
}

/**
 * Asks each site for its statistics over the range and over the period
 * before it, and when it began recording (its database information, whose
 * failure only leaves the change as it is), at most four requests at a
 * time, and reports every site as soon as its own answers are in: a slow or
 * failing site never holds back another. A 401 or 403 is a refused key; any
 * other failure an unreachable site.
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
        const getDatabaseInfo = client.getDatabaseInfo?.bind(client);
        const [current, previous, info] = await Promise.all([
          limit(() => client.getStats(site, range.start, range.end)),
          before ? limit(() => client.getStats(site, before.start, before.end)) : Promise.resolve(null),
          before && getDatabaseInfo ? limit(() => getDatabaseInfo(site)).catch(() => null) : Promise.resolve(null),
        ]);
        outcome = { state: 'ok', summary: siteSummary(current, previous, range.start, range.end, info?.recording_since) };
      } catch (error) {
        const refused = error instanceof SiteRefusal && (error.status === 401 || error.status === 403);
        outcome = { state: refused ? 'refused' : 'unreachable', ...describeFailure(error, 'Erreur inconnue') };
      }
      report(site.id, outcome);
    }),
  ).then(() => undefined);
}
