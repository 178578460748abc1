import { useEffect, useMemo, useState } from 'react';
import { monitorClient } from '../../api/monitorClient';
import { dashboardStore, useDashboardStore } from '../../state/store';
import { activeSiteWithKey, ownStats, stillActive } from '../activeSite';
import { createReferralLoader, steadyFigures, WAITING, type ReferralClient, type ReferralFigures } from './loadReferrals';

/**
 * The referrals of the dashboard's site and range, kept by the view rather
 * than the store. They follow the dashboard's figures: every load that
 * brings them (a site or range chosen, "Actualiser", the automatic refresh)
 * asks for the referrals of the same range, and figures that go (another
 * site) take them along. Reloaded figures stay until the new ones arrive.
 */
export function useReferrals(client: ReferralClient = monitorClient): ReferralFigures {
  const stats = useDashboardStore(ownStats);
  // Each load brings the referrals again, also when its figures were the same.
  const shown = useDashboardStore((state) => state.figuresShown);
  // Set with the figures; followed too, so the range asked is always theirs.
  const start = useDashboardStore((state) => state.dateRange.start);
  const end = useDashboardStore((state) => state.dateRange.end);
  const loader = useMemo(() => createReferralLoader(client), [client]);
  const [figures, setFigures] = useState<ReferralFigures>(WAITING);

  useEffect(() => {
    const site = activeSiteWithKey(dashboardStore.getState());
    if (!stats || !site) {
      loader.forget();
      setFigures(WAITING);
      return;
    }
    void loader.load(site, { start, end }, (next) => {
      if (stillActive(dashboardStore.getState(), site)) setFigures((drawn) => steadyFigures(drawn, next));
    });
  }, [stats, shown, start, end, loader]);

  useEffect(() => () => loader.forget(), [loader]);
  return figures;
}
