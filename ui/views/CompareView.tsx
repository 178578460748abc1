import { GitCompare, RefreshCw } from 'lucide-react';
import { UpdatedAt, useArrivalTime } from './header/UpdatedAt';
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { monitorClient } from '../api/monitorClient';
import type { BotComparison, CategoryComparison, PeriodComparison } from '../api/records';
import { daysBeforeToday, formatDate, parseCalendarDate } from '../format';
import { dashboardStore, useDashboardStore } from '../state/store';
import { activeSiteOf } from './activeSite';
import { CardBoundary } from './CardBoundary';
import { ChartCard } from './ChartCard';
import { ErrorAlert } from './ErrorAlert';
import { ComparisonBarChart } from './compare/ComparisonBarChart';
import { MAX_BAR_GROUPS, buildComparisonBars } from './compare/comparisonBars';
import { ComparisonSummary } from './compare/ComparisonSummary';
import { ComparisonTable } from './compare/ComparisonTable';
import { runComparison, type ComparePeriods } from './compare/runComparison';
import { listOf } from './recordValues';
import { SiteBadge } from './header/SiteBadge';
import { previousPeriod, rangeLength, samePeriodLastYear, withLengthOf, type CalendarRange } from '../format/periods';
import { DateRangeFields } from './header/DateRangeFields';
import { lengthsText } from './compare/periodLengths';
import { useViewShortcuts } from './periods/useViewShortcuts';
import { CardTitle } from './CardTitle';
import { compareExports } from './compare/compareExports';
import { NoSiteSelected } from './NoSiteSelected';

const BOTS_SHOWN = 15;

/** Two adjacent periods ending today, counted when the view is created. */
function defaultPeriods(): ComparePeriods {
  return {
    period1Start: daysBeforeToday(60),
    period1End: daysBeforeToday(31),
    period2Start: daysBeforeToday(30),
    period2End: daysBeforeToday(0),
  };
}

/** The periods of the results shown, for the header. */
function periodsText(comparison: PeriodComparison): string {
  const day = (text: unknown): string =>
    formatDate(parseCalendarDate(typeof text === 'string' ? text : null), 'dd/MM/yyyy');
  const period = (summary: PeriodComparison['period1'] | undefined): string =>
    `${day(summary?.start)} - ${day(summary?.end)}`;
  return `Période 1\u202F: ${period(comparison.period1)} · Période 2\u202F: ${period(comparison.period2)}`;
}

interface PeriodBoxProps {
  title: string;
  name: string;
  periods: ComparePeriods;
  which: 1 | 2;
  set: (key: keyof ComparePeriods) => (value: string) => void;
  onEnter: () => void;
  /** The buttons that fill the period from elsewhere. */
  children: ReactNode;
}

/** One period of the form: its title, its two dates with their calendar, and its fillers. */
function PeriodBox({ title, name, periods, which, set, onEnter, children }: PeriodBoxProps) {
  const [start, end] = which === 1 ? (['period1Start', 'period1End'] as const) : (['period2Start', 'period2End'] as const);
  return (
    <div className="period-selector">
      <h3>{title}</h3>
      <DateRangeFields layout="labelled" name={name} start={periods[start]} end={periods[end]} onStart={set(start)} onEnd={set(end)} onEnter={onEnter} />
      <div className="period-fillers">{children}</div>
    </div>
  );
}

export function CompareView() {
  const storedComparison = useDashboardStore((state) => state.comparison);
  const comparisonSiteId = useDashboardStore((state) => state.comparisonSiteId);
  const error = useDashboardStore((state) => state.error);
  const errorDetails = useDashboardStore((state) => state.errorDetails);
  const activeSiteId = useDashboardStore((state) => state.activeSiteId);
  const site = useDashboardStore(activeSiteOf);
  // Results are shown only under the site they were asked of.
  const comparison = site !== null && comparisonSiteId === site.id ? storedComparison : null;
  const updatedAt = useArrivalTime(comparison);
  // Derived once per record, so the chart animates only when the comparison changes.
  const groups = useMemo(() => (comparison ? buildComparisonBars(comparison) : []), [comparison]);
  const [periods, setPeriods] = useState(defaultPeriods);
  // The view's own: a view shown again starts idle even if its last request still runs.
  const [loading, setLoading] = useState(false);
  // Only the latest request of this view drives its spinner; choosing another
  // site lets go of a request still running for the one before.
  const latest = useRef(0);
  useEffect(() => {
    latest.current += 1;
    setLoading(false);
  }, [activeSiteId]);

  const set = (key: keyof ComparePeriods) => (value: string) => setPeriods((current) => ({ ...current, [key]: value }));
  const period1 = { start: periods.period1Start, end: periods.period1End };
  const period2 = { start: periods.period2Start, end: periods.period2End };
  const lengths = [rangeLength(period1), rangeLength(period2)] as const;
  const unequal = lengths[0] !== null && lengths[1] !== null && lengths[0] !== lengths[1];

  const compare = () => {
    const request = ++latest.current;
    void runComparison(dashboardStore, monitorClient, periods, (on) => {
      if (latest.current === request) setLoading(on);
    });
  };

  // Like "Comparer", which is disabled while a comparison runs.
  useViewShortcuts({
    reload: () => {
      if (!loading) compare();
    },
  });

  // Period 1 taken from period 2; a period 2 without length leaves it as it is.
  const fillPeriod1 = (from: (range: CalendarRange) => CalendarRange | null) => {
    setPeriods((current) => {
      const filled = from({ start: current.period2Start, end: current.period2End });
      return filled ? { ...current, period1Start: filled.start, period1End: filled.end } : current;
    });
  };
  const sameLength = () =>
    setPeriods((current) => {
      const period = { start: current.period1Start, end: current.period1End };
      const fitted = withLengthOf(period, { start: current.period2Start, end: current.period2End });
      return fitted ? { ...current, period1Start: fitted.start, period1End: fitted.end } : current;
    });
  const dashboardRange = () => {
    const { start, end } = dashboardStore.getState().dateRange;
    setPeriods((current) => ({ ...current, period2Start: start, period2End: end }));
  };

  if (!site) {
    return <NoSiteSelected Icon={GitCompare} hint="Sélectionnez un site pour comparer les périodes." />;
  }

  return (
    <div className="compare-page">
      <header className="dashboard-header">
        <div className="header-title">
          <h1>Comparer les périodes</h1>
          <SiteBadge site={site} />
          {comparison && <span className="header-range">{periodsText(comparison)}</span>}
          <UpdatedAt at={updatedAt} />
        </div>
      </header>

      <ErrorAlert message={error} details={errorDetails} onRetry={compare} retrying={loading} />

      <div className="compare-form">
        <PeriodBox title="Période 1 (référence)" name="période 1" periods={periods} which={1} set={set} onEnter={compare}>
          <button type="button" className="btn btn-secondary btn-small" onClick={() => fillPeriod1(previousPeriod)}>
            Période précédente
          </button>
          <button type="button" className="btn btn-secondary btn-small" onClick={() => fillPeriod1(samePeriodLastYear)}>
            Même période l'an dernier
          </button>
        </PeriodBox>
        <PeriodBox title="Période 2 (à comparer)" name="période 2" periods={periods} which={2} set={set} onEnter={compare}>
          <button type="button" className="btn btn-secondary btn-small" onClick={dashboardRange}>
            Période du tableau de bord
          </button>
        </PeriodBox>
        {/* Under both periods: what to know before comparing them, and the button. */}
        <div className="compare-actions">
          {unequal && (
            <p className="period-length-note" role="note">
              <span>
                Les deux périodes n’ont pas la même durée{'\u202F'}: {lengthsText(lengths[0]!, lengths[1]!)}. Leurs totaux ne se
                comparent pas directement.
              </span>
              <button
                type="button"
                className="btn btn-secondary btn-small"
                onClick={sameLength}
                title="La période 1 prend la durée de la période 2 et garde son dernier jour"
              >
                Même durée
              </button>
            </p>
          )}
          <button type="button" className="btn btn-primary btn-compare" onClick={compare} disabled={loading}>
            <RefreshCw size={18} className={loading ? 'spinning' : undefined} />
            Comparer
          </button>
        </div>
      </div>

      {/* Stays mounted once shown, so a new record changes its contents without fading in again. */}
      {comparison && (
        <div className="comparison-results">
          <CardBoundary resetKey={comparison}>
            <ComparisonSummary comparison={comparison} />
          </CardBoundary>

          <ChartCard
            title="Comparaison par catégorie"
            resetKey={comparison}
            pngName={compareExports(site, comparison).pngName}
          >
            <ComparisonBarChart groups={groups} />
          </ChartCard>

          <div className="tables-grid">
            <div className="table-card">
              <CardTitle title="Détail par catégorie" exports={compareExports(site, comparison).categories} />
              <CardBoundary resetKey={comparison}>
                <ComparisonTable<CategoryComparison>
                  firstHeading="Catégorie"
                  rows={listOf(comparison.by_category)}
                  limit={MAX_BAR_GROUPS}
                  nameOf={(row) => row.label}
                  total={comparison.period2?.total}
                />
              </CardBoundary>
            </div>
            <div className="table-card">
              <CardTitle title="Détail par robot" exports={compareExports(site, comparison).bots} />
              <CardBoundary resetKey={comparison}>
                <ComparisonTable<BotComparison>
                  firstHeading="Robot"
                  rows={listOf(comparison.by_bot)}
                  limit={BOTS_SHOWN}
                  nameOf={(row) => row.bot_name}
                  total={comparison.period2?.total}
                  bots
                />
              </CardBoundary>
            </div>
          </div>
        </div>
      )}
    </div>
  );
}
