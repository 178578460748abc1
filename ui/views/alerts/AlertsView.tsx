import { Bell, CheckCheck, Settings, Trash2 } from 'lucide-react';
import { useEffect } from 'react';
import { formatDate } from '../../format';
import type { Alert, AlertTarget } from '../../state/alerts';
import { dashboardStore, useDashboardStore } from '../../state/store';
import { UpdatedAt } from '../header/UpdatedAt';
import { SiteText } from '../SiteText';

/** "16/12/2026 à 11 h 35", local time. */
export function alertTime(at: number): string {
  const time = new Date(at);
  return `${formatDate(time, 'dd/MM/yyyy')} à ${time.getHours()}\u202Fh\u202F${String(time.getMinutes()).padStart(2, '0')}`;
}

/**
 * « Alertes »: every alert raised, newest first, with its time and site;
 * each opens the view it is about. Those not seen yet stand out until the
 * view is left.
 */
export function AlertsView({ onOpen, onSettings }: { onOpen: (target: AlertTarget) => void; onSettings: () => void }) {
  const alerts = useDashboardStore((state) => state.alerts);
  const sites = useDashboardStore((state) => state.sites);
  const checkedAt = useDashboardStore((state) => state.alertsCheckedAt);
  const anyOn = useDashboardStore((state) => Object.values(state.alertSettings).some(Boolean));
  const refreshOff = useDashboardStore((state) => state.autoRefresh === 'off');
  useEffect(() => () => dashboardStore.getState().markAlertsRead(), []);
  const siteName = (id: string) => {
    const site = sites.find((s) => s.id === id);
    return site ? (site.name === '' ? site.url : site.name) : 'Site supprimé';
  };

  return (
    <div className="dashboard alerts-page">
      <header className="dashboard-header">
        <div className="header-title">
          <h1>Alertes</h1>
          <UpdatedAt at={checkedAt} />
        </div>
        <div className="header-actions">
          <button type="button" className="btn btn-secondary" onClick={() => dashboardStore.getState().markAlertsRead()} disabled={!alerts.some((a) => !a.read)}>
            <CheckCheck size={16} aria-hidden="true" />
            Tout marquer comme lu
          </button>
          <button type="button" className="btn btn-secondary" onClick={() => dashboardStore.getState().clearAlerts()} disabled={alerts.length === 0}>
            <Trash2 size={16} aria-hidden="true" />
            Effacer
          </button>
        </div>
      </header>

      {(!anyOn || refreshOff) && (
        <div className="alert alert-info alert-with-action" role="status">
          <span>
            {!anyOn
              ? 'Aucune alerte n’est activée.'
              : 'L’actualisation automatique est désactivée\u202F: les alertes ne sont pas vérifiées.'}
          </span>
          <button type="button" className="btn btn-secondary btn-small" onClick={onSettings}>
            <Settings size={14} aria-hidden="true" />
            Paramètres
          </button>
        </div>
      )}

      {alerts.length === 0 ? (
        <div className="dashboard-empty">
          <Bell size={64} />
          <h2>Aucune alerte</h2>
        </div>
      ) : (
        <ul className="alert-list">
          {alerts.map((alert) => (
            <AlertItem key={alert.id} alert={alert} site={siteName(alert.siteId)} onOpen={onOpen} />
          ))}
        </ul>
      )}
    </div>
  );
}

function AlertItem({ alert, site, onOpen }: { alert: Alert; site: string; onOpen: (target: AlertTarget) => void }) {
  return (
    <li className={alert.read ? 'alert-item' : 'alert-item unread'} data-kind={alert.kind}>
      <button type="button" className="alert-item-button" onClick={() => onOpen(alert.target)}>
        <span className="alert-item-head">
          <span className="alert-item-title">
            <SiteText value={alert.title} />
          </span>
          <time className="alert-item-time" dateTime={new Date(alert.at).toISOString()}>
            {alertTime(alert.at)}
          </time>
        </span>
        <span className="alert-item-body">
          <SiteText value={alert.body} />
        </span>
        <span className="alert-item-site">
          <SiteText value={site} />
          {alert.ongoing && <span className="alert-item-ongoing">en cours</span>}
        </span>
      </button>
    </li>
  );
}
