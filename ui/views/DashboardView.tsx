import { Bot, Calendar, Globe, RefreshCw } from 'lucide-react';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { monitorClient } from '../api/monitorClient';
import { dashboardStore, useDashboardStore } from '../state/store';
import { activeSiteOf } from './activeSite';
import { CardBoundary } from './CardBoundary';
import { ErrorAlert } from './ErrorAlert';
import { DashboardCharts } from './dashboard/DashboardCharts';
import { loadDashboard } from './dashboard/loadDashboard';
import { StatCards } from './dashboard/StatCards';
import { TopBotsTable } from './dashboard/TopBotsTable';
import { TopUrlsTable } from './dashboard/TopUrlsTable';

export function DashboardView() {
  // One subscription per slice read, so that a change elsewhere in the store redraws nothing here.
  const stats = useDashboardStore((state) => state.stats);
  const databaseInfo = useDashboardStore((state) => state.databaseInfo);
  const isLoading = useDashboardStore((state) => state.isLoading);
  const error = useDashboardStore((state) => state.error);
  const activeSiteId = useDashboardStore((state) => state.activeSiteId);
  const site = useDashboardStore(activeSiteOf);
  // Lets a card that failed on one pair of records try again with the next.
  const recordsKey = useMemo(() => ({ stats, databaseInfo }), [stats, databaseInfo]);

  // The fields start from the range of the last successful load and are the
  // view's own until the next one: editing them loads nothing by itself.
  const [start, setStart] = useState(() => dashboardStore.getState().dateRange.start);
  const [end, setEnd] = useState(() => dashboardStore.getState().dateRange.end);
  // Whatever starts a load uses the dates as they stand at that moment; a
  // layout effect runs before the effect below that loads on a site change.
  const fields = useRef({ start, end });
  useLayoutEffect(() => {
    fields.current = { start, end };
  }, [start, end]);

  const load = useCallback(() => {
    void loadDashboard(dashboardStore, monitorClient, { ...fields.current });
  }, []);

  // On creation and whenever another site is chosen; a change to the site
  // list that keeps the same active id loads nothing.
  useEffect(() => {
    load();
  }, [activeSiteId, load]);

  if (!site) {
    return (
      <div className="dashboard-empty">
        <Bot size={64} />
        <h2>Aucun site sélectionné</h2>
        <p>Ajoutez un site dans les paramètres pour commencer.</p>
      </div>
    );
  }

  return (
    <div className="dashboard">
      <header className="dashboard-header">
        <div className="header-title">
          <h1>Tableau de bord</h1>
          <span className="site-badge">
            <Globe size={14} />
            {site.name}
          </span>
        </div>
        <div className="header-actions">
          <div className="date-picker">
            <Calendar size={16} />
            <input
              type="date"
              aria-label="Date de début"
              value={start}
              onChange={(event) => setStart(event.target.value)}
            />
            <span>-</span>
            <input
              type="date"
              aria-label="Date de fin"
              value={end}
              onChange={(event) => setEnd(event.target.value)}
            />
          </div>
          <button type="button" className="btn btn-primary" onClick={load} disabled={isLoading}>
            <RefreshCw size={16} className={isLoading ? 'spinning' : undefined} />
            Actualiser
          </button>
        </div>
      </header>

      <ErrorAlert message={error} />

      <CardBoundary resetKey={recordsKey}>
        <StatCards stats={stats} databaseInfo={databaseInfo} />
      </CardBoundary>

      <DashboardCharts />

      <div className="tables-grid">
        <div className="table-card">
          <h3>Top 20 Robots</h3>
          <div className="table-container">
            <CardBoundary resetKey={stats}>
              <TopBotsTable stats={stats} />
            </CardBoundary>
          </div>
        </div>
        <div className="table-card">
          <h3>Top 10 Pages visitées</h3>
          <div className="table-container">
            <CardBoundary resetKey={stats}>
              <TopUrlsTable stats={stats} />
            </CardBoundary>
          </div>
        </div>
      </div>
    </div>
  );
}
