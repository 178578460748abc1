import type { StoreApi } from 'zustand';
import type { DashboardState } from '../../state/dashboardStore';
import { startDashboardLoad, type DashboardClient } from './loadDashboard';

/**
 * The page opens on the dashboard: its figures are asked for as soon as the
 * active site's key is known (at once for a key in memory, or when the
 * keychain answers), without waiting for the view to be drawn and its effect
 * to run. The watch ends at the first change that leaves no key awaited for
 * the active site: the key came (the load starts), the keychain settled on no
 * key, or no site is active; the view then loads as it always does.
 */
export function loadDashboardWhenKeyKnown(
  store: Pick<StoreApi<DashboardState>, 'getState' | 'subscribe'>,
  client: DashboardClient,
): void {
  if (startDashboardLoad(store, client)) return;
  const stop = store.subscribe((state) => {
    const id = state.activeSiteId;
    if (id !== null && state.keyStates[id] === 'waiting') return;
    stop();
    startDashboardLoad(store, client);
  });
}
