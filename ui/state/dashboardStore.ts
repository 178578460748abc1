import { createStore, type Mutate, type StoreApi } from 'zustand/vanilla';
import { createJSONStorage, persist, type PersistStorage } from 'zustand/middleware';
import type { DatabaseInfo, MonitorStats, PeriodComparison } from '../api/records';
import { defaultDateRange, type DateRange } from './dateRange';
import { defaultKeyVault, type KeyVault } from './keyVault';
import { keyNotDeletedMessage, keyNotReadMessage, keyNotSavedMessage } from './credentialMessages';
import { readPersistedState, STORAGE_KEY, toPersistedState, type PersistedState } from './persistedRecord';
import type { Site } from './site';

export interface DashboardState {
  sites: Site[];
  activeSiteId: string | null;
  stats: MonitorStats | null;
  comparison: PeriodComparison | null;
  databaseInfo: DatabaseInfo | null;
  months: unknown[];
  isLoading: boolean;
  error: string | null;
  dateRange: DateRange;
  /** Why the keychain could not keep or give a key; shown by the settings view. Never persisted. */
  credentialError: string | null;
  /** The site that `stats` and `databaseInfo` were loaded for (their range is `dateRange`); never persisted. */
  figuresSiteId: string | null;
  /** The site that `comparison` was asked of; never persisted. */
  comparisonSiteId: string | null;

  addSite(site: Site): void;
  removeSite(id: string): void;
  /** Shallow merge into every site with this id; the id itself never changes. */
  updateSite(id: string, changes: Partial<Omit<Site, 'id'>>): void;
  setActiveSite(id: string | null): void;
  setStats(stats: MonitorStats | null): void;
  setComparison(comparison: PeriodComparison | null): void;
  setDatabaseInfo(info: DatabaseInfo | null): void;
  setMonths(months: unknown[]): void;
  setLoading(isLoading: boolean): void;
  setError(error: string | null): void;
  setDateRange(start: string, end: string): void;
  setCredentialError(message: string | null): void;
  setFiguresSiteId(id: string | null): void;
  setComparisonSiteId(id: string | null): void;
}

export type DashboardStore = Mutate<StoreApi<DashboardState>, [['zustand/persist', PersistedState]]> & {
  /**
   * Fills in the restored sites' keys from the vault, in one state change.
   * Never rejects: a key that cannot be read stays empty and sets `credentialError`.
   */
  restoreKeys(): Promise<void>;
  /** Settles once every vault write queued so far has finished. */
  whenKeysSaved(): Promise<void>;
};

export interface DashboardStoreOptions {
  vault?: KeyVault;
}

/**
 * The record's storage: absent when local storage cannot be opened, in which
 * case the persist middleware keeps the store in memory and warns at each change.
 * A write the storage refuses (quota) is reported on the console and the
 * in-memory change stands, instead of the action throwing into a view.
 */
function recordStorage(): PersistStorage<PersistedState> | undefined {
  const json = createJSONStorage<PersistedState>(() => {
    if (!localStorage) throw new Error('local storage unavailable');
    return localStorage;
  });
  if (!json) return undefined;
  return {
    ...json,
    setItem(name, value) {
      try {
        json.setItem(name, value);
      } catch (error) {
        const reason = error instanceof Error ? error.message : String(error);
        console.warn(`Unable to write item '${name}': the storage refused it (${reason}); the change is kept in memory only.`);
      }
    },
  };
}

export function createDashboardStore(options: DashboardStoreOptions = {}): DashboardStore {
  const vault = options.vault ?? defaultKeyVault();
  // Sites as they came out of the record, awaiting their keys.
  let restoredSites: Site[] = [];
  // Vault writes run one after another so a delete can never overtake the set before it.
  let keyWrites: Promise<void> = Promise.resolve();

  function queueKeyWrite(write: () => Promise<void>): Promise<void> {
    const done = keyWrites.then(write);
    keyWrites = done.catch(() => undefined);
    return done;
  }

  function reportCredentialError(message: string): void {
    store.getState().setCredentialError(message);
  }

  function saveKey(site: Site): void {
    queueKeyWrite(() => vault.set(site.id, site.apiKey)).catch((error: unknown) =>
      reportCredentialError(keyNotSavedMessage(site.name, error, site.apiKey)),
    );
  }

  function forgetKey(site: Site): void {
    queueKeyWrite(() => vault.delete(site.id)).catch((error: unknown) =>
      reportCredentialError(keyNotDeletedMessage(site.name, error)),
    );
  }

  const base = createStore<DashboardState>()(
    persist<DashboardState, [], [], PersistedState>(
      (set, get) => ({
        sites: [],
        activeSiteId: null,
        stats: null,
        comparison: null,
        databaseInfo: null,
        months: [],
        isLoading: false,
        error: null,
        dateRange: defaultDateRange(),
        credentialError: null,
        figuresSiteId: null,
        comparisonSiteId: null,

        addSite(site) {
          set((s) => ({ sites: [...s.sites, site], activeSiteId: s.activeSiteId ?? site.id }));
          saveKey(site);
        },
        removeSite(id) {
          const removed = get().sites.find((site) => site.id === id);
          set((s) => ({
            sites: s.sites.filter((site) => site.id !== id),
            activeSiteId: s.activeSiteId === id ? null : s.activeSiteId,
          }));
          if (removed) forgetKey(removed);
        },
        updateSite(id, changes) {
          const { id: _ignored, ...members } = changes as Partial<Site>;
          set((s) => ({ sites: s.sites.map((site) => (site.id === id ? { ...site, ...members } : site)) }));
          if (typeof members.apiKey === 'string') {
            const updated = get().sites.find((site) => site.id === id);
            if (updated) saveKey(updated);
          }
        },
        setActiveSite: (activeSiteId) => set({ activeSiteId }),
        setStats: (stats) => set({ stats }),
        setComparison: (comparison) => set({ comparison }),
        setDatabaseInfo: (databaseInfo) => set({ databaseInfo }),
        setMonths: (months) => set({ months }),
        setLoading: (isLoading) => set({ isLoading }),
        setError: (error) => set({ error }),
        setDateRange: (start, end) => set({ dateRange: { start, end } }),
        setCredentialError: (credentialError) => set({ credentialError }),
        setFiguresSiteId: (figuresSiteId) => set({ figuresSiteId }),
        setComparisonSiteId: (comparisonSiteId) => set({ comparisonSiteId }),
      }),
      {
        name: STORAGE_KEY,
        version: 0,
        storage: recordStorage(),
        partialize: toPersistedState,
        merge(stored, current) {
          const restored = readPersistedState(stored, { sites: current.sites, activeSiteId: current.activeSiteId });
          restoredSites = restored.sites;
          return { ...current, ...restored };
        },
      },
    ),
  );

  async function restoreKeys(): Promise<void> {
    const pending = restoredSites;
    restoredSites = [];
    if (pending.length === 0) return;
    const failures: string[] = [];
    const keys = await Promise.all(
      pending.map(async (site): Promise<string> => {
        try {
          if (site.apiKey !== '') {
            // A key left in the record by an older build moves into the keychain;
            // the record write below drops it from local storage.
            await queueKeyWrite(() => vault.set(site.id, site.apiKey));
            return site.apiKey;
          }
          return (await vault.get(site.id)) ?? '';
        } catch (error) {
          failures.push(
            site.apiKey !== '' ? keyNotSavedMessage(site.name, error, site.apiKey) : keyNotReadMessage(site.name, error),
          );
          return site.apiKey;
        }
      }),
    );
    const keyOf = new Map(pending.map((site, i) => [site, keys[i]]));
    // Sites are matched by object identity: one added or updated meanwhile keeps its own key.
    base.setState((s) => ({
      sites: s.sites.map((site) => {
        const key = keyOf.get(site);
        return key === undefined || key === site.apiKey ? site : { ...site, apiKey: key };
      }),
      ...(failures.length > 0 ? { credentialError: failures[failures.length - 1] } : {}),
    }));
  }

  const store: DashboardStore = Object.assign(base, {
    restoreKeys,
    whenKeysSaved: () => keyWrites,
  });
  return store;
}
