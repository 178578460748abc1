import { GitCompare, RefreshCw } from 'lucide-react';
import { UpdatedAt, useArrivalTime } from './header/UpdatedAt';
import { useEffect, useMemo, useRef, useState } from 'react';
import { monitorClient } from '../api/monitorClient';
import type { BotComparison, CategoryComparison, PeriodComparison } from '../api/records';
import { daysBeforeToday, formatDate, parseCalendarDate } from '../format';
import { dashboardStore, useDashboardStore } from '../state/store';
import { activeSiteOf } from './activeSite';
import { CardBoundary } from './CardBoundary';
import { DateField as FrenchDateField } from './DateField';
import { ChartCard } from './ChartCard';
import { ErrorAlert } from './ErrorAlert';
import { ComparisonBarChart } from './compare/ComparisonBarChart';
import { MAX_BAR_GROUPS, buildComparisonBars } from './compare/comparisonBars';
import { ComparisonSummary } from './compare/ComparisonSummary';
import { ComparisonTable } from './compare/ComparisonTable';
import { runComparison, type ComparePeriods } from './compare/runComparison';
import { listOf } from './recordValues';
import { SiteBadge } from './header/SiteBadge';
import { previousPeriod, samePeriodLastYear, type CalendarRange } from '../format/periods';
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
  return `Période 1 : ${period(comparison.period1)} · Période 2 : ${period(comparison.period2)}`;
}

interface DateFieldProps {
  label: string;
  value: string;
  onChange: (value: string) => void;
}

function DateField({ label, value, onChange }: DateFieldProps) {
  return (
    <label>
      {label}
      <FrenchDateField value={value} onChange={onChange} />
    </label>
  );
}

export function CompareView() {
  const storedComparison = useDashboardStore((state) => state.comparison);
  const comparisonSiteId = useDashboardStore((state) => state.comparisonSiteId);
  const error = useDashboardStore((state) => state.error);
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

  const field = (key: keyof ComparePeriods) => ({
    value: periods[key],
    onChange: (value: string) => setPeriods((current) => ({ ...current, [key]: value })),
  });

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

      <ErrorAlert message={error} />

      <div className="compare-form">
        <div className="period-selector">
          <h3>Période 1 (référence)</h3>
          <div className="date-inputs">
            <DateField label="Du" {...field('period1Start')} />
            <DateField label="Au" {...field('period1End')} />
          </div>
          <div className="period-fillers">
            <button type="button" className="btn btn-secondary btn-small" onClick={() => fillPeriod1(previousPeriod)}>
              Période précédente
            </button>
            <button type="button" className="btn btn-secondary btn-small" onClick={() => fillPeriod1(samePeriodLastYear)}>
              Même période l'an dernier
            </button>
          </div>
        </div>
        <div className="period-selector">
          <h3>Période 2 (à comparer)</h3>
          <div className="date-inputs">
            <DateField label="Du" {...field('period2Start')} />
            <DateField label="Au" {...field('period2End')} />
          </div>
        </div>
        <button type="button" className="btn btn-primary btn-compare" onClick={compare} disabled={loading}>
          <RefreshCw size={18} className={loading ? 'spinning' : undefined} />
          Comparer
        </button>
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
