import type { StoreApi } from 'zustand';
import type { MonitorClient } from '../../api/monitorClient';
import type { DashboardState } from '../../state/dashboardStore';
import { activeSiteWithKey } from '../activeSite';

export type CompareStoreApi = Pick<StoreApi<DashboardState>, 'getState'>;
export type CompareClient = Pick<MonitorClient, 'getComparison'>;

/** The four date fields, sent exactly as they stand (a cleared one as empty text). */
export interface ComparePeriods {
  period1Start: string;
  period1End: string;
  period2Start: string;
  period2End: string;
}

/**
 * Asks the active site to compare the two periods. A success replaces the
 * stored comparison; a failure only sets the error, so results shown before
 * stay. Overlapping requests are not ordered: the last success to arrive is
 * what the store keeps.
 */
export async function runComparison(
  store: CompareStoreApi,
  client: CompareClient,
  periods: ComparePeriods,
  setLoading: (loading: boolean) => void,
): Promise<void> {
  const site = activeSiteWithKey(store.getState());
  if (!site) return;
  setLoading(true);
  store.getState().setError(null);
  try {
    const comparison = await client.getComparison(
      site,
      periods.period1Start,
      periods.period1End,
      periods.period2Start,
      periods.period2End,
    );
    store.getState().setComparison(comparison);
  } catch (error) {
    store.getState().setError(error instanceof Error ? error.message : 'Erreur lors de la comparaison');
  } finally {
    setLoading(false);
  }
}
