import { beforeEach, describe, expect, test } from 'vitest';
import type { DatabaseInfo, MonitorStats } from '../../api/records';
import { createDashboardStore, type DashboardState, type DashboardStore } from '../../state/dashboardStore';
import { memoryKeyVault } from '../../state/keyVault';
import type { Site } from '../../state/site';
import { previousPeriod } from '../../format/periods';
import { loadDashboard, startDashboardLoad, type DashboardClient, type DashboardStoreApi } from './loadDashboard';
import { loadDashboardWhenKeyKnown } from './earlyDashboardLoad';

const SITE: Site = { id: 'a', name: 'A', url: 'https://a.fr', apiKey: 'k', type: 'crawlwatch-monitor', enabled: true };
const OTHER: Site = { ...SITE, id: 'b', name: 'B', url: 'https://b.fr' };
const RANGE = { start: '2024-06-01', end: '2024-06-14' };

const stats = (total: number): MonitorStats => ({ total_visits: total, by_day: [], by_category: [], by_bot: [], top_urls: [] });
const info = (rows: number): DatabaseInfo => ({ size_mb: 1.5, total_rows: rows });

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/**
 * A client whose answers the test settles by hand, one pair per call, in call
 * order. A request for the period just before one already asked is the
 * cards' previous period: noted apart and answered at once (or refused, with
 * `previousFails`).
 */
function handClient(previousFails = false) {
  const calls: Array<{ site: string; start: string; end: string; stats: Deferred<MonitorStats>; info: Deferred<DatabaseInfo> }> = [];
  const previous: string[] = [];
  const client: DashboardClient = {
    getStats(site, start, end) {
      const before = calls.some((call) => {
        const earlier = previousPeriod(call);
        return earlier?.start === start && earlier.end === end;
      });
      if (before) {
        previous.push(`${start}..${end}`);
        return previousFails ? Promise.reject(new Error('HTTP 500')) : Promise.resolve(stats(1));
      }
      const call = { site: site.url, start, end, stats: deferred<MonitorStats>(), info: deferred<DatabaseInfo>() };
      calls.push(call);
      return call.stats.promise;
    },
    getDatabaseInfo() {
      return calls[calls.length - 1].info.promise;
    },
  };
  return { client, calls, previous };
}

const ACTIONS = ['setLoading', 'setError', 'setStats', 'setDatabaseInfo', 'setDateRange', 'setFiguresSiteId'] as const;

/** The real store, seen through a handle that notes every action the load calls. */
function recorded(store: DashboardStore) {
  const log: Array<[string, ...unknown[]]> = [];
  const api: DashboardStoreApi = {
    getState() {
      const state = store.getState();
      const spied: DashboardState = { ...state };
      for (const name of ACTIONS) {
        (spied as unknown as Record<string, (...args: unknown[]) => void>)[name] = (...args: unknown[]) => {
          log.push([name, ...args]);
          (state[name] as (...a: unknown[]) => void)(...args);
        };
      }
      return spied;
    },
  };
  return { api, log };
}

let store: DashboardStore;

beforeEach(() => {
  localStorage.clear();
  store = createDashboardStore({ vault: memoryKeyVault() });
  store.getState().addSite(SITE);
  store.getState().addSite(OTHER);
});

describe('loadDashboard', () => {
  test.each([false, true])('the previous period of the same length is asked after the figures; its failure (%s) only leaves it out', async (fails) => {
    const { client, calls, previous } = handClient(fails);
    const done = loadDashboard(store, client, RANGE);
    // Not before the figures are shown.
    expect(previous).toEqual([]);
    calls[0].info.resolve(info(9));
    calls[0].stats.resolve(stats(42));
    await done;
    expect(previous).toEqual(['2024-05-18..2024-05-31']);
    const state = store.getState();
    expect([state.stats, state.previousStats, state.error]).toEqual([stats(42), fails ? null : stats(1), null]);
  });

  test('success stores both records, the range and the site, with the loading flag around them', async () => {
    const { client, calls } = handClient();
    const { api, log } = recorded(store);
    const done = loadDashboard(api, client, RANGE);
    expect(calls.map(({ site, start, end }) => [site, start, end])).toEqual([['https://a.fr', '2024-06-01', '2024-06-14']]);
    calls[0].info.resolve(info(9));
    calls[0].stats.resolve(stats(42));
    await done;
    expect(log).toEqual([
      // Nothing was loaded for this site and range yet: whatever is stored is cleared first.
      ['setStats', null],
      ['setDatabaseInfo', null],
      ['setFiguresSiteId', null],
      ['setLoading', true],
      ['setError', null],
      ['setStats', stats(42)],
      ['setDatabaseInfo', info(9)],
      ['setDateRange', '2024-06-01', '2024-06-14'],
      ['setFiguresSiteId', 'a'],
      ['setLoading', false],
    ]);
  });

  type Settle = (call: ReturnType<typeof handClient>['calls'][number]) => void;
  test.each<[string, Settle, string]>([
    ['only the database request fails', (call) => (call.stats.resolve(stats(2)), call.info.reject(new Error('HTTP 500'))), 'HTTP 500'],
    ['the failure has an empty message', (call) => call.info.reject(new Error('')), ''],
    ['the failure is not an Error', (call) => call.stats.reject('boom'), 'Erreur inconnue'],
  ])('%s on a refresh: only the error changes', async (_name, settle, message) => {
    store.getState().setStats(stats(1));
    store.getState().setDateRange(RANGE.start, RANGE.end);
    store.getState().setFiguresSiteId('a');
    const { client, calls } = handClient();
    const { api, log } = recorded(store);
    const done = loadDashboard(api, client, RANGE);
    settle(calls[0]);
    await done;
    expect(log).toEqual([
      ['setLoading', true],
      ['setError', null],
      // With when it was tried; no status to tell for these failures.
      ['setError', message, { at: expect.any(Number), cause: null }],
      ['setLoading', false],
    ]);
    expect(store.getState().stats).toEqual(stats(1));
    expect(store.getState().dateRange).toEqual(RANGE);
  });

  test.each([
    ['another site', 'b', RANGE],
    ['another range', 'a', { start: '2024-05-01', end: '2024-05-31' }],
  ])('figures of %s are cleared as the load starts and stay cleared when it fails', async (_case, activeId, range) => {
    store.getState().setStats(stats(1));
    store.getState().setDatabaseInfo(info(1));
    store.getState().setDateRange(RANGE.start, RANGE.end);
    store.getState().setFiguresSiteId('a');
    store.getState().setActiveSite(activeId);
    const { client, calls } = handClient();
    const done = loadDashboard(store, client, range);
    expect(store.getState()).toMatchObject({ stats: null, databaseInfo: null, figuresSiteId: null, isLoading: true });
    calls[0].stats.reject(new Error('Site non accessible'));
    await done;
    expect(store.getState()).toMatchObject({ stats: null, databaseInfo: null, error: 'Site non accessible', isLoading: false });
  });

  test.each<[string, (state: DashboardState) => void]>([
    ['another site was chosen', (state) => state.setActiveSite('b')],
    // The old address's figures must not stand as the edited site's.
    ['the site’s address was edited', (state) => state.updateSite('a', { url: 'https://nouvelle.fr' })],
    ['the site’s key was edited', (state) => state.updateSite('a', { apiKey: 'autre' })],
  ])('an answer that arrives after %s is dropped', async (_case, change) => {
    const { client, calls } = handClient();
    const done = loadDashboard(store, client, RANGE);
    change(store.getState());
    calls[0].stats.resolve(stats(5));
    calls[0].info.resolve(info(5));
    await done;
    expect(store.getState()).toMatchObject({ stats: null, figuresSiteId: null, isLoading: false });
  });

  test('the failure that happens first gives the message', async () => {
    const { client, calls } = handClient();
    const done = loadDashboard(store, client, RANGE);
    calls[0].info.reject(new Error('Site non accessible'));
    await Promise.resolve();
    calls[0].stats.reject(new Error('HTTP 401'));
    await done;
    expect(store.getState().error).toBe('Site non accessible');
  });

  test('without an active site nothing is asked and nothing changes', async () => {
    store.getState().setActiveSite('gone');
    const { client, calls } = handClient();
    const { api, log } = recorded(store);
    await loadDashboard(api, client, RANGE);
    expect(calls).toEqual([]);
    expect(log).toEqual([]);
  });
});

describe('overlapping loads', () => {
  test.each([
    ['the older load ends last', [0, 1]],
    ['the newer load ends last', [1, 0]],
  ])('the newest load wins when %s; loading follows the newest alone', async (_name, order) => {
    const { client, calls } = handClient();
    const older = loadDashboard(store, client, RANGE);
    store.getState().setActiveSite('b');
    const newer = loadDashboard(store, client, { start: '2024-05-01', end: '2024-05-31' });
    const loads = [older, newer];
    const [first, second] = order;

    calls[first].stats.resolve(stats(first));
    calls[first].info.resolve(info(first));
    await loads[first];
    // A stalled older load never keeps "Actualiser" disabled once a newer one has ended.
    expect(store.getState().isLoading).toBe(first === 0);

    calls[second].stats.resolve(stats(second));
    calls[second].info.resolve(info(second));
    await loads[second];
    expect(store.getState()).toMatchObject({
      isLoading: false,
      stats: stats(1),
      databaseInfo: info(1),
      dateRange: { start: '2024-05-01', end: '2024-05-31' },
      figuresSiteId: 'b',
    });
  });

  test('an older load that fails after a newer one started leaves no alert', async () => {
    const { client, calls } = handClient();
    const older = loadDashboard(store, client, RANGE);
    const newer = loadDashboard(store, client, RANGE);
    calls[0].stats.reject(new Error('Site non accessible'));
    await older;
    calls[1].stats.resolve(stats(7));
    calls[1].info.resolve(info(7));
    await newer;
    expect(store.getState()).toMatchObject({ error: null, stats: stats(7), isLoading: false });
  });
});

describe('a load started before the view', () => {
  const LATER = { start: '2024-05-01', end: '2024-05-31' };
  // What the view asks once drawn, after the early load started; whether it joins the early one.
  test.each([
    ['the same site and range', () => ({ range: RANGE }), true],
    ['another range', () => ({ range: LATER }), false],
    ['another site', () => (store.getState().setActiveSite('b'), { range: RANGE }), false],
    ['the same site under an edited key', () => (store.getState().updateSite('a', { apiKey: 'k2' }), { range: RANGE }), false],
  ])('the view asking for %s joins it: %s', async (_name, change, joins) => {
    store.getState().setDateRange(RANGE.start, RANGE.end);
    const { client, calls } = handClient();
    expect(startDashboardLoad(store, client)).toBe(true);
    const { range } = change();
    const viewLoad = loadDashboard(store, client, range);
    expect(calls).toHaveLength(joins ? 1 : 2);

    calls[0].stats.resolve(stats(1));
    calls[0].info.resolve(info(1));
    calls[calls.length - 1].stats.resolve(stats(2));
    calls[calls.length - 1].info.resolve(info(2));
    await viewLoad;
    // Joined, the early answer is the view's; otherwise it is dropped like any older load's.
    expect(store.getState().stats).toEqual(stats(joins ? 1 : 2));
    expect(store.getState().isLoading).toBe(false);
  });

  test('once it ended, the view loads afresh', async () => {
    const { client, calls } = handClient();
    startDashboardLoad(store, client);
    calls[0].stats.resolve(stats(1));
    calls[0].info.resolve(info(1));
    await loadDashboard(store, client, store.getState().dateRange);
    await new Promise((resolve) => setTimeout(resolve, 0));
    void loadDashboard(store, client, store.getState().dateRange);
    expect(calls).toHaveLength(2);
  });

  test('waits for the active site’s key, asks once when it comes, and gives up when the keychain has none', () => {
    const { client, calls } = handClient();
    store.setState({ keyStates: { a: 'waiting' } });
    loadDashboardWhenKeyKnown(store, client);
    expect(calls).toHaveLength(0);
    store.getState().setAutoRefresh('1');
    expect(calls).toHaveLength(0);
    store.setState({ keyStates: {} });
    expect(calls.map((call) => call.site)).toEqual(['https://a.fr']);
    // One load only: later changes start nothing by themselves.
    store.getState().setActiveSite('b');
    expect(calls).toHaveLength(1);

    const missing = handClient();
    store.setState({ keyStates: { b: 'waiting' } });
    loadDashboardWhenKeyKnown(store, missing.client);
    store.setState({ keyStates: { b: 'missing' } });
    store.setState({ keyStates: {} });
    expect(missing.calls).toHaveLength(0);
  });
});
