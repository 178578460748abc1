import { useCallback, useEffect, useRef } from 'react';
import { monitorClient } from '../../api/monitorClient';
import { sendNotification } from '../../bridge/notify';
import { formatDate } from '../../format';
import { autoRefreshIntervalMs } from '../../state/autoRefreshSetting';
import { dashboardStore, useDashboardStore } from '../../state/store';
import { alertsOf } from './alertRules';
import { checkSites, type AlertClient } from './checkSites';
import type { Alert } from '../../state/alerts';

export type Notify = (alert: Alert) => void;

const desktop: Notify = (alert) => void sendNotification(alert.title, alert.body, alert.target);

/**
 * Checks every site at each automatic refresh while a kind of alert is on:
 * raises what the rules find, once per occurrence, and sends each new alert
 * to the desktop. Nothing runs while the refresh or every kind is off. Unlike
 * the views' reloads it goes on while the window is hidden: telling the owner
 * then is what alerts are for.
 */
export function useAlertChecks(client: AlertClient = monitorClient, notify: Notify = desktop): void {
  const anyOn = useDashboardStore((state) => Object.values(state.alertSettings).some(Boolean));
  const choice = useDashboardStore((state) => state.autoRefresh);
  const intervalMs = anyOn ? autoRefreshIntervalMs(choice) : null;
  const running = useRef(false);

  const run = useCallback(() => {
    const { sites, keyStates } = dashboardStore.getState();
    // A site whose key the keychain has not given is asked nothing, as everywhere.
    const ready = sites.filter((site) => site.enabled && site.apiKey !== '' && keyStates[site.id] === undefined);
    if (ready.length === 0) return;
    running.current = true;
    const day = formatDate(new Date(), 'yyyy-MM-dd');
    void checkSites(ready, day, client, (id, check) => {
      const state = dashboardStore.getState();
      const site = state.sites.find((s) => s.id === id);
      if (!site) return;
      if (check.state === 'ok') state.endOngoingAlerts(id);
      const raised = alertsOf(check, {
        site: { id, name: site.name === '' ? site.url : site.name },
        today: day,
        now: Date.now(),
        settings: state.alertSettings,
        known: dashboardStore.getState().alerts,
      });
      state.raiseAlerts(raised);
      raised.forEach(notify);
    }).finally(() => {
      running.current = false;
      dashboardStore.getState().setAlertsCheckedAt(Date.now());
    });
  }, [client, notify]);

  useEffect(() => {
    if (intervalMs === null) return undefined;
    // A check still running when the next is due lets that one pass.
    const timer = setInterval(() => running.current || run(), intervalMs);
    return () => clearInterval(timer);
  }, [intervalMs, run]);
}
