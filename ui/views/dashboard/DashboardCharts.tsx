import { memo, useMemo } from 'react';
import { useDashboardStore } from '../../state/store';
import { ownStats } from '../activeSite';
import { ChartCard } from '../ChartCard';
import { CategoryDonut } from './CategoryDonut';
import { buildCategorySlices } from './categorySlices';
import { DailyChart } from './DailyChart';
import { buildDailyRows } from './dailyRows';

/**
 * The dashboard's two charts. They read only the active site's statistics, so a change
 * elsewhere in the store (the loading flag, an error, the site list) neither
 * redraws nor re-animates them.
 */
export const DashboardCharts = memo(function DashboardCharts() {
  const stats = useDashboardStore(ownStats);
  const rows = useMemo(() => buildDailyRows(stats), [stats]);
  const slices = useMemo(() => buildCategorySlices(stats), [stats]);
  return (
    <div className="charts-grid">
      <ChartCard title="Évolution par jour" resetKey={stats}>
        <DailyChart rows={rows} />
      </ChartCard>
      <ChartCard title="Répartition par catégorie" resetKey={stats}>
        <CategoryDonut slices={slices} />
      </ChartCard>
    </div>
  );
});
