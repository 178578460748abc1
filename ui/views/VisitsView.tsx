import { List, Search, X } from 'lucide-react';
import { UpdatedAt, useArrivalTime } from './header/UpdatedAt';
import { BotPageButton } from './bot/BotPageButton';
import { useEffect, useMemo, useState, type FormEvent } from 'react';
import { monitorClient } from '../api/monitorClient';
import type { VisitPage } from '../api/visits';
import { dashboardStore, useDashboardStore } from '../state/store';
import type { Site } from '../state/site';
import { formatCount, truncateForDisplay } from '../format';
import { activeSiteOf, figuresAreOwn } from './activeSite';
import { CardBoundary } from './CardBoundary';
import { CardTitle } from './CardTitle';
import type { ExportItem } from './ExportMenu';
import { exportFileName } from '../export/fileName';
import { visitsCsv } from '../export/visitsCsv';
import { DateRangeFields } from './header/DateRangeFields';
import { ReloadButton } from './header/ReloadButton';
import { SiteBadge } from './header/SiteBadge';
import { ErrorAlert } from './ErrorAlert';
import { listOf } from './recordValues';
import { Pagination } from './visits/Pagination';
import {
  CATEGORY_CHOICES,
  DEFAULT_PAGE_SIZE,
  NO_FILTER,
  cleanFilter,
  hasFilter,
  visitQuery,
  type PageSize,
  type VisitFilter,
} from './visits/visitFilter';
import { createVisitLoader } from './visits/visitLoader';
import { VisitsTable } from './visits/VisitsTable';
import { NoSiteSelected } from './NoSiteSelected';
import { collectVisits, EXPORT_MAX_VISITS } from './visits/collectVisits';
import { exportStopNote } from './visits/exportStopNote';
import { rangeProblem } from '../format/periods';

const BOT_SUGGESTIONS = 200;
const BOT_LIST_ID = 'visits-bot-names';

interface Applied {
  start: string;
  end: string;
  filter: VisitFilter;
  page: number;
  perPage: PageSize;
}

/**
 * The raw visits of the active site for a range, newest first, a page at a
 * time, narrowed by category, bot, page or a part of the address. Another
 * site starts the explorer afresh: its filters and pages belong to the site.
 */
export function VisitsView({ initialFilter }: { initialFilter?: Partial<VisitFilter> }) {
  const site = useDashboardStore(activeSiteOf);
  // A restored site's list is asked for once its key is back from the keychain.
  const keyWaiting = useDashboardStore((state) => state.activeSiteId !== null && state.keyStates[state.activeSiteId] !== undefined);

  if (!site) {
    return <NoSiteSelected Icon={List} hint="Ajoutez un site dans les paramètres pour commencer." />;
  }
  return <Explorer key={site.id} site={site} ready={!keyWaiting} initialFilter={initialFilter} />;
}

function Explorer({ site, ready, initialFilter }: { site: Site; ready: boolean; initialFilter?: Partial<VisitFilter> }) {
  const [start, setStart] = useState(() => dashboardStore.getState().dateRange.start);
  const [end, setEnd] = useState(() => dashboardStore.getState().dateRange.end);
  const [applied, setApplied] = useState<Applied>(() => ({
    start,
    end,
    filter: { ...NO_FILTER, ...initialFilter },
    page: 1,
    perPage: DEFAULT_PAGE_SIZE,
  }));
  const [draft, setDraft] = useState<VisitFilter>(applied.filter);
  const [result, setResult] = useState<VisitPage | null>(null);
  const updatedAt = useArrivalTime(result);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const loader = useMemo(() => createVisitLoader(monitorClient), []);
  const botNames = useBotNames();

  useEffect(() => {
    if (!ready) return;
    // The key may have arrived since the view was drawn: the site is read again.
    const current = activeSiteOf(dashboardStore.getState());
    if (!current || current.id !== site.id) return;
    setLoading(true);
    setError(null);
    void loader
      .load(current, visitQuery(applied, applied.filter, applied.page, applied.perPage))
      .then((outcome) => {
        if (outcome === null) return;
        setLoading(false);
        if ('page' in outcome) setResult(outcome.page);
        else setError(outcome.error);
      });
  }, [applied, ready, loader, site.id]);

  const rangeRefused = rangeProblem({ start, end });
  const apply = (changes: Partial<Applied>): void => setApplied((current) => ({ ...current, page: 1, ...changes }));
  const applyFilter = (filter: VisitFilter): void => {
    const clean = cleanFilter(filter);
    setDraft(clean);
    apply({ filter: clean });
  };
  const submit = (event: FormEvent): void => {
    event.preventDefault();
    applyFilter(draft);
  };
  const reload = (): void => {
    if (rangeRefused) return;
    // The same range again keeps the page; another one starts at its first.
    apply({ start, end, page: start === applied.start && end === applied.end ? applied.page : 1 });
  };

  const pagination = (
    <Pagination
      page={applied.page}
      totalPages={result?.total_pages ?? 0}
      total={result?.total ?? 0}
      perPage={applied.perPage}
      disabled={loading || result === null}
      onPage={(page) => apply({ page })}
      onPerPage={(perPage) => apply({ perPage })}
    />
  );

  // The rows shown, with the filters they were asked with; or every page of
  // them, read again from the first, up to a bound that keeps the file small.
  const exports = useMemo<ExportItem[]>(() => {
    if (!result) return [];
    const range = { start: applied.start, end: applied.end };
    const fileName = () => exportFileName(site, 'visites', range, 'csv');
    const items: ExportItem[] = [{ label: 'CSV (cette page)', fileName, content: () => visitsCsv(result.items) }];
    if (result.total_pages > 1) {
      items.push({
        label: result.total > EXPORT_MAX_VISITS ? `CSV (les ${formatCount(EXPORT_MAX_VISITS)} plus récentes)` : 'CSV (toutes les pages)',
        fileName,
        content: async () => {
          const current = activeSiteOf(dashboardStore.getState());
          if (!current || current.id !== site.id) throw new Error("le site affiché n'est plus le site actif");
          const query = visitQuery(applied, applied.filter, 1, applied.perPage);
          const collected = await collectVisits(monitorClient, current, query);
          const data = visitsCsv(collected.items);
          return collected.stoppedBy === null ? data : { data, note: exportStopNote(collected.items.length, collected.total, collected.stoppedBy) };
        },
      });
    }
    return items;
  }, [result, applied, site]);

  return (
    <div className="dashboard visits-page">
      <header className="dashboard-header">
        <div className="header-title">
          <h1>Visites</h1>
          <SiteBadge site={site} />
          <UpdatedAt at={updatedAt} />
        </div>
        <div className="header-actions">
          <DateRangeFields start={start} end={end} onStart={setStart} onEnd={setEnd} />
          <ReloadButton loading={loading} disabled={rangeRefused !== null} onReload={reload} />
        </div>
      </header>

      {rangeRefused && <div className="alert alert-error">{rangeRefused}</div>}
      <ErrorAlert message={error} />
      {result !== null && result.ignored > 0 && (
        <div className="alert alert-info" role="status">
          Le site a envoyé {formatCount(result.ignored)} visites de plus que la page demandée : elles ne sont pas affichées.
        </div>
      )}
      {!ready && (
        <div className="alert alert-info" role="status">
          La clé de ce site est attendue du trousseau ; la liste s’affichera dès son arrivée.
        </div>
      )}

      <form className="visit-filters" onSubmit={submit} role="search" aria-label="Filtres des visites">
        <label>
          Catégorie
          <select
            value={draft.category}
            onChange={(event) => applyFilter({ ...draft, category: event.target.value })}
          >
            <option value="">Toutes</option>
            {CATEGORY_CHOICES.map(([key, label]) => (
              <option key={key} value={key}>
                {label}
              </option>
            ))}
          </select>
        </label>
        <label>
          Robot
          <input
            type="text"
            list={BOT_LIST_ID}
            placeholder="Tous les robots"
            value={draft.bot}
            onChange={(event) => setDraft({ ...draft, bot: event.target.value })}
          />
          <datalist id={BOT_LIST_ID}>
            {botNames.map((name) => (
              <option key={name} value={name} />
            ))}
          </datalist>
        </label>
        <label className="visit-search">
          Adresse contenant
          <input
            type="search"
            placeholder="/blog/"
            value={draft.search}
            onChange={(event) => setDraft({ ...draft, search: event.target.value })}
          />
        </label>
        <button type="submit" className="btn btn-secondary">
          <Search size={16} />
          Filtrer
        </button>
        {hasFilter(applied.filter) && (
          <button type="button" className="btn" onClick={() => applyFilter(NO_FILTER)}>
            <X size={16} />
            Effacer les filtres
          </button>
        )}
        {applied.filter.bot !== '' && <BotPageButton name={applied.filter.bot} />}
        {applied.filter.url !== '' && (
          <span className="filter-chip" title={applied.filter.url}>
            <span className="site-text">Page : {truncateForDisplay(applied.filter.url)}</span>
            <button
              type="button"
              aria-label="Retirer le filtre de page"
              onClick={() => applyFilter({ ...applied.filter, url: '' })}
            >
              <X size={14} />
            </button>
          </span>
        )}
      </form>

      <div className="table-card">
        <CardTitle title="Liste des visites" exports={exports} disabled={loading || result === null} />
        {pagination}
        <div className={loading ? 'table-container visits-container is-loading' : 'table-container visits-container'}>
          <CardBoundary resetKey={result}>
            <VisitsTable
              visits={result?.items ?? []}
              onBot={(bot) => applyFilter({ ...applied.filter, bot })}
              onUrl={(url) => applyFilter({ ...applied.filter, url })}
            />
          </CardBoundary>
        </div>
        {/* Again under the rows, where a reader of a long page arrives. */}
        {pagination}
      </div>
    </div>
  );
}

const NO_NAMES: readonly string[] = [];

/** Names to suggest in the bot field: those of the dashboard's figures, when they are this site's. */
function useBotNames(): readonly string[] {
  const stats = useDashboardStore((state) => (figuresAreOwn(state) ? state.stats : null));
  return useMemo(() => {
    if (!stats) return NO_NAMES;
    const names = listOf(stats.by_bot)
      .map((bot) => bot?.bot_name)
      .filter((name): name is string => typeof name === 'string' && name !== '' && name.length <= 200);
    return [...new Set(names)].slice(0, BOT_SUGGESTIONS);
  }, [stats]);
}
