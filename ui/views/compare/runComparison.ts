import type { StoreApi } from 'zustand';
import type { MonitorClient } from '../../api/monitorClient';
import type { DashboardState } from '../../state/dashboardStore';
import { activeSiteWithKey, stillActive } from '../activeSite';
import { describeFailure } from '../../api/failure';

export type CompareStoreApi = Pick<StoreApi<DashboardState>, 'getState'>;
export type CompareClient = Pick<MonitorClient, 'getComparison'>;

/** The four date fields, sent exactly as they stand (a cleared one as empty text). */
export interface ComparePeriods {
  period1Start: string;
  period1End: string;
  period2Start: string;
  period2End: string;
}

const newestOf = new WeakMap<CompareStoreApi, number>();

/**
 * Asks the active site to compare the two periods. A success replaces the
 * stored comparison and records the site it belongs to; a failure only sets
 * the error, so results shown before stay. An answer is kept only when it is
 * the newest comparison asked and its site is still the active one: a slow
 * answer for a site the user left never lands under another site's name.
 * `setLoading` is told when this request starts and ends.
 */
export async function runComparison(
  store: CompareStoreApi,
  client: CompareClient,
  periods: ComparePeriods,
  setLoading: (loading: boolean) => void,
): Promise<void> {
  const site = activeSiteWithKey(store.getState());
  if (!site) return;
  const request = (newestOf.get(store) ?? 0) + 1;
  newestOf.set(store, request);
  const stillWanted = (): boolean =>
    newestOf.get(store) === request && stillActive(store.getState(), site);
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
    if (stillWanted()) {
      store.getState().setComparison(comparison);
      store.getState().setComparisonSiteId(site.id);
    }
  } catch (error) {
    if (stillWanted()) {
      const { message, ...details } = describeFailure(error, 'Erreur lors de la comparaison');
      store.getState().setError(message, details);
    }
  } finally {
    setLoading(false);
  }
}
