import { memo, useMemo } from 'react';
import { useDashboardStore } from '../../state/store';
import { activeSiteOf, ownStats } from '../activeSite';
import { ChartCard } from '../ChartCard';
import { CategoryDonut } from './CategoryDonut';
import { buildCategorySlices } from './categorySlices';
import { DailyChart } from './DailyChart';
import { buildDailyRows } from './dailyRows';
import { dashboardExports } from './dashboardExports';
import { alignPrevious } from './previousRows';
import type { DashboardState } from '../../state/dashboardStore';

/** The period before's statistics, when they are the active site's. */
const ownPrevious = (state: DashboardState) => (ownStats(state) ? state.previousStats : null);

const noName = () => '';

/**
 * The dashboard's two charts. They read only the active site's statistics (and
 * the site and range, which name exported files), so a change elsewhere in the
 * store (the loading flag, an error, another site of the list) neither redraws
 * nor re-animates them.
 */
export const DashboardCharts = memo(function DashboardCharts() {
  const stats = useDashboardStore(ownStats);
  const rows = useMemo(() => buildDailyRows(stats), [stats]);
  const slices = useMemo(() => buildCategorySlices(stats), [stats]);
  const site = useDashboardStore(activeSiteOf);
  const range = useDashboardStore((state) => state.dateRange);
  const previousStats = useDashboardStore(ownPrevious);
  const previous = useMemo(() => alignPrevious(rows, buildDailyRows(previousStats), range), [rows, previousStats, range]);
  const exports = dashboardExports(site && { site, range }, stats);
  return (
    <div className="charts-grid">
      <ChartCard
        title="Évolution par jour"
        resetKey={stats}
        exports={exports?.daily}
        pngName={exports?.png('evolution-par-jour') ?? noName}
        exportDisabled={!exports}
      >
        <DailyChart rows={rows} previous={previous} />
      </ChartCard>
      <ChartCard
        title="Répartition par catégorie"
        resetKey={stats}
        exports={exports?.categories}
        pngName={exports?.png('repartition-categories') ?? noName}
        exportDisabled={!exports}
      >
        <CategoryDonut slices={slices} />
      </ChartCard>
    </div>
  );
});
