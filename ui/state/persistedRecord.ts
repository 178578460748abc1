import { SITE_TYPE, type Site } from './site';
import { readAlerts, readAlertSettings, storedAlert, type Alert, type AlertSettings } from './alerts';

export const STORAGE_KEY = 'crawlwatch-dashboard-storage';

/** A site as written to local storage: everything but its API key. */
export interface StoredSite {
  id: string;
  name: string;
  url: string;
  type: string;
  enabled: boolean;
  /** Only a key an older build left here, until the keychain has confirmed it holds it. */
  apiKey?: string;
}

export interface PersistedState {
  sites: StoredSite[];
  activeSiteId: string | null;
  /** Only once a kind of alert was turned on, and only the kinds turned on. */
  alertSettings?: Partial<AlertSettings>;
  /** Only once an alert was raised. */
  alerts?: Alert[];
}

/** The alerts' part of the record: nothing while alerts were never used. */
function storedAlerts(state: { alerts?: readonly Alert[]; alertSettings?: AlertSettings }): Pick<PersistedState, 'alertSettings' | 'alerts'> {
  const on = Object.entries(state.alertSettings ?? {}).filter(([, value]) => value === true);
  return {
    ...(on.length > 0 ? { alertSettings: Object.fromEntries(on.map(([kind]) => [kind, true])) } : {}),
    ...(state.alerts && state.alerts.length > 0 ? { alerts: state.alerts.map(storedAlert) } : {}),
  };
}

/**
 * Builds the persisted part of the state. Objects are built member by member
 * so the JSON text keeps a fixed member order and never picks up a key,
 * except one an older build left in the record (`keptKeys`): that one leaves
 * the record only once the keychain has confirmed it holds it, so a window
 * closed meanwhile loses nothing.
 */
export function toPersistedState(
  state: { sites: Site[]; activeSiteId: string | null; alerts?: readonly Alert[]; alertSettings?: AlertSettings },
  keptKeys: ReadonlySet<string> = NO_KEYS,
): PersistedState {
  const sites = storedSites(state.sites);
  if (keptKeys.size === 0) return { sites, activeSiteId: state.activeSiteId, ...storedAlerts(state) };
  const keys = new Map(state.sites.map((site) => [site.id, site.apiKey]));
  return {
    sites: sites.map((site) => (keptKeys.has(site.id) && keys.get(site.id) ? { ...site, apiKey: keys.get(site.id) } : site)),
    activeSiteId: state.activeSiteId,
    ...storedAlerts(state),
  };
}

const NO_KEYS: ReadonlySet<string> = new Set();

// The record is rebuilt after every change of the store, most of which leave
// the site list alone; the same list then yields the same stored list, so the
// writer can tell cheaply that its text is unchanged (10,000 sites take tens of
// milliseconds to serialise).
const storedLists = new WeakMap<Site[], StoredSite[]>();

function storedSites(sites: Site[]): StoredSite[] {
  let stored = storedLists.get(sites);
  if (!stored) {
    stored = sites.map((site) => ({
      id: site.id,
      name: site.name,
      url: site.url,
      type: site.type,
      enabled: site.enabled,
    }));
    storedLists.set(sites, stored);
  }
  return stored;
}

export interface RestoredState {
  sites: Site[];
  activeSiteId: string | null;
  /** Present when the record holds the member (a record of a build without alerts has neither). */
  alerts?: Alert[];
  alertSettings?: AlertSettings;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * Reads one stored site. Only this program writes the record, so a site
 * without a text id, name or address is damage: it is dropped rather than
 * shown half-formed. A key left in the record by an older build is kept so
 * it can be moved into the keychain.
 */
function readSite(value: unknown): Site | null {
  if (!isObject(value)) return null;
  const { id, name, url, apiKey, type, enabled } = value;
  if (typeof id !== 'string' || typeof name !== 'string' || typeof url !== 'string') return null;
  return {
    id,
    name,
    url,
    apiKey: typeof apiKey === 'string' ? apiKey : '',
    type: typeof type === 'string' ? type : SITE_TYPE,
    enabled: typeof enabled === 'boolean' ? enabled : true,
  };
}

/**
 * Lays the stored `state` member over the initial values. Only `sites` and
 * `activeSiteId` are taken; anything else a record carries is ignored, so a
 * tampered record cannot replace fetched data or the store's actions.
 */
export function readPersistedState(stored: unknown, initial: RestoredState): RestoredState {
  if (!isObject(stored)) return initial;
  let sites = initial.sites;
  if ('sites' in stored) {
    sites = [];
    if (Array.isArray(stored.sites)) {
      const seen = new Set<string>();
      for (const entry of stored.sites) {
        const site = readSite(entry);
        // Ids must stay unique: the keychain holds one entry per id.
        if (site && !seen.has(site.id)) {
          seen.add(site.id);
          sites.push(site);
        }
      }
    }
  }
  let activeSiteId = initial.activeSiteId;
  if ('activeSiteId' in stored) {
    const id = stored.activeSiteId;
    activeSiteId = typeof id === 'string' && sites.some((site) => site.id === id) ? id : null;
  }
  return {
    sites,
    activeSiteId,
    ...('alerts' in stored ? { alerts: readAlerts(stored.alerts) } : {}),
    ...('alertSettings' in stored ? { alertSettings: readAlertSettings(stored.alertSettings) } : {}),
  };
}
