import type { StoreApi } from 'zustand';
import type { MonitorClient } from '../../api/monitorClient';
import type { DashboardState } from '../../state/dashboardStore';
import type { DateRange } from '../../state/dateRange';
import { activeSiteWithKey } from '../activeSite';

export type DashboardStoreApi = Pick<StoreApi<DashboardState>, 'getState'>;
export type DashboardClient = Pick<MonitorClient, 'getStats' | 'getDatabaseInfo'>;

interface LoadTracker {
  /** Number of the most recently started load. */
  newest: number;
  /** Loads started and not yet ended. */
  running: number;
}

// Loads can overlap (a site chosen while one runs, the view shown again before
// the last one ended) and requests are never cancelled. The records of the
// newest load are the ones kept: an older load that ends later drops its
// records and its error, and `isLoading` goes off when the last running load
// ends. This bookkeeping sits beside the store, keyed by it, rather than in
// the store's shared state, which no other view needs to see.
const trackers = new WeakMap<DashboardStoreApi, LoadTracker>();

function trackerOf(store: DashboardStoreApi): LoadTracker {
  let tracker = trackers.get(store);
  if (!tracker) {
    tracker = { newest: 0, running: 0 };
    trackers.set(store, tracker);
  }
  return tracker;
}

/**
 * Fetches the active site's statistics for the range and its database
 * information together, and stores both with the range only when both
 * arrived. The first failure to happen sets the error and nothing else.
 */
export async function loadDashboard(
  store: DashboardStoreApi,
  client: DashboardClient,
  range: DateRange,
): Promise<void> {
  const site = activeSiteWithKey(store.getState());
  if (!site) return;
  const tracker = trackerOf(store);
  const load = ++tracker.newest;
  tracker.running += 1;
  store.getState().setLoading(true);
  store.getState().setError(null);
  const { start, end } = range;
  try {
    const [stats, databaseInfo] = await Promise.all([
      client.getStats(site, start, end),
      client.getDatabaseInfo(site),
    ]);
    if (load === tracker.newest) {
      store.getState().setStats(stats);
      store.getState().setDatabaseInfo(databaseInfo);
      store.getState().setDateRange(start, end);
    }
  } catch (error) {
    if (load === tracker.newest) {
      store.getState().setError(error instanceof Error ? error.message : 'Erreur inconnue');
    }
  } finally {
    tracker.running -= 1;
    if (tracker.running === 0) store.getState().setLoading(false);
  }
}
