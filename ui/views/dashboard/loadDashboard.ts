import type { StoreApi } from 'zustand';
import type { MonitorClient } from '../../api/monitorClient';
import type { DashboardState } from '../../state/dashboardStore';
import type { DateRange } from '../../state/dateRange';
import { previousPeriod } from '../../format/periods';
import { activeSiteWithKey, stillActive } from '../activeSite';
import { describeFailure } from '../../api/failure';
import type { Site } from '../../state/site';

export type DashboardStoreApi = Pick<StoreApi<DashboardState>, 'getState'>;
export type DashboardClient = Pick<MonitorClient, 'getStats' | 'getDatabaseInfo'>;

interface LoadTracker {
  /** Number of the most recently started load. */
  newest: number;
  /** Loads not yet ended, by site id, whichever is the newest. */
  running: Map<string, number>;
}

// Loads can overlap (a site chosen while one runs, the view shown again before
// the last one ended) and requests are never cancelled. Only the newest load
// counts: an older one that ends later drops its records and its error, and
// the loading flag follows the newest load alone, so a site that never
// answers cannot keep "Actualiser" disabled after the user moved on. This
// bookkeeping sits beside the store, keyed by it, rather than in the store's
// shared state, which no other view needs to see.
const trackers = new WeakMap<DashboardStoreApi, LoadTracker>();

function trackerOf(store: DashboardStoreApi): LoadTracker {
  let tracker = trackers.get(store);
  if (!tracker) {
    tracker = { newest: 0, running: new Map() };
    trackers.set(store, tracker);
  }
  return tracker;
}

/** A load started before the view existed, which the view's own first load joins instead of asking again. */
interface EarlyLoad {
  site: Site;
  range: DateRange;
  load: number;
  done: Promise<void>;
}

const earlyLoads = new WeakMap<DashboardStoreApi, EarlyLoad>();

/**
 * Starts the load of the active site's figures for the stored range now, when
 * its key is in memory, so that the request leaves before the page's first
 * drawing rather than after it. A load of the view for the same site and
 * range joins it while it runs and is still the newest; any other load (a
 * site chosen, a range picked) starts afresh and the early answer is dropped
 * like any older one. Whether it started.
 */
export function startDashboardLoad(store: DashboardStoreApi, client: DashboardClient): boolean {
  const state = store.getState();
  const site = activeSiteWithKey(state);
  if (!site) return false;
  const range = { ...state.dateRange };
  const done = loadDashboard(store, client, range);
  const early: EarlyLoad = { site, range, load: trackerOf(store).newest, done };
  earlyLoads.set(store, early);
  void done.finally(() => {
    if (earlyLoads.get(store) === early) earlyLoads.delete(store);
  });
  return true;
}

function joinable(store: DashboardStoreApi, site: Site, range: DateRange): Promise<void> | null {
  const early = earlyLoads.get(store);
  if (!early || early.load !== trackerOf(store).newest) return null;
  const same =
    early.site.id === site.id &&
    early.site.url === site.url &&
    early.site.apiKey === site.apiKey &&
    early.range.start === range.start &&
    early.range.end === range.end;
  return same ? early.done : null;
}

/**
 * Whether a load of this site's figures, newest or not, has not ended yet
 * (its period-before request included): the automatic refresh never starts
 * a second one beside it.
 */
export function dashboardLoadRunning(store: DashboardStoreApi, siteId: string): boolean {
  return (trackers.get(store)?.running.get(siteId) ?? 0) > 0;
}

export interface LoadOptions {
  /**
   * A refresh nobody asked for (the automatic one): the figures stay and
   * "Actualiser" neither turns nor waits. Turning arrows repaint the window
   * at every frame, and while a large answer streams into the worker those
   * frames held the window for 40 to 90 ms each.
   */
  quiet?: boolean;
}

/**
 * Fetches the active site's statistics for the range and its database
 * information together, and stores both with the range and the site only
 * when both arrived. The statistics of the period of the same length just
 * before are asked next, for the cards' change; their failure only leaves
 * the change out. Figures of another site or range are cleared as the load
 * starts, so they never stand under this site's name. The first failure to
 * happen sets the error and nothing else.
 */
export async function loadDashboard(
  store: DashboardStoreApi,
  client: DashboardClient,
  range: DateRange,
  { quiet = false }: LoadOptions = {},
): Promise<void> {
  const site = activeSiteWithKey(store.getState());
  if (!site) return;
  const running = joinable(store, site, range);
  if (running) return running;
  const tracker = trackerOf(store);
  tracker.running.set(site.id, (tracker.running.get(site.id) ?? 0) + 1);
  try {
    await loadFigures(store, client, range, site, tracker, quiet);
  } finally {
    const left = (tracker.running.get(site.id) ?? 1) - 1;
    if (left > 0) tracker.running.set(site.id, left);
    else tracker.running.delete(site.id);
  }
}

async function loadFigures(
  store: DashboardStoreApi,
  client: DashboardClient,
  range: DateRange,
  site: NonNullable<ReturnType<typeof activeSiteWithKey>>,
  tracker: LoadTracker,
  quiet: boolean,
): Promise<void> {
  const load = ++tracker.newest;
  const { start, end } = range;
  const before = store.getState();
  const sameFigures =
    before.figuresSiteId === site.id && before.dateRange.start === start && before.dateRange.end === end;
  if (!sameFigures) {
    before.setStats(null);
    before.setPreviousStats(null);
    before.setDatabaseInfo(null);
    before.setFiguresSiteId(null);
  }
  if (!quiet) before.setLoading(true);
  before.setError(null);
  // An answer counts only for the load that is still the newest, asked of the site still shown.
  const stillWanted = (): boolean => load === tracker.newest && stillActive(store.getState(), site);
  let shown = false;
  try {
    const [stats, info] = await Promise.all([client.getStats(site, start, end), client.getDatabaseInfo(site)]);
    // The site answered, whether or not its figures are still wanted.
    store.getState().noteSiteLoad(site.id, true);
    if (stillWanted()) {
      const state = store.getState();
      state.setStats(stats);
      state.setDatabaseInfo(info);
      state.setDateRange(start, end);
      state.setFiguresSiteId(site.id);
      state.noteFiguresShown();
      shown = true;
    }
  } catch (error) {
    store.getState().noteSiteLoad(site.id, false);
    if (stillWanted()) {
      const { message, ...details } = describeFailure(error, 'Erreur inconnue');
      store.getState().setError(message, details);
    }
  } finally {
    if (load === tracker.newest) store.getState().setLoading(false);
  }
  // Asked only once the figures are shown: they never wait for it, and a
  // failing or hostile site is not asked a second time for nothing.
  const earlier = previousPeriod(range);
  if (!shown || !earlier) {
    if (shown) store.getState().setPreviousStats(null);
    return;
  }
  const previousStats = await client.getStats(site, earlier.start, earlier.end).catch(() => null);
  if (stillWanted()) store.getState().setPreviousStats(previousStats);
}
