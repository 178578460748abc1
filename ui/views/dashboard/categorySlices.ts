import type { MonitorStats } from '../../api/records';
import { formatShare } from '../../format';
import { truncateForDisplay } from '../../format/displayText';
import { categoryColor } from '../categories';
import { listOf, textOf } from '../recordValues';
import { boundedCategories } from './boundedCategories';

export interface CategorySlice {
  name: string;
  value: number;
  color: string;
}

/** One slice per `by_category` element, in the order received (see boundedCategories). */
export function buildCategorySlices(stats: MonitorStats | null): CategorySlice[] {
  if (!stats) return [];
  return boundedCategories(listOf(stats.by_category)).map(({ category, label, count }) => {
    return {
      // Laid out beside the donut: a label of a megabyte would hold the page for minutes.
      name: truncateForDisplay(textOf(label)),
      // A count that is not a usable number takes no room in the donut.
      value: typeof count === 'number' && Number.isFinite(count) && count > 0 ? count : 0,
      color: categoryColor(category),
    };
  });
}

/** The text beside a slice: its name and whole-percent share of all slices. */
export function sliceLabel(slice: CategorySlice, slices: readonly CategorySlice[]): string {
  const total = slices.reduce((sum, s) => sum + s.value, 0);
  return `${slice.name} (${formatShare(total > 0 ? slice.value / total : 0)})`;
}
