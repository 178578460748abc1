import type { DashboardState } from '../state/dashboardStore';
import type { Site } from '../state/site';

/** The site named by `activeSiteId`, or null when the id is empty or names no site. */
export function activeSiteOf(state: Pick<DashboardState, 'sites' | 'activeSiteId'>): Site | null {
  const { sites, activeSiteId } = state;
  if (activeSiteId === null || activeSiteId === undefined) return null;
  return sites.find((site) => site.id === activeSiteId) ?? null;
}
