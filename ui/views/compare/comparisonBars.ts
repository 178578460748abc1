import type { PeriodComparison } from '../../api/records';
import { truncateForDisplay } from '../../format/displayText';
import { MAX_OTHER_CATEGORIES, REST_LABEL } from '../dashboard/boundedCategories';
import { entryOf, finiteOrUndefined, listOf, textOf } from '../recordValues';
import { BOT_CATEGORIES } from '../categories';

export interface ComparisonBarGroup {
  label: string;
  period1: number | undefined;
  period2: number | undefined;
}

/** As many groups as the dashboard gives categories a card; the rest are summed. */
export const MAX_BAR_GROUPS = BOT_CATEGORIES.length + MAX_OTHER_CATEGORIES;

/**
 * One group of two bars per category, in the order received. A site that
 * sends thousands of categories gets the first ones drawn and one last group
 * "Autres catégories" summing the rest, so the chart never holds thousands of
 * bars; labels are cut to a length that can be laid out.
 */
export function buildComparisonBars(comparison: PeriodComparison): ComparisonBarGroup[] {
  const list = listOf(comparison.by_category);
  const groups = list.slice(0, MAX_BAR_GROUPS).map((element) => {
    const { label, period1, period2 } = entryOf(element);
    return {
      label: truncateForDisplay(textOf(label)),
      period1: finiteOrUndefined(period1),
      period2: finiteOrUndefined(period2),
    };
  });
  if (list.length > MAX_BAR_GROUPS) {
    const rest = { label: REST_LABEL, period1: 0, period2: 0 };
    for (const element of list.slice(MAX_BAR_GROUPS)) {
      const { period1, period2 } = entryOf(element);
      rest.period1 += finiteOrUndefined(period1) ?? 0;
      rest.period2 += finiteOrUndefined(period2) ?? 0;
    }
    groups.push(rest);
  }
  return groups;
}
