import { List, Search, X } from 'lucide-react';
import { UpdatedAt, useArrivalTime } from './header/UpdatedAt';
import { BotPageButton } from './bot/BotPageButton';
import { useEffect, useMemo, useState, type FormEvent } from 'react';
import { monitorClient } from '../api/monitorClient';
import type { VisitPage } from '../api/visits';
import type { Failure } from '../api/failure';
import { dashboardStore, useDashboardStore } from '../state/store';
import type { Site } from '../state/site';
import { formatCount, tooltipText, truncateForDisplay } from '../format';
import { activeSiteOf, figuresAreOwn } from './activeSite';
import { CardBoundary } from './CardBoundary';
import { CardTitle } from './CardTitle';
import type { ExportItem } from './ExportMenu';
import { exportFileName } from '../export/fileName';
import { visitsCsv, visitsCsvHead, visitsCsvLines } from '../export/visitsCsv';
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
  ignoresBotContains,
  noVisitsText,
  visitQuery,
  type PageSize,
  type VisitFilter,
} from './visits/visitFilter';
import { createVisitLoader } from './visits/visitLoader';
import { VisitsTable } from './visits/VisitsTable';
import { NoSiteSelected } from './NoSiteSelected';
import { collectVisits, EXPORT_MAX_VISITS } from './visits/collectVisits';
import { exportStopNote } from './visits/exportStopNote';
import { rangeProblem, type CalendarRange } from '../format/periods';
import { RangePresets } from './periods/RangePresets';
import { readableAddress } from './readableAddress';
import { categoryHelp } from './categories';
import { rangeText } from './rangeText';
import { VERDICTS } from '../api/trust';
import { ChoiceSelect } from './ChoiceSelect';
import { VERDICT_LABELS, botAbout } from './trust/trustTexts';

const BOT_SUGGESTIONS = 200;
const VERDICT_CHOICES = VERDICTS.map((verdict) => [verdict, VERDICT_LABELS[verdict]] as const);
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
  const [error, setError] = useState<Failure | null>(null);
  const [loading, setLoading] = useState(false);
  const loader = useMemo(() => createVisitLoader(monitorClient), []);
  const botNames = useBotNames();
  const aboutBot = useAboutBot();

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
  // A preset, a range chosen in the calendar, or Enter in a date field.
  const applyRange = (range: CalendarRange): void => {
    setStart(range.start);
    setEnd(range.end);
    if (rangeProblem(range) === null) apply({ start: range.start, end: range.end });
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
    if (!result || result.items.length === 0) return [];
    const range = { start: applied.start, end: applied.end };
    const fileName = () => exportFileName(site, 'visites', range, 'csv');
    const items: ExportItem[] = [{ label: 'CSV (cette page)', fileName, content: () => visitsCsv(result.items) }];
    if (result.total_pages > 1) {
      items.push({
        label: result.total > EXPORT_MAX_VISITS ? `CSV (les ${formatCount(EXPORT_MAX_VISITS)} plus récentes)` : 'CSV (toutes les pages)',
        fileName,
        // Streamed to the file a page at a time: the page never holds the whole export.
        stream: async (write) => {
          const current = activeSiteOf(dashboardStore.getState());
          if (!current || current.id !== site.id) throw new Error('le site affiché n’est plus le site actif');
          const query = visitQuery(applied, applied.filter, 1, applied.perPage);
          await write(visitsCsvHead());
          const collected = await collectVisits(monitorClient, current, query, (visits) => write(visitsCsvLines(visits)));
          return collected.stoppedBy === null ? null : exportStopNote(collected.kept, collected.total, collected.stoppedBy);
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
          <span className="header-range">{rangeText(applied.start, applied.end)}</span>
          <UpdatedAt at={updatedAt} />
        </div>
        <div className="header-actions">
          <DateRangeFields
            start={start}
            end={end}
            onStart={setStart}
            onEnd={setEnd}
            onEnter={applyRange}
            onPicked={applyRange}
            pending={start !== applied.start || end !== applied.end}
          />
          <RangePresets range={{ start, end }} onChoose={applyRange} />
          <ReloadButton loading={loading} disabled={rangeRefused !== null} onReload={reload} />
        </div>
      </header>

      {rangeRefused && <div className="alert alert-error">{rangeRefused}</div>}
      <ErrorAlert message={error?.message ?? null} details={error} onRetry={() => setApplied((current) => ({ ...current }))} retrying={loading} />
      {result !== null && result.ignored > 0 && (
        <div className="alert alert-info" role="status">
          Le site a envoyé {formatCount(result.ignored)} visites de plus que la page demandée : elles ne sont pas affichées.
        </div>
      )}
      {!ready && (
        <div className="alert alert-info" role="status">
          La clé de ce site est attendue du trousseau ; la liste s’affichera dès son arrivée.
        </div>
      )}

      <form className="visit-filters" onSubmit={submit} role="search" aria-label="Filtres des visites">
        <ChoiceSelect
          label="Catégorie"
          allLabel="Toutes"
          choices={CATEGORY_CHOICES}
          help={categoryHelp}
          value={draft.category}
          onChange={(category) => applyFilter({ ...draft, category })}
        />
        <label>
          Robot dont le nom contient
          <input
            type="text"
            list={BOT_LIST_ID}
            placeholder="GPT, Google…"
            value={draft.botContains}
            onChange={(event) => setDraft({ ...draft, botContains: event.target.value })}
          />
          <datalist id={BOT_LIST_ID}>
            {botNames.map((name) => (
              <option key={name} value={name} />
            ))}
          </datalist>
        </label>
        <ChoiceSelect
          label="Authenticité"
          allLabel="Toutes"
          choices={VERDICT_CHOICES}
          value={draft.verification}
          onChange={(verification) => applyFilter({ ...draft, verification })}
        />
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
        {/* Exact names and addresses come from links in the other views: each its own chip. */}
        {applied.filter.bot !== '' && (
          <FilterChip
            label={`Robot\u202F: ${applied.filter.bot}`}
            remove="Retirer le filtre de robot"
            onRemove={() => applyFilter({ ...applied.filter, bot: '' })}
          />
        )}
        {applied.filter.bot !== '' && <BotPageButton name={applied.filter.bot} />}
        {applied.filter.url !== '' && (
          <FilterChip
            label={`Page\u202F: ${readableAddress(applied.filter.url)}`}
            remove="Retirer le filtre de page"
            onRemove={() => applyFilter({ ...applied.filter, url: '' })}
          />
        )}
        {applied.filter.robots !== '' && (
          <FilterChip label="Hors règles robots.txt" remove="Retirer le filtre robots.txt" onRemove={() => applyFilter({ ...applied.filter, robots: '' })} />
        )}
      </form>

      {result && ignoresBotContains(applied.filter, result.items) && (
        <div className="alert alert-info" role="status">
          Ce site ne sait pas encore chercher une partie du nom d’un robot{'\u202F'}: la liste n’est pas filtrée par «{'\u202F'}
          {truncateForDisplay(applied.filter.botContains, 60)}{'\u202F'}». Mettez à jour le plugin Crawlwatch Monitor du site.
        </div>
      )}

      {/* After a failure with nothing to list, the message stands alone. */}
      {!(error && result === null) && (
      <div className="table-card">
        <CardTitle title="Liste des visites" exports={exports} disabled={loading || result === null} />
        {pagination}
        <div className={loading ? 'table-container visits-container is-loading' : 'table-container visits-container'}>
          <CardBoundary resetKey={result}>
            <VisitsTable
              visits={result?.items ?? []}
              emptyText={result ? noVisitsText(applied.filter) : ''}
              onBot={(bot) => applyFilter({ ...applied.filter, bot })}
              onUrl={(url) => applyFilter({ ...applied.filter, url })}
              aboutBot={aboutBot}
            />
          </CardBoundary>
        </div>
        {/* Again under the rows, where a reader of a long page arrives. */}
        {pagination}
      </div>
      )}
    </div>
  );
}

/** A filter that came from a link, shown whole in its tooltip, with its own "×". */
function FilterChip({ label, remove, onRemove }: { label: string; remove: string; onRemove: () => void }) {
  return (
    <span className="filter-chip" title={tooltipText(label)}>
      <span className="site-text">{truncateForDisplay(label)}</span>
      <button type="button" aria-label={remove} onClick={onRemove}>
        <X size={14} />
      </button>
    </span>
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

/** « OpenAI · Entraînement d’IA » for a bot of the dashboard's figures, when they are this site's; '' for the others. */
function useAboutBot(): (name: string) => string {
  const stats = useDashboardStore((state) => (figuresAreOwn(state) ? state.stats : null));
  return useMemo(() => {
    const about = new Map<string, string>();
    for (const bot of listOf(stats?.by_bot)) {
      if (typeof bot?.bot_name !== 'string' || about.has(bot.bot_name)) continue;
      about.set(bot.bot_name, botAbout(bot.operator, bot.purpose));
    }
    return (name: string) => about.get(name) ?? '';
  }, [stats]);
}
