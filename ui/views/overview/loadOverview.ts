import { SiteRefusal, type SiteAccess } from '../../api/fetchWithAuth';
import type { MonitorClient } from '../../api/monitorClient';
import { createLimiter } from './limiter';

import { previousPeriod } from '../../format/periods';
import { siteSummary, type SiteSummary } from './siteSummary';
import { describeFailure, type Failure } from '../../api/failure';

export type OverviewClient = Pick<MonitorClient, 'getStats' | 'getReferrals'> & Partial<Pick<MonitorClient, 'getDatabaseInfo'>>;

/** Requests under way at once, whatever the number of sites. */
export const OVERVIEW_CONCURRENCY = 4;
/** A site that has not answered within this long lets the next one go, and finishes (or times out) on its own. */
export const OVERVIEW_SLOT_MS = 2000;
/**
 * Requests under way at most, those that let the next go included, so that
 * hanging sites cannot pile up requests without end. The engine itself keeps
 * serving other hosts with 30 requests hanging (measured in the web view).
 */
export const OVERVIEW_MAX_IN_FLIGHT = 32;

export function createOverviewLimiter() {
  return createLimiter(OVERVIEW_CONCURRENCY, { releaseAfterMs: OVERVIEW_SLOT_MS, maxInFlight: OVERVIEW_MAX_IN_FLIGHT });
}

export type SiteOutcome =
  | { state: 'ok'; summary: SiteSummary }
  | ({ state: 'refused' | 'unreachable' } & Failure);

export interface OverviewSite extends SiteAccess {
  id: string;
}

/**
 * Asks each site for its statistics over the range and then, side by side,
 * over the period before it, for the visitors AI assistants sent it over
 * the range and for the day it began recording (its database information),
 * a few requests at a time, and reports every site as soon as its own
 * answers are in: a slow or failing site never holds back another. A 401 or
 * 403 is a refused key; any other failure an unreachable site. A site that
 * cannot say who the assistants sent (a plugin from before) keeps its row,
 * without that figure; one whose database information fails keeps its
 * change as it is. Once `signal` is aborted (the view was left, or loaded
 * again) nothing more is sent, what runs is abandoned, and nothing more is
 * reported.
 *
 * `slow` is the view's memory of the sites that took longer than a place's
 * time: they are asked after the others, so pressing "Actualiser" brings the
 * healthy rows back first. It is updated with what each site did this time.
 */
export function loadOverview(
  sites: readonly OverviewSite[],
  range: { start: string; end: string },
  client: OverviewClient,
  report: (id: string, outcome: SiteOutcome) => void,
  limit = createOverviewLimiter(),
  signal?: AbortSignal,
  slow: Set<string> = new Set(),
): Promise<void> {
  const before = previousPeriod(range);
  const ordered = [...sites.filter((site) => !slow.has(site.id)), ...sites.filter((site) => slow.has(site.id))];
  return Promise.all(
    ordered.map(async (site) => {
      let outcome: SiteOutcome;
      const own = new AbortController();
      const abandon = () => own.abort();
      signal?.addEventListener('abort', abandon, { once: true });
      let began: number | null = null;
      const timed = <T>(request: () => Promise<T>) => () => {
        began ??= performance.now();
        return request();
      };
      try {
        // The first request alone: a site that hangs holds one request, not four. The
        // others go ahead of the other sites' first, so each row fills as soon as it can;
        // a site that answered its first is no hanging one, and they run side by side.
        const current = await limit(timed(() => client.getStats(site, range.start, range.end, own.signal)), own.signal);
        const sending = limit(timed(() => client.getReferrals(site, range.start, range.end, own.signal)), own.signal, true).catch(() => null);
        // When it began recording matters only to the change from the period before.
        const getDatabaseInfo = client.getDatabaseInfo?.bind(client);
        const info =
          before && getDatabaseInfo
            ? limit(timed(() => getDatabaseInfo(site, own.signal)), own.signal, true).catch(() => null)
            : Promise.resolve(null);
        const previous = before ? await limit(timed(() => client.getStats(site, before.start, before.end, own.signal)), own.signal, true) : null;
        const summary = siteSummary(current, previous, range.start, range.end, { sent: await sending, recordingSince: (await info)?.recording_since });
        outcome = { state: 'ok', summary };
      } catch (error) {
        if (signal?.aborted) {
          if (began !== null && performance.now() - began > OVERVIEW_SLOT_MS) slow.add(site.id);
          return;
        }
        const refused = error instanceof SiteRefusal && (error.status === 401 || error.status === 403);
        outcome = { state: refused ? 'refused' : 'unreachable', ...describeFailure(error, 'Erreur inconnue') };
      } finally {
        signal?.removeEventListener('abort', abandon);
      }
      if (began !== null && performance.now() - began > OVERVIEW_SLOT_MS) slow.add(site.id);
      else slow.delete(site.id);
      if (signal?.aborted) return;
      report(site.id, outcome);
    }),
  ).then(() => undefined);
}
