import { Bot, RefreshCw } from 'lucide-react';
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { monitorClient } from '../api/monitorClient';
import { dashboardStore, useDashboardStore } from '../state/store';
import type { DatabaseInfo, MonitorStats } from '../api/records';
import { activeSiteOf, figuresAreOwn } from './activeSite';
import { rangeText } from './rangeText';
import { CardBoundary } from './CardBoundary';
import { ErrorAlert } from './ErrorAlert';
import { DashboardCharts } from './dashboard/DashboardCharts';
import { loadDashboard } from './dashboard/loadDashboard';
import { StatCards } from './dashboard/StatCards';
import { TopBotsTable } from './dashboard/TopBotsTable';
import { TopUrlsTable } from './dashboard/TopUrlsTable';
import { rangeProblem, stepRange, type CalendarRange } from '../format/periods';
import { RangePresets } from './periods/RangePresets';
import { useViewShortcuts } from './periods/useViewShortcuts';
import { dashboardExports } from './dashboard/dashboardExports';
import { CardTitle } from './CardTitle';
import { DateRangeFields } from './header/DateRangeFields';
import { ReloadButton } from './header/ReloadButton';
import { SiteBadge } from './header/SiteBadge';
import { AutoRefreshControl } from './refresh/AutoRefreshSelect';
import { useDashboardAutoRefresh } from './dashboard/useDashboardAutoRefresh';
import { NoSiteSelected } from './NoSiteSelected';
import { ReferralCard } from './referrals/ReferralCard';
import { CrawlHealthCard } from './health/CrawlHealthCard';
import { UpdatedAt } from './header/UpdatedAt';
import { ReferralSection } from './referrals/ReferralSection';
import { useReferrals } from './referrals/useReferrals';
import { noDataBefore } from './dashboard/noDataBefore';
import { periodIsEmpty } from './dashboard/emptyPeriod';
import { ImpostorSlot } from './trust/ImpostorNotice';

export function DashboardView() {
  // One subscription per slice read, so that a change elsewhere in the store redraws nothing here.
  const isLoading = useDashboardStore((state) => state.isLoading);
  const error = useDashboardStore((state) => state.error);
  const errorDetails = useDashboardStore((state) => state.errorDetails);
  const activeSiteId = useDashboardStore((state) => state.activeSiteId);
  const dateRange = useDashboardStore((state) => state.dateRange);
  const storedStats = useDashboardStore((state) => state.stats);
  const storedInfo = useDashboardStore((state) => state.databaseInfo);
  const storedPrevious = useDashboardStore((state) => state.previousStats);
  // A restored site's load starts once its key is back from the keychain.
  const keyWaiting = useDashboardStore(
    (state) => state.activeSiteId !== null && state.keyStates[state.activeSiteId] !== undefined,
  );
  const site = useDashboardStore(activeSiteOf);
  // Figures are shown only under the site they were loaded for.
  const own = useDashboardStore(figuresAreOwn);
  const stats = own ? storedStats : null;
  const databaseInfo = own ? storedInfo : null;
  const previousStats = own ? storedPrevious : null;
  // Kept while the figures stay, so that the loading flag or an error alone redraws none of them.
  const exports = useMemo(
    () => (site && !periodIsEmpty(stats) ? dashboardExports({ site, range: dateRange }, stats) : null),
    [site, dateRange, stats],
  );
  const loadedAt = useDashboardStore((state) => (state.activeSiteId === null ? null : state.siteHealth[state.activeSiteId]?.lastLoadedAt));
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

  // A reversed range is refused beside the fields, before any request.
  const [fieldsProblem, setFieldsProblem] = useState<string | null>(null);

  const load = useCallback(() => {
    const problem = rangeProblem(fields.current);
    setFieldsProblem(problem);
    if (problem === null) void loadDashboard(dashboardStore, monitorClient, { ...fields.current });
  }, []);

  const loadRange = useCallback(
    (range: CalendarRange) => {
      setStart(range.start);
      setEnd(range.end);
      fields.current = { ...range };
      load();
    },
    [load],
  );

  // Mended fields take the refusal away at once.
  useEffect(() => {
    if (rangeProblem({ start, end }) === null) setFieldsProblem(null);
  }, [start, end]);

  useViewShortcuts({
    // Like "Actualiser", which is disabled while a load runs.
    reload: () => {
      if (!dashboardStore.getState().isLoading) load();
    },
    step: (direction) => {
      const moved = stepRange(fields.current, direction);
      if (moved) loadRange(moved);
    },
  });

  useDashboardAutoRefresh();

  // On creation and whenever another site is chosen; a change to the site
  // list that keeps the same active id loads nothing. A layout effect, so the
  // loading state replaces the previous site's cards before the next frame
  // (Preact runs a plain effect only after it, showing empty cards meanwhile);
  // it runs after the one above that keeps the fields' dates.
  useLayoutEffect(() => {
    load();
  }, [activeSiteId, keyWaiting, load]);

  if (!site) {
    return <NoSiteSelected Icon={Bot} hint="Ajoutez un site dans les paramètres pour commencer." />;
  }

  return (
    <div className="dashboard">
      <header className="dashboard-header">
        <div className="header-title">
          <h1>Tableau de bord</h1>
          <SiteBadge site={site} />
          {own && <span className="header-range">{rangeText(dateRange.start, dateRange.end)}</span>}
          {own && <UpdatedAt at={loadedAt} />}
        </div>
        <div className="header-actions">
          <DateRangeFields
            start={start}
            end={end}
            onStart={setStart}
            onEnd={setEnd}
            onEnter={loadRange}
            onPicked={loadRange}
            pending={own && (start !== dateRange.start || end !== dateRange.end)}
          />
          <RangePresets range={{ start, end }} onChoose={loadRange} />
          <ReloadButton loading={isLoading} onReload={load} />
          <AutoRefreshControl />
          {fieldsProblem && (
            <p className="range-problem" role="alert">
              {fieldsProblem}
            </p>
          )}
        </div>
      </header>

      <ErrorAlert message={error} details={errorDetails} onRetry={load} retrying={isLoading} />

      {!own && isLoading ? (
        <div className="figures-loading" role="status">
          <RefreshCw size={24} className="spinning" />
          <span>Chargement des données de {site.name}…</span>
        </div>
      ) : error && !stats ? null : (
        // After a failure with nothing loaded, the message stands alone rather than over empty cards.
        <Figures
          stats={stats}
          databaseInfo={databaseInfo}
          previous={previousStats}
          range={dateRange}
          noChange={databaseInfo ? noDataBefore(dateRange, databaseInfo.recording_since) : null}
          exports={exports}
        />
      )}
    </div>
  );
}

/**
 * Cards, charts and tables of one site's records; null records draw them
 * empty. Each part is drawn again only when its own records change: the
 * referrals arriving redraw their card and section, not the tables.
 */
const Figures = memo(function Figures({
  stats,
  databaseInfo,
  previous,
  range,
  noChange,
  exports,
}: {
  stats: MonitorStats | null;
  databaseInfo: DatabaseInfo | null;
  previous: MonitorStats | null;
  /** The range the figures are of. */
  range: { start: string; end: string };
  /** Why the cards show no change (see noDataBefore). */
  noChange: string | null;
  exports: ReturnType<typeof dashboardExports>;
}) {
  const referrals = useReferrals();
  // Lets a card that failed on one set of records try again with the next.
  const recordsKey = useMemo(() => ({ stats, databaseInfo, previous, referrals }), [stats, databaseInfo, previous, referrals]);
  const referralCard = useMemo(() => stats && <ReferralCard figures={referrals} noChange={noChange} />, [stats, referrals, noChange]);
  return (
    <>
      <CardBoundary resetKey={recordsKey}>
        <StatCards stats={stats} databaseInfo={databaseInfo} previous={previous} noChange={noChange}>
          {referralCard}
        </StatCards>
      </CardBoundary>
      <ImpostorSlot stats={stats} />

      <DashboardCharts />

      <div className="tables-grid">
        <div className="table-card">
          <CardTitle title="Top 20 Robots" exports={exports?.topBots ?? []} disabled={!exports} />
          <div className="table-container">
            <CardBoundary resetKey={stats}>
              <TopBotsTable stats={stats} range={range} />
            </CardBoundary>
          </div>
        </div>
        <div className="table-card">
          <CardTitle title="Top 10 Pages visitées" exports={exports?.topPages ?? []} disabled={!exports} />
          <div className="table-container">
            <CardBoundary resetKey={stats}>
              <TopUrlsTable stats={stats} />
            </CardBoundary>
          </div>
        </div>
      </div>

      <CardBoundary resetKey={stats}>
        <CrawlHealthCard stats={stats} />
      </CardBoundary>

      {stats && <ReferralSection figures={referrals} />}
    </>
  );
});
