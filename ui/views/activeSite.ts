import type { MonitorStats } from '../api/records';
import type { DashboardState } from '../state/dashboardStore';
import type { Site } from '../state/site';

/** The site named by `activeSiteId`, or null when the id is empty or names no site. */
export function activeSiteOf(state: Pick<DashboardState, 'sites' | 'activeSiteId'>): Site | null {
  const { sites, activeSiteId } = state;
  if (activeSiteId === null || activeSiteId === undefined) return null;
  return sites.find((site) => site.id === activeSiteId) ?? null;
}

/**
 * The active site, when its key is in memory. A restored site waits for the
 * keychain; until its key is back no request is sent for it, so an unread key
 * never shows up as a refused one.
 */
export function activeSiteWithKey(state: Pick<DashboardState, 'sites' | 'activeSiteId' | 'keyStates'>): Site | null {
  const site = activeSiteOf(state);
  return site && state.keyStates?.[site.id] === undefined ? site : null;
}

/**
 * Whether the active site is still the one a request went to, under the same
 * address and key: an answer from an address edited away since is not its figures.
 */
export function stillActive(state: Pick<DashboardState, 'sites' | 'activeSiteId'>, asked: Site): boolean {
  const site = activeSiteOf(state);
  return site !== null && site.id === asked.id && site.url === asked.url && site.apiKey === asked.apiKey;
}

/** Whether the stored figures were loaded for the site now active. */
export function figuresAreOwn(state: Pick<DashboardState, 'sites' | 'activeSiteId' | 'figuresSiteId'>): boolean {
  return state.figuresSiteId !== null && activeSiteOf(state)?.id === state.figuresSiteId;
}

/** The stored statistics, or null when they belong to another site than the active one. */
export function ownStats(state: Pick<DashboardState, 'sites' | 'activeSiteId' | 'figuresSiteId' | 'stats'>): MonitorStats | null {
  return figuresAreOwn(state) ? state.stats : null;
}
