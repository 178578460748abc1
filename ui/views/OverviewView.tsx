import { Layers, RefreshCw } from 'lucide-react';
import { UpdatedAt, useArrivalTime } from './header/UpdatedAt';
import { SilentBotsCard, summariesOf } from './overview/SilentBotsCard';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { monitorClient } from '../api/monitorClient';
import { clockTime, formatCount, tooltipText, truncateForDisplay } from '../format';
import type { KeyState } from '../state/keyLoader';
import { dashboardStore, useDashboardStore } from '../state/store';
import type { Site } from '../state/site';
import { CategoryBadge } from './CategoryBadge';
import { Variation } from './compare/VariationCell';
import { MoreRows } from './MoreRows';
import { rangeText } from './rangeText';
import { SiteText } from './SiteText';
import { createOverviewLimiter, loadOverview, type SiteOutcome } from './overview/loadOverview';
import { Sparkline } from './overview/Sparkline';
import type { SiteSummary } from './overview/siteSummary';
import { autoRefreshIntervalMs } from '../state/autoRefreshSetting';
import { useAutoRefresh } from './refresh/useAutoRefresh';
import { AutoRefreshControl } from './refresh/AutoRefreshSelect';
import { ReloadButton } from './header/ReloadButton';

/** Rows drawn at most; a longer site list ends with "… et N autres". */
export const OVERVIEW_ROWS = 100;

type RowState = SiteOutcome | { state: 'loading' } | { state: 'key'; keyState: KeyState };

const STATE_TEXT: Record<RowState['state'], string> = {
  loading: 'chargement…',
  ok: 'joignable',
  refused: 'clé refusée',
  unreachable: 'injoignable',
  key: 'keychain en attente',
};

function stateText(row: RowState): string {
  return row.state === 'key' && row.keyState === 'missing' ? 'clé absente du trousseau' : STATE_TEXT[row.state];
}

/**
 * Every registered site for the dashboard's range: its state, total, the
 * visitors AI assistants sent it, change from the period before, daily line
 * and leading category. Pressing a row makes the site active and opens its
 * dashboard.
 */
export function OverviewView({ onOpenSite }: { onOpenSite: () => void }) {
  const allSites = useDashboardStore((state) => state.sites);
  const keyStates = useDashboardStore((state) => state.keyStates);
  const dateRange = useDashboardStore((state) => state.dateRange);
  const sites = useMemo(() => allSites.slice(0, OVERVIEW_ROWS), [allSites]);
  const [outcomes, setOutcomes] = useState<Record<string, SiteOutcome>>({});
  // Loads started for this round of figures; a new round (Actualiser) starts again.
  const [round, setRound] = useState(0);
  const asked = useRef(new Set<string>());
  const limit = useMemo(() => createOverviewLimiter(), []);
  // The round's loads, abandoned together when the view is left or loaded again.
  const roundLoads = useRef(new AbortController());
  // Sites that were slow to answer: asked after the others next time.
  const slow = useRef(new Set<string>());
  useEffect(() => () => roundLoads.current.abort(), []);
  const roundRef = useRef(round);
  roundRef.current = round;
  // Sites whose load has not ended, whatever round started it: an automatic
  // reload passes them by, so a site never has two loads at once.
  const running = useRef(new Set<string>());
  const [runningCount, setRunningCount] = useState(0);
  const autoRefresh = useDashboardStore((state) => state.autoRefresh);
  const refreshEvery = useMemo(() => autoRefreshIntervalMs(autoRefresh), [autoRefresh]);

  // Outcomes arrive into the round that asked for them; the figures on
  // screen stay until each site's new ones replace them.
  const start = useCallback(
    (ready: Site[]) => {
      const mine = roundRef.current;
      for (const site of ready) running.current.add(site.id);
      setRunningCount(running.current.size);
      const signal = roundLoads.current.signal;
      void loadOverview(
        ready,
        dashboardStore.getState().dateRange,
        monitorClient,
        (id, outcome) => {
          running.current.delete(id);
          setRunningCount(running.current.size);
          // What Paramètres says of each site comes from every load of its figures, these included.
          const store = dashboardStore.getState();
          if (store.sites.some((site) => site.id === id)) store.noteSiteLoad(id, outcome.state === 'ok');
          if (roundRef.current === mine) setOutcomes((current) => ({ ...current, [id]: outcome }));
        },
        limit,
        signal,
        slow.current,
      );
    },
    [limit],
  );

  // A new round replaces the one under way instead of queuing behind it: an
  // abandoned round reports nothing, so its sites are no longer under way.
  const refresh = useCallback(() => {
    roundLoads.current.abort();
    roundLoads.current = new AbortController();
    running.current = new Set();
    setRunningCount(0);
    asked.current = new Set();
    setOutcomes({});
    setRound((n) => n + 1);
  }, []);

  useEffect(() => {
    const { requestKey } = dashboardStore.getState();
    const ready: Site[] = [];
    for (const site of sites) {
      if (asked.current.has(site.id)) continue;
      if (keyStates[site.id] !== undefined) {
        // Read only the keys this view needs; each site loads as its key comes back.
        if (keyStates[site.id] === 'waiting') requestKey(site.id);
        continue;
      }
      asked.current.add(site.id);
      ready.push(site);
    }
    if (ready.length > 0) start(ready);
  }, [sites, keyStates, round, dateRange, start]);

  useAutoRefresh({
    intervalMs: refreshEvery,
    range: dateRange,
    restartKey: '',
    // Sites still loading are passed by one at a time below; the others reload.
    busy: () => false,
    reload: () => {
      const { keyStates: keys } = dashboardStore.getState();
      const due = sites.filter(
        (site) => asked.current.has(site.id) && !running.current.has(site.id) && keys[site.id] === undefined,
      );
      if (due.length > 0) start(due);
    },
  });

  // One site again, as "Réessayer" in its row asks; the others keep their figures.
  const retry = (site: Site): void => {
    if (running.current.has(site.id)) return;
    setOutcomes(({ [site.id]: _dropped, ...others }) => others);
    start([site]);
  };

  const open = (id: string): void => {
    dashboardStore.getState().setActiveSite(id);
    onOpenSite();
  };

  const rowState = (site: Site): RowState => {
    const keyState = keyStates[site.id];
    if (keyState !== undefined) return { state: 'key', keyState };
    return outcomes[site.id] ?? { state: 'loading' };
  };
  const updatedAt = useArrivalTime(Object.keys(outcomes).length > 0 ? outcomes : null);
  const loading = runningCount > 0 || sites.some((site) => rowState(site).state === 'loading');

  return (
    <div className="dashboard overview-page">
      <header className="dashboard-header">
        <div className="header-title">
          <h1>Vue d'ensemble</h1>
          <span className="header-range">{rangeText(dateRange.start, dateRange.end)}</span>
          <UpdatedAt at={updatedAt} />
        </div>
        <div className="header-actions">
          {/* A site that hangs must not keep "Actualiser" from the others. */}
          <ReloadButton loading={loading} restarts onReload={refresh} />
          <AutoRefreshControl />
        </div>
      </header>

      {allSites.length === 0 ? (
        <div className="dashboard-empty">
          <Layers size={64} />
          <h2>Aucun site</h2>
        </div>
      ) : (
        <div className="table-card">
          <div className="table-container overview-container">
            <table className="overview-table">
              <thead>
                <tr>
                  <th>Site</th>
                  <th>État</th>
                  <th>Visites</th>
                  <th title="Visiteurs envoyés par les IA">Visiteurs IA</th>
                  <th>Évolution</th>
                  <th>Par jour</th>
                  <th>Catégorie principale</th>
                </tr>
              </thead>
              <tbody>
                {sites.map((site) => (
                  <SiteRow key={site.id} site={site} row={rowState(site)} onOpen={() => open(site.id)} onRetry={() => retry(site)} />
                ))}
                <MoreRows hidden={allSites.length - sites.length} columns={7} />
              </tbody>
            </table>
          </div>
        </div>
      )}
      <SilentBotsCard sites={sites} summaries={summariesOf(sites, rowState)} />
    </div>
  );
}

function SiteRow({ site, row, onOpen, onRetry }: { site: Site; row: RowState; onOpen: () => void; onRetry: () => void }) {
  const summary: SiteSummary | null = row.state === 'ok' ? row.summary : null;
  const failure = row.state === 'refused' || row.state === 'unreachable' ? row : null;
  const problem = failure?.message;
  return (
    <tr className="overview-row" data-site-id={site.id} onClick={onOpen}>
      <td className="name-cell">
        {/* The row answers the pointer; the button gives it a place in the keyboard's order. */}
        <button type="button" className="link-button" title={site.url}>
          <SiteText value={site.name === '' ? site.url : site.name} />
        </button>
      </td>
      <td className="badge-cell">
        <span className={`site-state site-state-${row.state}`} title={problem === undefined ? undefined : tooltipText(problem)}>
          {stateText(row)}
        </span>
      </td>
      {failure ? (
        // The reason in the row itself, across the figures it leaves empty.
        <td colSpan={5} className="row-problem">
          <div className="row-problem-body">
            <span className="row-problem-text" title={tooltipText(problem ?? '')}>
              <span className="row-problem-message">{truncateForDisplay(failure.message)}</span>
              <span className="row-problem-details">
                {[failure.cause, `tentative à ${clockTime(failure.at, true)}`].filter(Boolean).join(' · ')}
              </span>
            </span>
            <button
              type="button"
              className="btn btn-secondary btn-small"
              onClick={(event) => {
                event.stopPropagation();
                onRetry();
              }}
            >
              <RefreshCw size={14} />
              Réessayer
            </button>
          </div>
        </td>
      ) : (
        <>
          <td className="count">{summary ? formatCount(summary.total) : '-'}</td>
          <td className="count referrals-cell">{summary ? formatCount(summary.referrals) : '-'}</td>
          <td className="number-cell">
            {summary?.change ? (
              <Variation content={summary.change} />
            ) : summary?.noChange ? (
              <span className="no-change" title={summary.noChange}>
                —<span className="no-change-reason">{summary.noChange}</span>
              </span>
            ) : (
              '-'
            )}
          </td>
          <td className="sparkline-cell">{summary && <Sparkline values={summary.daily} />}</td>
          <td className="badge-cell">
            {summary?.topCategory ? <CategoryBadge category={summary.topCategory.key} label={summary.topCategory.label} /> : '-'}
          </td>
        </>
      )}
    </tr>
  );
}

