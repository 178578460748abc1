import { createStore, type Mutate, type StoreApi } from 'zustand/vanilla';
import { persist } from 'zustand/middleware';
import type { DatabaseInfo, MonitorStats, PeriodComparison } from '../api/records';
import type { Failure } from '../api/failure';
import { defaultDateRange, type DateRange } from './dateRange';
import { defaultKeyVault, type KeyVault } from './keyVault';
import { keyNotDeletedMessage, keyNotSavedMessage } from './credentialMessages';
import { createDurableRecord } from './durableRecord';
import { createKeyLoader, KEY_TIME_LIMIT_MS, keychainReason, type KeyState } from './keyLoader';
import { readPersistedState, STORAGE_KEY, toPersistedState, type PersistedState, type RestoredState } from './persistedRecord';
import { defaultRecordCopy, type RecordCopy } from './recordCopy';
import type { Site } from './site';
import { afterLoad, type SiteHealth } from './siteHealth';
import { steadyRecord } from './sameRecord';
import { readAutoRefresh, writeAutoRefresh, type AutoRefreshChoice } from './autoRefreshSetting';
import { NO_ALERTS, withAlerts, type Alert, type AlertKind, type AlertSettings } from './alerts';

export type FailureDetails = Omit<Failure, 'message'>;

export interface DashboardState {
  sites: Site[];
  activeSiteId: string | null;
  stats: MonitorStats | null;
  /** The same site's statistics for the period of the same length just before `dateRange`; never persisted. */
  previousStats: MonitorStats | null;
  comparison: PeriodComparison | null;
  databaseInfo: DatabaseInfo | null;
  months: unknown[];
  isLoading: boolean;
  error: string | null;
  /** What the user can act on beside `error`: the status or network failure and when it was tried. */
  errorDetails: FailureDetails | null;
  dateRange: DateRange;
  /** Why the keychain could not keep or give a key; shown by the settings view. Never persisted. */
  credentialError: string | null;
  /**
   * Sites whose key the keychain refused to keep, with its reason, by id. The
   * key stays in memory for the session; `retryKeyWrite` tries again. Never persisted.
   */
  unsavedKeys: Record<string, string>;
  /**
   * How many loads have shown their figures, the same as before or not; what
   * follows each load of them (the referrals) follows this. Never persisted.
   */
  figuresShown: number;
  /** The site that `stats` and `databaseInfo` were loaded for (their range is `dateRange`); never persisted. */
  figuresSiteId: string | null;
  /** The site that `comparison` was asked of; never persisted. */
  comparisonSiteId: string | null;
  /**
   * Restored sites whose key is not in memory yet, by id (see `KeyState`). No
   * request is sent for a site listed here. Never persisted.
   */
  keyStates: Record<string, KeyState>;
  /** Why the keychain gave no key to the sites in the `unavailable` state. */
  keychainProblem: string | null;
  /** What the user should know about the stored site list since the start (restored, not writable). */
  storageNotices: string[];
  /** Why the latest change is not saved; null while saving works. */
  saveError: string | null;
  /** Each site's latest load since the start, by id. Never persisted. */
  siteHealth: Record<string, SiteHealth>;
  /** The automatic refresh's interval; kept under its own storage key, outside the record. */
  autoRefresh: AutoRefreshChoice;
  /** The kinds of alert turned on; persisted. */
  alertSettings: AlertSettings;
  /** The alerts raised, newest first, at most MAX_ALERTS; persisted. */
  alerts: Alert[];
  /** When the sites were last checked for alerts; never persisted. */
  alertsCheckedAt: number | null;

  addSite(site: Site): void;
  removeSite(id: string): void;
  /** Shallow merge into every site with this id; the id itself never changes. */
  updateSite(id: string, changes: Partial<Omit<Site, 'id'>>): void;
  setActiveSite(id: string | null): void;
  setStats(stats: MonitorStats | null): void;
  /** A load's figures are shown (see `figuresShown`). */
  noteFiguresShown(): void;
  setPreviousStats(stats: MonitorStats | null): void;
  setComparison(comparison: PeriodComparison | null): void;
  setDatabaseInfo(info: DatabaseInfo | null): void;
  setMonths(months: unknown[]): void;
  setLoading(isLoading: boolean): void;
  /** Sets the message, with its details when they are known; null clears both. */
  setError(error: string | null, details?: FailureDetails): void;
  setDateRange(start: string, end: string): void;
  setCredentialError(message: string | null): void;
  setFiguresSiteId(id: string | null): void;
  setComparisonSiteId(id: string | null): void;
  /** Notes how a load of a site's figures ended. */
  noteSiteLoad(id: string, succeeded: boolean): void;
  /** Asks the keychain again for the active site's key and any other that failed. */
  retryKeys(): void;
  /** Asks the keychain for a site's key when it is not in memory yet (a view that reads several sites). */
  requestKey(id: string): void;
  /** Hands a key the keychain refused to keep to it again. */
  retryKeyWrite(id: string): void;
  dismissStorageNotices(): void;
  setAutoRefresh(choice: AutoRefreshChoice): void;
  setAlertKind(kind: AlertKind, on: boolean): void;
  /** Lists new alerts first; one already listed (the same occurrence) is left out. */
  raiseAlerts(alerts: readonly Alert[]): void;
  /** The site answered: its failure is over, and a new one will be alerted again. */
  endOngoingAlerts(siteId: string): void;
  markAlertsRead(): void;
  clearAlerts(): void;
  setAlertsCheckedAt(at: number): void;
}

export type DashboardStore = Mutate<StoreApi<DashboardState>, [['zustand/persist', PersistedState]]> & {
  /**
   * Asks the keychain for the active site's key; the other sites' keys are
   * asked when they become active. Settles when the key is back, the keychain
   * failed or the time limit passed; never rejects.
   */
  restoreKeys(): Promise<void>;
  /**
   * What follows the first drawing: the active site's key, the check of the
   * stored record against our copy, and following changes of the record made
   * elsewhere. Never rejects.
   */
  start(): Promise<void>;
  /** Settles once the copy writes started so far have ended. */
  whenCopied(): Promise<void>;
  /** Settles once every vault write queued so far has finished. */
  whenKeysSaved(): Promise<void>;
};

export interface DashboardStoreOptions {
  vault?: KeyVault;
  /** Our copy of the record; null for none. Defaults to the shell's, when there is a shell. */
  recordCopy?: RecordCopy | null;
  keyTimeLimitMs?: number;
}

function withoutKeyState(keyStates: Record<string, KeyState>, id: string): Record<string, KeyState> {
  if (keyStates[id] === undefined) return keyStates;
  const rest = { ...keyStates };
  delete rest[id];
  return rest;
}

/** Whether the changes make the site another address or another key: what was loaded under the old ones is not its figures any more. */
function connectionChanged(site: Site, changes: Partial<Site>): boolean {
  return (
    (typeof changes.url === 'string' && changes.url !== site.url) ||
    (typeof changes.apiKey === 'string' && changes.apiKey !== site.apiKey)
  );
}

/** The state with everything loaded for this site dropped: its figures, its comparison and its latest load. */
function withoutFiguresOf(s: DashboardState, id: string): Partial<DashboardState> {
  const { [id]: _dropped, ...siteHealth } = s.siteHealth;
  return {
    siteHealth,
    ...(s.figuresSiteId === id ? { stats: null, previousStats: null, databaseInfo: null, figuresSiteId: null } : {}),
    ...(s.comparisonSiteId === id ? { comparison: null, comparisonSiteId: null } : {}),
  };
}

export function createDashboardStore(options: DashboardStoreOptions = {}): DashboardStore {
  const vault = options.vault ?? defaultKeyVault();
  const copy = options.recordCopy === undefined ? defaultRecordCopy() : options.recordCopy;
  // Sites whose key an older build left in the record, to move into the vault,
  // and those whose key stays in the record until the vault has confirmed it.
  let legacyKeys: Site[] = [];
  const keptInRecord = new Set<string>();
  const durable = createDurableRecord(copy, {
    saveProblem(saveError) {
      if (store.getState().saveError !== saveError) base.setState({ saveError });
    },
  });
  // A site's vault writes run one after another so a delete can never
  // overtake the set before it; different sites' writes all go out at once
  // (the shell lines them up), so none is left in the page when it closes.
  const siteWrites = new Map<string, Promise<void>>();
  const allWrites = new Set<Promise<void>>();

  function queueKeyWrite(id: string, write: () => Promise<void>): Promise<void> {
    const done = (siteWrites.get(id) ?? Promise.resolve()).then(write);
    const settled = done.catch(() => undefined);
    siteWrites.set(id, settled);
    allWrites.add(settled);
    void settled.then(() => {
      allWrites.delete(settled);
      if (siteWrites.get(id) === settled) siteWrites.delete(id);
    });
    return done;
  }

  function reportCredentialError(message: string): void {
    store.getState().setCredentialError(message);
  }

  function noteUnsaved(id: string, reason: string | null): void {
    base.setState((s) => {
      if (reason === null ? s.unsavedKeys[id] === undefined : s.unsavedKeys[id] === reason) return s;
      const { [id]: _gone, ...rest } = s.unsavedKeys;
      return { unsavedKeys: reason === null ? rest : { ...rest, [id]: reason } };
    });
  }

  function saveKey(site: Site): Promise<void> {
    return queueKeyWrite(site.id, () => vault.set(site.id, site.apiKey)).then(
      () => noteUnsaved(site.id, null),
      (error: unknown) => {
        // Said at once, on the site itself; the key stays in memory.
        const reason = keychainReason(error);
        noteUnsaved(site.id, site.apiKey === '' ? reason : reason.split(site.apiKey).join('•••'));
        reportCredentialError(keyNotSavedMessage(site.name, error, site.apiKey));
        throw error;
      },
    );
  }

  function forgetKey(site: Site): void {
    noteUnsaved(site.id, null);
    queueKeyWrite(site.id, () => vault.delete(site.id)).catch((error: unknown) =>
      reportCredentialError(keyNotDeletedMessage(site.name, error)),
    );
  }

  const base = createStore<DashboardState>()(
    persist<DashboardState, [], [], PersistedState>(
      (set, get) => ({
        sites: [],
        activeSiteId: null,
        stats: null,
        previousStats: null,
        comparison: null,
        databaseInfo: null,
        months: [],
        isLoading: false,
        error: null,
        errorDetails: null,
        dateRange: defaultDateRange(),
        credentialError: null,
        unsavedKeys: {},
        figuresShown: 0,
        figuresSiteId: null,
        comparisonSiteId: null,
        keyStates: {},
        keychainProblem: null,
        storageNotices: [],
        saveError: null,
        siteHealth: {},
        autoRefresh: readAutoRefresh(),
        alertSettings: NO_ALERTS,
        alerts: [],
        alertsCheckedAt: null,

        addSite(site) {
          set((s) => ({ sites: [...s.sites, site], activeSiteId: s.activeSiteId ?? site.id }));
          void saveKey(site).catch(() => undefined);
        },
        removeSite(id) {
          const removed = get().sites.find((site) => site.id === id);
          set((s) => ({
            sites: s.sites.filter((site) => site.id !== id),
            activeSiteId: s.activeSiteId === id ? null : s.activeSiteId,
            keyStates: withoutKeyState(s.keyStates, id),
          }));
          keptInRecord.delete(id);
          if (removed) forgetKey(removed);
        },
        updateSite(id, changes) {
          const { id: _ignored, ...members } = changes as Partial<Site>;
          const before = get().sites.find((site) => site.id === id);
          // A key typed now replaces the one an older record held: that one is not kept.
          if (typeof members.apiKey === 'string') keptInRecord.delete(id);
          set((s) => ({
            sites: s.sites.map((site) => (site.id === id ? { ...site, ...members } : site)),
            // A key given here replaces whatever the keychain was asked for.
            keyStates: typeof members.apiKey === 'string' ? withoutKeyState(s.keyStates, id) : s.keyStates,
            ...(before && connectionChanged(before, members) ? withoutFiguresOf(s, id) : {}),
          }));
          if (typeof members.apiKey === 'string') {
            const updated = get().sites.find((site) => site.id === id);
            if (updated) void saveKey(updated).catch(() => undefined);
          }
        },
        setActiveSite: (activeSiteId) => set({ activeSiteId }),
        // A refresh that brings the same figures keeps those drawn: nothing that reads them draws again.
        setStats: (stats) => set((s) => ({ stats: steadyRecord(s.stats, stats) })),
        setPreviousStats: (previousStats) => set((s) => ({ previousStats: steadyRecord(s.previousStats, previousStats) })),
        noteFiguresShown: () => set((s) => ({ figuresShown: s.figuresShown + 1 })),
        noteSiteLoad: (id, succeeded) =>
          set((s) => ({ siteHealth: { ...s.siteHealth, [id]: afterLoad(s.siteHealth[id], succeeded, Date.now()) } })),
        setComparison: (comparison) => set({ comparison }),
        setDatabaseInfo: (databaseInfo) => set((s) => ({ databaseInfo: steadyRecord(s.databaseInfo, databaseInfo) })),
        setMonths: (months) => set({ months }),
        setLoading: (isLoading) => set({ isLoading }),
        setError: (error, details) => set({ error, errorDetails: error === null ? null : (details ?? null) }),
        setDateRange: (start, end) =>
          set((s) => (s.dateRange.start === start && s.dateRange.end === end ? {} : { dateRange: { start, end } })),
        setCredentialError: (credentialError) => set({ credentialError }),
        setFiguresSiteId: (figuresSiteId) => set({ figuresSiteId }),
        setComparisonSiteId: (comparisonSiteId) => set({ comparisonSiteId }),
        retryKeys() {
          const { keyStates, activeSiteId } = get();
          const failed = Object.keys(keyStates).filter((id) => keyStates[id] === 'unavailable');
          const ids = activeSiteId !== null ? [activeSiteId, ...failed.filter((id) => id !== activeSiteId)] : failed;
          ids.forEach((id) => void keys.ensure(id));
        },
        requestKey(id) {
          if (get().keyStates[id] !== undefined) void keys.ensure(id);
        },
        retryKeyWrite(id) {
          const site = get().sites.find((s) => s.id === id);
          if (site && site.apiKey !== '' && get().unsavedKeys[id] !== undefined) void moveKey(site);
        },
        dismissStorageNotices: () => set({ storageNotices: [] }),
        setAutoRefresh(autoRefresh) {
          writeAutoRefresh(autoRefresh);
          set({ autoRefresh });
        },
        setAlertKind: (kind, on) => set((s) => ({ alertSettings: { ...s.alertSettings, [kind]: on } })),
        raiseAlerts(raised) {
          if (raised.length > 0) set((s) => ({ alerts: withAlerts(s.alerts, raised) }));
        },
        endOngoingAlerts(siteId) {
          if (!get().alerts.some((alert) => alert.ongoing && alert.siteId === siteId)) return;
          set((s) => ({ alerts: s.alerts.map((alert) => (alert.ongoing && alert.siteId === siteId ? { ...alert, ongoing: false } : alert)) }));
        },
        markAlertsRead() {
          if (get().alerts.some((alert) => !alert.read)) set((s) => ({ alerts: s.alerts.map((alert) => (alert.read ? alert : { ...alert, read: true })) }));
        },
        clearAlerts: () => set({ alerts: [] }),
        setAlertsCheckedAt: (alertsCheckedAt) => set({ alertsCheckedAt }),
      }),
      {
        name: STORAGE_KEY,
        version: 0,
        storage: durable.storage,
        partialize: (state) => toPersistedState(state, keptInRecord),
        merge(stored, current) {
          const restored = readPersistedState(stored, { sites: current.sites, activeSiteId: current.activeSiteId });
          return {
            ...current,
            ...withKnownKeys(restored, current),
            ...(restored.alerts ? { alerts: restored.alerts } : {}),
            ...(restored.alertSettings ? { alertSettings: restored.alertSettings } : {}),
          };
        },
      },
    ),
  );

  // Restored sites take the key already in memory for their id (a change of
  // the record made elsewhere brings back sites this page knows); the others
  // wait for the keychain, unless an older record carried their key.
  function withKnownKeys(restored: RestoredState, current: DashboardState): RestoredState & { keyStates: Record<string, KeyState> } {
    const known = new Map(current.sites.map((site) => [site.id, site]));
    const keyStates: Record<string, KeyState> = {};
    const sites = restored.sites.map((site) => {
      const mine = known.get(site.id);
      if (mine) {
        const state = current.keyStates[site.id];
        if (state !== undefined) keyStates[site.id] = state;
        return { ...site, apiKey: mine.apiKey };
      }
      if (site.apiKey !== '') {
        legacyKeys.push(site);
        keptInRecord.add(site.id);
        return site;
      }
      keyStates[site.id] = 'waiting';
      return site;
    });
    return { sites, activeSiteId: restored.activeSiteId, keyStates };
  }

  // A key left in the record by an older build moves into the keychain; the
  // record is written again without it once the keychain has confirmed it.
  function moveKey(site: Site): Promise<void> {
    return saveKey(site).then(
      () => {
        if (!keptInRecord.delete(site.id)) return;
        // The record is rebuilt, without the key.
        base.setState({});
      },
      () => undefined,
    );
  }

  function moveLegacyKeys(): void {
    const pending = legacyKeys;
    legacyKeys = [];
    for (const site of pending) void moveKey(site);
  }

  const keys = createKeyLoader(
    vault,
    {
      keyState: (id) => base.getState().keyStates[id],
      keyArrived(id, key) {
        if (base.getState().keyStates[id] === undefined) return;
        base.setState((s) => {
          const keyStates = key === null ? { ...s.keyStates, [id]: 'missing' as const } : withoutKeyState(s.keyStates, id);
          return {
            keyStates,
            sites: key === null ? s.sites : s.sites.map((site) => (site.id === id ? { ...site, apiKey: key } : site)),
            keychainProblem: Object.values(keyStates).includes('unavailable') ? s.keychainProblem : null,
          };
        });
      },
      keyFailed(id, reason) {
        if (base.getState().keyStates[id] === undefined) return;
        base.setState((s) => ({ keyStates: { ...s.keyStates, [id]: 'unavailable' }, keychainProblem: reason }));
      },
      keyAskedAgain(id) {
        base.setState((s) => ({ keyStates: { ...s.keyStates, [id]: 'waiting' } }));
      },
    },
    options.keyTimeLimitMs ?? KEY_TIME_LIMIT_MS,
  );

  function restoreKeys(): Promise<void> {
    const { activeSiteId } = base.getState();
    return activeSiteId === null ? Promise.resolve() : keys.ensure(activeSiteId);
  }

  // The site that becomes active is the one whose key is needed next.
  base.subscribe((state, previous) => {
    if (state.activeSiteId !== null && state.activeSiteId !== previous.activeSiteId) void keys.ensure(state.activeSiteId);
  });
  moveLegacyKeys();

  function restoreFromCopy(restored: RestoredState): void {
    base.setState((s) => {
      const fromCopy = new Set(restored.sites.map((site) => site.id));
      const keyStates = { ...s.keyStates };
      for (const site of restored.sites) if (site.apiKey === '') keyStates[site.id] = 'waiting';
      return {
        // Sites added while the copy was read stay, after the copy's.
        sites: [...restored.sites, ...s.sites.filter((site) => !fromCopy.has(site.id))],
        activeSiteId: s.activeSiteId ?? restored.activeSiteId,
        keyStates,
      };
    });
  }

  let started: Promise<void> | null = null;
  function start(): Promise<void> {
    started ??= (async () => {
      globalThis.addEventListener?.('storage', (event: StorageEvent) => {
        if (event.key !== STORAGE_KEY) return;
        void base.persist.rehydrate().then(() => {
          moveLegacyKeys();
          void restoreKeys();
        });
      });
      const activeKey = restoreKeys();
      const notices = await durable.check(restoreFromCopy);
      if (notices.length > 0) base.setState((s) => ({ storageNotices: [...s.storageNotices, ...notices] }));
      // A site that became active through the copy is asked for by the subscription above.
      await activeKey;
    })();
    return started;
  }

  const store: DashboardStore = Object.assign(base, {
    restoreKeys,
    start,
    whenKeysSaved: async () => {
      while (allWrites.size > 0) await Promise.all([...allWrites]);
    },
    whenCopied: () => durable.whenCopied(),
  });
  return store;
}
