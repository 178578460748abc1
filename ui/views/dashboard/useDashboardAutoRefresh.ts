import { useMemo } from 'react';
import { monitorClient } from '../../api/monitorClient';
import { autoRefreshIntervalMs } from '../../state/autoRefreshSetting';
import { dashboardStore, useDashboardStore } from '../../state/store';
import { useAutoRefresh } from '../refresh/useAutoRefresh';
import { dashboardLoadRunning, loadDashboard } from './loadDashboard';

/**
 * The dashboard's automatic refresh. It reloads the range of the figures on
 * screen, not dates typed in the fields and not yet asked for, so the same
 * figures are asked again and stay in place until the new ones arrive, and
 * the load is a quiet one.
 */
export function useDashboardAutoRefresh(): void {
  const choice = useDashboardStore((state) => state.autoRefresh);
  const siteId = useDashboardStore((state) => state.activeSiteId);
  const range = useDashboardStore((state) => state.dateRange);
  const intervalMs = useMemo(() => autoRefreshIntervalMs(choice), [choice]);
  useAutoRefresh({
    intervalMs,
    range,
    restartKey: siteId ?? '',
    busy: () => {
      const state = dashboardStore.getState();
      return state.isLoading || (state.activeSiteId !== null && dashboardLoadRunning(dashboardStore, state.activeSiteId));
    },
    reload: () => void loadDashboard(dashboardStore, monitorClient, { ...dashboardStore.getState().dateRange }, { quiet: true }),
  });
}
