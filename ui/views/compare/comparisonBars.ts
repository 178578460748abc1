import type { PeriodComparison } from '../../api/records';
import { entryOf, finiteOrUndefined, listOf, textOf } from '../recordValues';

export interface ComparisonBarGroup {
  label: string;
  period1: number | undefined;
  period2: number | undefined;
}

/** One group of two bars per category, in the order received. */
export function buildComparisonBars(comparison: PeriodComparison): ComparisonBarGroup[] {
  return listOf(comparison.by_category).map((element) => {
    const { label, period1, period2 } = entryOf(element);
    return { label: textOf(label), period1: finiteOrUndefined(period1), period2: finiteOrUndefined(period2) };
  });
}
