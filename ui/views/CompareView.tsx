import { GitCompare, RefreshCw } from 'lucide-react';
import { useMemo, useState } from 'react';
import { monitorClient } from '../api/monitorClient';
import type { BotComparison, CategoryComparison } from '../api/records';
import { daysBeforeToday } from '../format';
import { dashboardStore, useDashboardStore } from '../state/store';
import { activeSiteOf } from './activeSite';
import { CardBoundary } from './CardBoundary';
import { ChartCard } from './ChartCard';
import { ErrorAlert } from './ErrorAlert';
import { ComparisonBarChart } from './compare/ComparisonBarChart';
import { buildComparisonBars } from './compare/comparisonBars';
import { ComparisonSummary } from './compare/ComparisonSummary';
import { ComparisonTable } from './compare/ComparisonTable';
import { runComparison, type ComparePeriods } from './compare/runComparison';
import { listOf } from './recordValues';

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

interface DateFieldProps {
  label: string;
  value: string;
  onChange: (value: string) => void;
}

function DateField({ label, value, onChange }: DateFieldProps) {
  return (
    <label>
      {label}
      <input type="date" value={value} onChange={(event) => onChange(event.target.value)} />
    </label>
  );
}

export function CompareView() {
  const comparison = useDashboardStore((state) => state.comparison);
  const error = useDashboardStore((state) => state.error);
  const site = useDashboardStore(activeSiteOf);
  // Derived once per record, so the chart animates only when the comparison changes.
  const groups = useMemo(() => (comparison ? buildComparisonBars(comparison) : []), [comparison]);
  const [periods, setPeriods] = useState(defaultPeriods);
  // The view's own: a view shown again starts idle even if its last request still runs.
  const [loading, setLoading] = useState(false);

  const field = (key: keyof ComparePeriods) => ({
    value: periods[key],
    onChange: (value: string) => setPeriods((current) => ({ ...current, [key]: value })),
  });

  const compare = () => {
    void runComparison(dashboardStore, monitorClient, periods, setLoading);
  };

  if (!site) {
    return (
      <div className="dashboard-empty">
        <GitCompare size={64} />
        <h2>Aucun site sélectionné</h2>
        <p>Sélectionnez un site pour comparer les périodes.</p>
      </div>
    );
  }

  return (
    <div className="compare-page">
      <header className="dashboard-header">
        <h1>Comparer les périodes</h1>
      </header>

      <ErrorAlert message={error} />

      <div className="compare-form">
        <div className="period-selector">
          <h3>Période 1 (référence)</h3>
          <div className="date-inputs">
            <DateField label="Du" {...field('period1Start')} />
            <DateField label="Au" {...field('period1End')} />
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

          <ChartCard title="Comparaison par catégorie" resetKey={comparison}>
            <ComparisonBarChart groups={groups} />
          </ChartCard>

          <div className="tables-grid">
            <div className="table-card">
              <h3>Détail par catégorie</h3>
              <CardBoundary resetKey={comparison}>
                <ComparisonTable<CategoryComparison>
                  firstHeading="Catégorie"
                  rows={listOf(comparison.by_category)}
                  nameOf={(row) => row.label}
                />
              </CardBoundary>
            </div>
            <div className="table-card">
              <h3>Détail par robot</h3>
              <CardBoundary resetKey={comparison}>
                <ComparisonTable<BotComparison>
                  firstHeading="Robot"
                  rows={listOf(comparison.by_bot).slice(0, BOTS_SHOWN)}
                  nameOf={(row) => row.bot_name}
                />
              </CardBoundary>
            </div>
          </div>
        </div>
      )}
    </div>
  );
}
