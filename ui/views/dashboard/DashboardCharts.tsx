import { memo, useMemo, useState } from 'react';
import { useDashboardStore } from '../../state/store';
import { activeSiteOf, ownStats } from '../activeSite';
import { ChartCard } from '../ChartCard';
import { EmptyPeriod } from '../EmptyPeriod';
import { CategoryDonut } from './CategoryDonut';
import { buildCategorySlices } from './categorySlices';
import { DailyChart, evolutionTitle } from './DailyChart';
import { buildDailyRows } from './dailyRows';
import { dashboardExports } from './dashboardExports';
import { periodIsEmpty } from './emptyPeriod';
import { GranularitySwitch } from './GranularitySwitch';
import { buildHourlyRows, defaultGranularity, granularitiesFor, groupRows, GRANULARITY_NAMES, type Granularity } from './timeBuckets';
import { previousRowsFor } from './previousRows';
import type { DashboardState } from '../../state/dashboardStore';

/** The period before's statistics, when they are the active site's. */
const ownPrevious = (state: DashboardState) => (ownStats(state) ? state.previousStats : null);

const noName = () => '';

/**
 * The dashboard's two charts. They read only the active site's statistics (and
 * the site and range, which name exported files), so a change elsewhere in the
 * store (the loading flag, an error, another site of the list) neither redraws
 * nor re-animates them. A day or two is drawn by hour when the site sends its
 * hours; a long range can be grouped by week or month.
 */
export const DashboardCharts = memo(function DashboardCharts() {
  const stats = useDashboardStore(ownStats);
  const range = useDashboardStore((state) => state.dateRange);
  const site = useDashboardStore(activeSiteOf);
  const hasHours = stats?.by_hour !== undefined;
  const offered = useMemo(() => granularitiesFor(range, hasHours), [range, hasHours]);
  // A choice holds for the range it was made on; another range starts from its own default.
  const [chosen, setChosen] = useState<{ range: typeof range; granularity: Granularity } | null>(null);
  const granularity =
    chosen && chosen.range === range && offered.includes(chosen.granularity) ? chosen.granularity : defaultGranularity(range, hasHours);

  const days = useMemo(() => buildDailyRows(stats), [stats]);
  const rows = useMemo(() => {
    if (granularity === 'hour') return buildHourlyRows(stats, range);
    return granularity === 'day' ? days : groupRows(days, granularity);
  }, [granularity, stats, range, days]);
  const previousStats = useDashboardStore(ownPrevious);
  const previous = useMemo(() => previousRowsFor(rows, previousStats, range, granularity), [rows, previousStats, range, granularity]);
  const slices = useMemo(() => buildCategorySlices(stats), [stats]);
  const empty = periodIsEmpty(stats);
  const exports = empty ? null : dashboardExports(site && { site, range }, stats);
  const step = GRANULARITY_NAMES[granularity].toLowerCase();
  const seriesExport =
    exports && granularity !== 'day' ? [exports.series(step, (csv) => csv.stepSeriesCsv(GRANULARITY_NAMES[granularity], rows))] : [];
  return (
    <div className="charts-grid">
      <ChartCard
        title={evolutionTitle(granularity)}
        resetKey={stats}
        exports={[...seriesExport, ...(exports?.daily ?? [])]}
        pngName={exports?.png(`evolution-par-${step}`) ?? noName}
        exportDisabled={!exports}
        controls={
          empty ? undefined : (
            <GranularitySwitch offered={offered} value={granularity} onChange={(next) => setChosen({ range, granularity: next })} />
          )
        }
      >
        {empty ? <EmptyPeriod /> : <DailyChart rows={rows} granularity={granularity} range={range} previous={previous} />}
      </ChartCard>
      <ChartCard
        title="Répartition par catégorie"
        resetKey={stats}
        exports={exports?.categories}
        pngName={exports?.png('repartition-categories') ?? noName}
        exportDisabled={!exports}
      >
        {empty ? <EmptyPeriod /> : <CategoryDonut slices={slices} />}
      </ChartCard>
    </div>
  );
});
