import { ArrowLeft, Bot, CalendarClock, CalendarPlus, List, ShieldCheck, TrendingUp } from 'lucide-react';
import { useEffect, useMemo } from 'react';
import { formatCount, formatDate, parseCalendarDate } from '../../format';
import { useDashboardStore } from '../../state/store';
import { activeSiteOf } from '../activeSite';
import { CardBoundary } from '../CardBoundary';
import { categoryColor } from '../categories';
import { ChartCard } from '../ChartCard';
import { cardChange } from '../dashboard/cardChange';
import { DailyChart } from '../dashboard/DailyChart';
import { buildDailyRows } from '../dashboard/dailyRows';
import { TopUrlsTable } from '../dashboard/TopUrlsTable';
import { previousRowsFor } from '../dashboard/previousRows';
import { isBotCategory } from '../categories';
import { StatContent } from '../dashboard/StatCards';
import { ErrorAlert } from '../ErrorAlert';
import { ReloadButton } from '../header/ReloadButton';
import { SiteBadge } from '../header/SiteBadge';
import { UpdatedAt } from '../header/UpdatedAt';
import { errorPages, statusShares } from '../health/crawlHealth';
import { ErrorPagesTable } from '../health/ErrorPagesTable';
import { StatusShares } from '../health/StatusShares';
import { NoSiteSelected } from '../NoSiteSelected';
import { useViewShortcuts } from '../periods/useViewShortcuts';
import { rangeText } from '../rangeText';
import { SiteText } from '../SiteText';
import { useOpenVisits } from '../visits/openVisits';
import { botDetails, botElement } from './botDetails';
import { BotRobots } from './BotRobots';
import { firstSeenIn } from './seenDays';
import { useBotFigures } from './useBotFigures';

interface Props {
  name: string;
  /** The view it was opened from, as its breadcrumb names it. */
  from: string;
  onBack: () => void;
  /** Opens the Robots.txt view on the bot. */
  onRobots?: () => void;
}

const day = (text: unknown): string => formatDate(parseCalendarDate(typeof text === 'string' ? text : null), 'dd MMMM yyyy');

/**
 * A bot's page on the active site over the dashboard's range: its visits by
 * day beside the period before, its pages, the answers it got, its first
 * and last visit, what the site says of who runs it and what its robots.txt
 * says to it.
 */
export function BotView({ name, from, onBack, onRobots }: Props) {
  const site = useDashboardStore(activeSiteOf);
  const range = useDashboardStore((state) => state.dateRange);
  const { figures, robots, loading, reload } = useBotFigures(name);
  const openVisits = useOpenVisits();
  // A page opened from far down a table starts at its top.
  useEffect(() => document.scrollingElement?.scrollTo?.(0, 0), [name]);
  // Alt+← goes back where the page was opened, as the breadcrumb does.
  useViewShortcuts({ reload, step: (direction) => direction === -1 && onBack() });

  const stats = figures.state === 'ready' ? figures.stats : null;
  const previous = figures.state === 'ready' ? figures.previous : null;
  const rows = useMemo(() => buildDailyRows(stats), [stats]);
  const earlier = useMemo(() => previousRowsFor(rows, previous, range, 'day'), [rows, previous, range]);
  if (!site) return <NoSiteSelected Icon={Bot} hint="Ajoutez un site dans les paramètres pour commencer." />;

  const details = botDetails(botElement(stats, name));
  const shares = statusShares(stats);
  const isNew = stats !== null && firstSeenIn(stats, range);
  return (
    <div className="dashboard bot-page">
      <nav className="breadcrumb" aria-label="Fil d’Ariane">
        <button type="button" className="breadcrumb-back" onClick={onBack} title="Revenir (Alt+←)">
          <ArrowLeft size={16} aria-hidden="true" />
          {from}
        </button>
        <span aria-hidden="true">›</span>
        <span aria-current="page">
          <SiteText value={name} />
        </span>
      </nav>
      <header className="dashboard-header">
        <div className="header-title">
          <h1>
            <SiteText value={name} />
          </h1>
          {details.category_label && (
            <SiteText className="category-badge" value={details.category_label} style={{ background: categoryColor(details.category) }} />
          )}
          {isNew && <span className="new-badge">Nouveau</span>}
          <SiteBadge site={site} />
          <span className="header-range">{rangeText(range.start, range.end)}</span>
          <UpdatedAt at={figures.state === 'ready' ? figures.loadedAt : null} />
        </div>
        <div className="header-actions">
          {openVisits && (
            <button type="button" className="btn btn-secondary bot-visits-button" onClick={() => openVisits({ bot: name })}>
              <List size={16} aria-hidden="true" />
              Voir ses visites
            </button>
          )}
          <ReloadButton loading={loading} onReload={reload} />
        </div>
      </header>

      <ErrorAlert message={figures.state === 'failed' ? figures.message : null} />

      <CardBoundary resetKey={figures}>
        <div className="stats-grid">
          <div className="stat-card stat-total">
            <div className="stat-icon">
              <TrendingUp size={24} />
            </div>
            <StatContent
              value={stats ? formatCount(stats.total_visits) : '-'}
              label="Visites"
              change={stats && previous ? cardChange(stats.total_visits, previous.total_visits) : null}
            />
          </div>
          <div className="stat-card">
            <div className="stat-icon">
              <CalendarPlus size={24} />
            </div>
            <StatContent value={stats ? day(stats.first_seen) : '-'} label="Première visite" />
          </div>
          <div className="stat-card">
            <div className="stat-icon">
              <CalendarClock size={24} />
            </div>
            <StatContent value={stats ? day(stats.last_seen) : '-'} label="Dernière visite" />
          </div>
          {(details.operator || details.purpose) && (
            <div className="stat-card bot-operator">
              <StatContent value={details.operator ?? '-'} label={details.purpose ? `Opérateur · ${details.purpose}` : 'Opérateur'} />
            </div>
          )}
          {details.verified !== undefined && (
            <div className="stat-card bot-verification">
              <div className="stat-icon">
                <ShieldCheck size={24} />
              </div>
              <StatContent
                value={formatCount(details.verified)}
                label={`visites vérifiées${details.impostors ? ` · ${formatCount(details.impostors)} d’imposteurs` : ''}`}
              />
            </div>
          )}
        </div>
      </CardBoundary>

      {/* A site that fails altogether is said once, above. */}
      {figures.state !== 'failed' && (
        <CardBoundary resetKey={robots}>
          <BotRobots name={name} robots={robots} onOpen={onRobots} />
        </CardBoundary>
      )}

      <div className="charts-grid bot-charts">
        <ChartCard title="Visites par jour" resetKey={figures}>
          <DailyChart
            rows={rows}
            previous={earlier}
            previousShown
            categories={isBotCategory(details.category) ? [details.category] : undefined}
          />
        </ChartCard>
        <div className="table-card">
          <div className="card-title">
            <h3>Réponses</h3>
          </div>
          <CardBoundary resetKey={figures}>
            {shares ? <StatusShares shares={shares} classes={['2xx', '3xx', '4xx', '5xx']} /> : <p className="card-note">Le site ne donne pas les réponses faites aux robots.</p>}
            {shares && (
              <>
                <h4 className="card-subtitle">Pages en erreur</h4>
                <div className="table-container">
                  <ErrorPagesTable pages={errorPages(stats)} bot={name} />
                </div>
              </>
            )}
          </CardBoundary>
        </div>
      </div>

      <div className="table-card">
        <div className="card-title">
          <h3>Pages visitées</h3>
        </div>
        <div className="table-container">
          <CardBoundary resetKey={figures}>
            <TopUrlsTable stats={stats} bot={name} />
          </CardBoundary>
        </div>
      </div>
    </div>
  );
}
