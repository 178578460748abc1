import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { HostError } from '../bridge/host';
import type { MonitorStats } from '../api/records';
import { KEY_READS_AT_ONCE } from './keyLoader';
import { createDashboardStore, type DashboardState } from './dashboardStore';
import { defaultDateRange } from './dateRange';
import { memoryKeyVault, type KeyVault } from './keyVault';
import type { Site } from './site';

const STORAGE_KEY = 'crawlwatch-dashboard-storage';

function site(n: number): Site {
  return { id: `id-${n}`, name: `Site ${n}`, url: `https://site${n}.fr`, apiKey: `cle-${n}`, type: 'crawlwatch-monitor', enabled: true };
}

function storedText(): string | null {
  return localStorage.getItem(STORAGE_KEY);
}

function seed(record: unknown): void {
  localStorage.setItem(STORAGE_KEY, typeof record === 'string' ? record : JSON.stringify(record));
}

/** Puts a stand-in in front of local storage whose writes go through `setItem`; reads reach the real one. */
function interceptWrites(setItem: (key: string, value: string) => void): Storage {
  const real = localStorage;
  vi.stubGlobal('localStorage', {
    getItem: (key: string) => real.getItem(key),
    setItem,
    removeItem: (key: string) => real.removeItem(key),
  });
  return real;
}

function storedSite(n: number, extra: Record<string, unknown> = {}) {
  return { id: `id-${n}`, name: `Site ${n}`, url: `https://site${n}.fr`, type: 'crawlwatch-monitor', enabled: true, ...extra };
}

/** A vault whose every operation fails, with a reason that echoes what it was given. */
function failingVault(): KeyVault {
  return {
    get: async (id) => {
      throw new HostError(`trousseau verrouillé (${id})`);
    },
    set: async (id, key) => {
      throw new HostError(`trousseau verrouillé (${id}, ${key})`);
    },
    delete: async (id) => {
      throw new HostError(`trousseau verrouillé (${id})`);
    },
  };
}

function spiedVault(keys: Record<string, string> = {}) {
  const vault = memoryKeyVault(keys);
  return { vault, get: vi.spyOn(vault, 'get'), set: vi.spyOn(vault, 'set'), delete: vi.spyOn(vault, 'delete') };
}

const stats: MonitorStats = { total_visits: 3, by_day: [], by_category: [], by_bot: [], top_urls: [] };

beforeEach(() => {
  localStorage.clear();
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('actions', () => {
  test('a first launch starts empty and writes nothing until the first change', async () => {
    const store = createDashboardStore({ vault: memoryKeyVault() });
    await store.restoreKeys();
    expect(store.getState()).toMatchObject({
      sites: [],
      activeSiteId: null,
      stats: null,
      comparison: null,
      databaseInfo: null,
      months: [],
      isLoading: false,
      error: null,
      credentialError: null,
    });
    expect(storedText()).toBeNull();
  });

  test('the first site added becomes active and later ones keep it', () => {
    const store = createDashboardStore({ vault: memoryKeyVault() });
    store.getState().addSite(site(1));
    store.getState().addSite(site(2));
    expect(store.getState().sites).toEqual([site(1), site(2)]);
    expect(store.getState().activeSiteId).toBe('id-1');
  });

  test.each([
    ['the active site', 'id-1', null, ['id-2', 'id-3']],
    ['another site', 'id-2', 'id-1', ['id-1', 'id-3']],
    ['an unknown id', 'id-9', 'id-1', ['id-1', 'id-2', 'id-3']],
  ])('removing %s leaves active %j and sites %j', (_case, removed, active, ids) => {
    const store = createDashboardStore({ vault: memoryKeyVault() });
    [1, 2, 3].forEach((n) => store.getState().addSite(site(n)));
    store.getState().removeSite(removed);
    expect(store.getState().activeSiteId).toBe(active);
    expect(store.getState().sites.map((s) => s.id)).toEqual(ids);
  });

  test('updateSite merges the given members into that site only and never changes its id', () => {
    const store = createDashboardStore({ vault: memoryKeyVault() });
    [1, 2].forEach((n) => store.getState().addSite(site(n)));
    store.getState().updateSite('id-2', { name: 'Renommé', id: 'autre' } as Partial<Site>);
    expect(store.getState().sites).toEqual([site(1), { ...site(2), name: 'Renommé' }]);
    expect(store.getState().activeSiteId).toBe('id-1');
  });

  test.each([
    { change: 'the name', changes: { name: 'Renommé' }, cleared: false },
    { change: 'the same address and key', changes: { url: 'https://site1.fr', apiKey: 'cle-1' }, cleared: false },
    { change: 'the address', changes: { url: 'https://ailleurs.fr' }, cleared: true },
    { change: 'the key', changes: { apiKey: 'nouvelle' }, cleared: true },
  ])('updateSite changing $change clears what was loaded for that site: $cleared', ({ changes, cleared }) => {
    const store = createDashboardStore({ vault: memoryKeyVault() });
    [1, 2].forEach((n) => store.getState().addSite(site(n)));
    const loaded = {
      stats,
      previousStats: stats,
      databaseInfo: { total_rows: 1 },
      figuresSiteId: 'id-1',
      comparison: { period1: stats, period2: stats } as unknown as DashboardState['comparison'],
      comparisonSiteId: 'id-1',
      siteHealth: { 'id-1': { reachable: true, lastLoadedAt: 1 }, 'id-2': { reachable: false, lastLoadedAt: null } },
    };
    store.setState(loaded);
    store.getState().updateSite('id-1', changes);
    const { stats: s, previousStats, databaseInfo, figuresSiteId, comparison, comparisonSiteId, siteHealth } = store.getState();
    expect({ stats: s, previousStats, databaseInfo, figuresSiteId, comparison, comparisonSiteId, siteHealth }).toEqual(
      cleared
        ? {
            stats: null, previousStats: null, databaseInfo: null, figuresSiteId: null, comparison: null, comparisonSiteId: null,
            siteHealth: { 'id-2': loaded.siteHealth['id-2'] },
          }
        : loaded,
    );
    // Another site's change leaves this site's figures alone.
    if (!cleared) {
      store.getState().updateSite('id-2', { url: 'https://autre.fr' });
      expect(store.getState().figuresSiteId).toBe('id-1');
    }
  });

  test.each<[string, (s: DashboardState) => void, Partial<DashboardState>]>([
    ['setActiveSite without a check', (s) => s.setActiveSite('inconnu'), { activeSiteId: 'inconnu' }],
    ['setStats', (s) => s.setStats(stats), { stats }],
    ['setComparison', (s) => s.setComparison(null), { comparison: null }],
    ['setDatabaseInfo', (s) => s.setDatabaseInfo({ total_rows: 1 }), { databaseInfo: { total_rows: 1 } }],
    ['setMonths', (s) => s.setMonths(['2024-05']), { months: ['2024-05'] }],
    // Setting a value equal to the current one is still a change.
    ['setLoading', (s) => s.setLoading(false), { isLoading: false }],
    ['setError', (s) => s.setError('Site non accessible'), { error: 'Site non accessible' }],
    ['setDateRange', (s) => s.setDateRange('2024-01-01', '2024-01-31'), { dateRange: { start: '2024-01-01', end: '2024-01-31' } }],
    ['setCredentialError', (s) => s.setCredentialError('refus'), { credentialError: 'refus' }],
    ['addSite', (s) => s.addSite(site(2)), { sites: [site(1), site(2)] }],
  ])('%s is one change: listeners once with new and previous state, then the record', (_name, act, expected) => {
    const write = vi.fn((key: string, value: string) => real.setItem(key, value));
    const real = interceptWrites(write);
    const store = createDashboardStore({ vault: memoryKeyVault() });
    store.getState().addSite(site(1));
    const before = store.getState();
    const recordBefore = storedText();
    const seen: Array<{ record: string | null; previous: DashboardState }> = [];
    store.subscribe((_state, previous) => seen.push({ record: storedText(), previous }));
    write.mockClear();

    act(store.getState());

    expect(store.getState()).toMatchObject(expected);
    expect(seen).toEqual([{ record: recordBefore, previous: before }]);
    expect(write).toHaveBeenCalledTimes(1);
    expect(JSON.parse(storedText()!).state.activeSiteId).toBe(store.getState().activeSiteId);
  });
});

describe('figures loaded again', () => {
  test('the same figures keep the records already drawn; other figures replace them', () => {
    const store = createDashboardStore({ vault: memoryKeyVault() });
    const s = store.getState();
    s.setStats(stats);
    s.setPreviousStats(stats);
    s.setDatabaseInfo({ total_rows: 1 });
    s.setDateRange('2024-01-01', '2024-01-31');
    const drawn = store.getState();
    const copy = structuredClone(stats);
    s.setStats(copy);
    s.setPreviousStats(structuredClone(stats));
    s.setDatabaseInfo({ total_rows: 1 });
    s.setDateRange('2024-01-01', '2024-01-31');
    s.noteFiguresShown();
    const after = store.getState();
    expect(after.stats === drawn.stats && after.previousStats === drawn.previousStats && after.databaseInfo === drawn.databaseInfo && after.dateRange === drawn.dateRange).toBe(true);
    // What follows each load still hears of this one.
    expect(after.figuresShown).toBe(drawn.figuresShown + 1);

    const more = { ...copy, total_visits: 4 };
    s.setStats(more);
    expect(store.getState().stats).toBe(more);
  });
});

describe('persisted record', () => {
  test('holds only the sites without keys and the active id, as compact ordered JSON', () => {
    const store = createDashboardStore({ vault: memoryKeyVault() });
    const s = store.getState();
    s.addSite(site(1));
    s.addSite(site(2));
    s.setActiveSite('id-2');
    s.setStats(stats);
    s.setError('HTTP 500');
    s.setLoading(true);
    s.setDateRange('2024-01-01', '2024-01-31');
    s.setCredentialError('refus');
    expect(storedText()).toBe(
      '{"state":{"sites":[' +
        '{"id":"id-1","name":"Site 1","url":"https://site1.fr","type":"crawlwatch-monitor","enabled":true},' +
        '{"id":"id-2","name":"Site 2","url":"https://site2.fr","type":"crawlwatch-monitor","enabled":true}' +
        '],"activeSiteId":"id-2"},"version":0}',
    );
  });

  test('a restart brings back the sites in order with their keys and the active site, and nothing else', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2024-06-15T12:00:00Z'));
    const vault = memoryKeyVault();
    const first = createDashboardStore({ vault });
    [1, 2, 3].forEach((n) => first.getState().addSite(site(n)));
    first.getState().setActiveSite('id-2');
    first.getState().setStats(stats);
    first.getState().setError('HTTP 500');
    first.getState().setLoading(true);
    first.getState().setDateRange('2023-01-01', '2023-01-31');
    await first.whenKeysSaved();

    vi.setSystemTime(new Date('2024-07-01T12:00:00Z'));
    const second = createDashboardStore({ vault });
    // Restoring the record is synchronous; the keys follow.
    expect(second.getState().sites.map((s) => [s.id, s.apiKey])).toEqual([
      ['id-1', ''],
      ['id-2', ''],
      ['id-3', ''],
    ]);
    await second.restoreKeys();
    // Only the active site's key is asked for at start; the others when needed.
    expect(second.getState()).toMatchObject({
      sites: [{ ...site(1), apiKey: '' }, site(2), { ...site(3), apiKey: '' }],
      keyStates: { 'id-1': 'waiting', 'id-3': 'waiting' },
      activeSiteId: 'id-2',
      stats: null,
      error: null,
      isLoading: false,
      dateRange: defaultDateRange(),
    });
    expect(second.getState().dateRange.end).toBe('2024-07-01');
  });

  test.each<[string, unknown, string[], string | null]>([
    ['a record without version', { state: { sites: [storedSite(1)], activeSiteId: 'id-1' } }, ['id-1'], 'id-1'],
    ['a version that is not a number', { state: { sites: [storedSite(1)], activeSiteId: 'id-1' }, version: '1' }, ['id-1'], 'id-1'],
    ['text that is not JSON', '{"state":{"sites":[', [], null],
    ['JSON that is not an object', '42', [], null],
    ['a record without state', { version: 0 }, [], null],
    ['a state that is not an object', { state: 'sites', version: 0 }, [], null],
    ['sites that are not a list', { state: { sites: { id: 'id-1' }, activeSiteId: null }, version: 0 }, [], null],
    [
      'unusable sites among good ones',
      {
        state: {
          sites: [storedSite(1), null, 'id-2', { ...storedSite(3), id: 3 }, { name: 'Sans id', url: 'https://x.fr' }, storedSite(4, { name: null }), storedSite(1, { name: 'Doublon' }), storedSite(5)],
          activeSiteId: 'id-5',
        },
        version: 0,
      },
      ['id-1', 'id-5'],
      'id-5',
    ],
    ['an active id naming no site', { state: { sites: [storedSite(1)], activeSiteId: 'id-9' }, version: 0 }, ['id-1'], null],
    ['an active id that is not text', { state: { sites: [storedSite(1)], activeSiteId: 1 }, version: 0 }, ['id-1'], null],
    ['a state without activeSiteId', { state: { sites: [storedSite(1)] }, version: 0 }, ['id-1'], null],
  ])('restoring %s keeps sites %j and active %j, silently and without writing', (_case, record, ids, active) => {
    const error = vi.spyOn(console, 'error');
    seed(record);
    const text = storedText();
    const store = createDashboardStore({ vault: memoryKeyVault() });
    expect(store.getState().sites.map((s) => s.id)).toEqual(ids);
    expect(store.getState().activeSiteId).toBe(active);
    expect(error).not.toHaveBeenCalled();
    expect(storedText()).toBe(text);
  });

  test('members other than the site list and active id are ignored on restore', () => {
    seed({ state: { sites: [], activeSiteId: null, stats, error: 'vieux', isLoading: true, addSite: 5 }, version: 0 });
    const store = createDashboardStore({ vault: memoryKeyVault() });
    expect(store.getState()).toMatchObject({ stats: null, error: null, isLoading: false });
    store.getState().addSite(site(1));
    expect(store.getState().sites).toHaveLength(1);
  });

  test('a record of another version restores nothing and is replaced at the next change', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    seed({ state: { sites: [storedSite(1)], activeSiteId: 'id-1' }, version: 1 });
    const store = createDashboardStore({ vault: memoryKeyVault() });
    expect(store.getState().sites).toEqual([]);
    expect(error).toHaveBeenCalledWith(expect.stringContaining('migrated'));

    store.getState().addSite(site(2));
    expect(JSON.parse(storedText()!)).toEqual({ state: { sites: [storedSite(2)], activeSiteId: 'id-2' }, version: 0 });
  });

  test.each([
    ['throws', () => vi.stubGlobal('localStorage', undefined)],
    [
      'denies access',
      () =>
        vi.spyOn(globalThis, 'localStorage', 'get').mockImplementation(() => {
          throw new DOMException('refusé', 'SecurityError');
        }),
    ],
  ])('when local storage is missing or %s the store runs in memory and warns at each change', (_case, breakStorage) => {
    seed({ state: { sites: [storedSite(1)], activeSiteId: 'id-1' }, version: 0 });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    breakStorage();
    const store = createDashboardStore({ vault: memoryKeyVault() });
    expect(store.getState().sites).toEqual([]);
    store.getState().addSite(site(2));
    store.getState().setLoading(true);
    expect(store.getState().sites).toEqual([site(2)]);
    expect(warn).toHaveBeenCalledTimes(2);
    expect(warn).toHaveBeenCalledWith(expect.stringMatching(/crawlwatch-dashboard-storage.*unavailable/));
  });

  test('a write the storage refuses keeps the change in memory and the old record', () => {
    seed({ state: { sites: [storedSite(1)], activeSiteId: 'id-1' }, version: 0 });
    const before = storedText();
    interceptWrites(() => {
      throw new DOMException('plein', 'QuotaExceededError');
    });
    const store = createDashboardStore({ vault: memoryKeyVault() });
    expect(() => store.getState().addSite(site(2))).not.toThrow();
    expect(store.getState().sites).toHaveLength(2);
    expect(storedText()).toBe(before);
    // The user is told at once, with the reason.
    expect(store.getState().saveError).toBe(
      'La modification n’est pas enregistrée (le stockage de l’application est plein)\u202F: elle sera perdue à la fermeture de l’application.',
    );
  });
});

describe('API keys', () => {
  test('are written when a site is added or its key changes, and deleted with the site', async () => {
    const { vault, set, delete: remove } = spiedVault();
    const store = createDashboardStore({ vault });
    store.getState().addSite(site(1));
    store.getState().updateSite('id-1', { name: 'Renommé' });
    store.getState().updateSite('id-1', { apiKey: 'nouvelle' });
    store.getState().updateSite('id-9', { apiKey: 'orpheline' });
    await store.whenKeysSaved();
    expect(set.mock.calls).toEqual([
      ['id-1', 'cle-1'],
      ['id-1', 'nouvelle'],
    ]);
    expect(await vault.get('id-1')).toBe('nouvelle');

    store.getState().removeSite('id-9');
    store.getState().removeSite('id-1');
    await store.whenKeysSaved();
    expect(remove.mock.calls).toEqual([['id-1']]);
    expect(await vault.get('id-1')).toBeNull();
  });

  test('restoring asks only for the active site’s key, and for another one when it becomes active', async () => {
    seed({ state: { sites: [storedSite(1), storedSite(2)], activeSiteId: 'id-1' }, version: 0 });
    const { vault, get, set, delete: remove } = spiedVault({ 'id-1': 'cle-1', 'id-2': 'cle-2' });
    const store = createDashboardStore({ vault });
    expect(store.getState().keyStates).toEqual({ 'id-1': 'waiting', 'id-2': 'waiting' });
    await store.restoreKeys();
    expect(get.mock.calls).toEqual([['id-1']]);
    expect(store.getState().sites.map((s) => s.apiKey)).toEqual(['cle-1', '']);
    expect(store.getState().keyStates).toEqual({ 'id-2': 'waiting' });

    // A site added meanwhile has its own key and is never asked for.
    store.getState().addSite(site(3));
    store.getState().setActiveSite('id-2');
    await vi.waitFor(() => expect(store.getState().keyStates).toEqual({}));
    store.getState().setActiveSite('id-3');
    await store.whenKeysSaved();
    expect(get.mock.calls).toEqual([['id-1'], ['id-2']]);
    expect(store.getState().sites.map((s) => s.apiKey)).toEqual(['cle-1', 'cle-2', 'cle-3']);
    expect(set.mock.calls).toEqual([['id-3', 'cle-3']]);
    expect(remove).not.toHaveBeenCalled();
  });

  test('a keychain that does not answer in time leaves the site waiting, says so, and a late key is still taken', async () => {
    vi.useFakeTimers();
    seed({ state: { sites: [storedSite(1)], activeSiteId: 'id-1' }, version: 0 });
    let answer: (key: string) => void = () => undefined;
    const vault = memoryKeyVault();
    const get = vi.spyOn(vault, 'get').mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    const store = createDashboardStore({ vault, keyTimeLimitMs: 2000 });
    const restoring = store.restoreKeys();
    await vi.advanceTimersByTimeAsync(1999);
    expect(store.getState().keyStates).toEqual({ 'id-1': 'waiting' });
    await vi.advanceTimersByTimeAsync(1);
    await restoring;
    expect(store.getState()).toMatchObject({
      keyStates: { 'id-1': 'unavailable' },
      keychainProblem: 'le trousseau ne répond pas (délai de 2 s dépassé)',
      credentialError: null,
    });
    // Retrying while the first call still runs does not pile up another one.
    store.getState().retryKeys();
    expect(store.getState().keyStates).toEqual({ 'id-1': 'waiting' });
    expect(get).toHaveBeenCalledOnce();
    answer('cle-1');
    await vi.advanceTimersByTimeAsync(0);
    expect(store.getState()).toMatchObject({ keyStates: {}, keychainProblem: null });
    expect(store.getState().sites[0].apiKey).toBe('cle-1');
  });

  test('a site the keychain holds no key for is marked missing; removing or re-keying a site clears its state', async () => {
    seed({ state: { sites: [storedSite(1), storedSite(2)], activeSiteId: 'id-1' }, version: 0 });
    const store = createDashboardStore({ vault: memoryKeyVault() });
    await store.restoreKeys();
    expect(store.getState().keyStates).toEqual({ 'id-1': 'missing', 'id-2': 'waiting' });
    store.getState().updateSite('id-1', { apiKey: 'nouvelle' });
    store.getState().removeSite('id-2');
    expect(store.getState().keyStates).toEqual({});
  });

  test('a key left in an older record is used at once and leaves the record only once the vault confirmed it', async () => {
    seed({ state: { sites: [storedSite(1, { apiKey: 'ancienne-1' }), storedSite(2, { apiKey: 'ancienne-2' })], activeSiteId: 'id-1' }, version: 0 });
    const vault = memoryKeyVault();
    const confirm = new Map<string, () => void>();
    const set = vault.set.bind(vault);
    vi.spyOn(vault, 'set').mockImplementation((id, key) => new Promise((resolve) => confirm.set(id, () => void set(id, key).then(resolve))));
    const store = createDashboardStore({ vault });
    await store.restoreKeys();
    expect(store.getState().sites.map((s) => s.apiKey)).toEqual(['ancienne-1', 'ancienne-2']);
    expect(store.getState().keyStates).toEqual({});
    // Both writes are out at once; until the vault answers, a closed window loses neither key.
    await vi.waitFor(() => expect([...confirm.keys()]).toEqual(['id-1', 'id-2']));
    store.getState().setActiveSite('id-2');
    expect(storedText()).toContain('ancienne-1');
    expect(storedText()).toContain('ancienne-2');
    confirm.get('id-2')?.();
    await vi.waitFor(() => expect(storedText()).not.toContain('ancienne-2'));
    expect(storedText()).toContain('ancienne-1');
    confirm.get('id-1')?.();
    await store.whenKeysSaved();
    await vi.waitFor(() => expect(storedText()).not.toContain('ancienne'));
    expect(await vault.get('id-1')).toBe('ancienne-1');
  });

  test('every site a view asks for gets its key back, a few reads at a time, however many sites', async () => {
    const count = 150;
    const keys = Object.fromEntries(Array.from({ length: count }, (_, i) => [`id-${i + 1}`, `cle-${i + 1}`]));
    seed({ state: { sites: Array.from({ length: count }, (_, i) => storedSite(i + 1)), activeSiteId: null }, version: 0 });
    const vault = memoryKeyVault(keys);
    let reading = 0;
    let most = 0;
    const get = vault.get.bind(vault);
    vi.spyOn(vault, 'get').mockImplementation(async (id) => {
      most = Math.max(most, ++reading);
      await new Promise((resolve) => setTimeout(resolve, 1));
      reading -= 1;
      return get(id);
    });
    const store = createDashboardStore({ vault });
    store.getState().sites.forEach((s) => store.getState().requestKey(s.id));
    await vi.waitFor(() => expect(store.getState().keyStates).toEqual({}), { timeout: 5000 });
    expect(store.getState().sites.every((s) => s.apiKey === keys[s.id])).toBe(true);
    expect(most).toBe(KEY_READS_AT_ONCE);
  });

  test('a read the shell turned away because its line was full is asked again', async () => {
    seed({ state: { sites: [storedSite(1)], activeSiteId: 'id-1' }, version: 0 });
    const vault = memoryKeyVault({ 'id-1': 'cle-1' });
    const get = vault.get.bind(vault);
    vi.spyOn(vault, 'get')
      .mockRejectedValueOnce(new HostError('trop de demandes au trousseau en attente ; réessayez'))
      .mockImplementation(get);
    const store = createDashboardStore({ vault });
    await store.restoreKeys();
    expect(store.getState().sites[0].apiKey).toBe('cle-1');
    expect(store.getState().keyStates).toEqual({});
  });

  describe('when the keychain fails', () => {
    test('an added key stays in memory, out of the record, and the user is told', async () => {
      const store = createDashboardStore({ vault: failingVault() });
      store.getState().addSite(site(1));
      await store.whenKeysSaved();
      const { sites, credentialError } = store.getState();
      expect(sites[0].apiKey).toBe('cle-1');
      expect(credentialError).toBe(
        'Le trousseau du système est indisponible (trousseau verrouillé (id-1, •••))\u202F: ' +
          'la clé API du site « Site 1 » est gardée en mémoire pour cette session seulement.',
      );
      // The host's reason echoed the key; the message masks it.
      expect(credentialError).not.toContain('cle-1');
      expect(storedText()).not.toContain('cle-1');
      expect(storedText()).not.toContain('trousseau');
    });

    test('a key that cannot be read leaves the site unavailable with the reason, never with an empty key in use', async () => {
      seed({ state: { sites: [storedSite(1)], activeSiteId: 'id-1' }, version: 0 });
      const store = createDashboardStore({ vault: failingVault() });
      await expect(store.restoreKeys()).resolves.toBeUndefined();
      expect(store.getState()).toMatchObject({
        keyStates: { 'id-1': 'unavailable' },
        keychainProblem: 'trousseau verrouillé (id-1)',
      });
      expect(store.getState().sites[0]).toEqual({ ...site(1), apiKey: '' });
    });

    test('a key the vault refuses is said on the site, stays in memory (and in an older record), and "Réessayer" writes it', async () => {
      seed({ state: { sites: [storedSite(1, { apiKey: 'ancienne' })], activeSiteId: 'id-1' }, version: 0 });
      const vault = failingVault();
      const store = createDashboardStore({ vault });
      await store.restoreKeys();
      await store.whenKeysSaved();
      expect(store.getState().sites[0].apiKey).toBe('ancienne');
      expect(store.getState().unsavedKeys).toEqual({ 'id-1': 'trousseau verrouillé (id-1, •••)' });
      expect(store.getState().credentialError).toContain('gardée en mémoire');
      expect(store.getState().credentialError).not.toContain('ancienne');
      expect(storedText()).toContain('ancienne');

      const working = memoryKeyVault();
      vault.set = working.set;
      store.getState().retryKeyWrite('id-1');
      await store.whenKeysSaved();
      expect(store.getState().unsavedKeys).toEqual({});
      expect(await working.get('id-1')).toBe('ancienne');
      await vi.waitFor(() => expect(storedText()).not.toContain('ancienne'));
    });

    test('removing a site still removes it and reports the entry left behind', async () => {
      const store = createDashboardStore({ vault: failingVault() });
      store.getState().addSite(site(1));
      store.getState().removeSite('id-1');
      await store.whenKeysSaved();
      expect(store.getState().sites).toEqual([]);
      expect(store.getState().credentialError).toContain('n’a pas pu en être effacée');
    });
  });
});
