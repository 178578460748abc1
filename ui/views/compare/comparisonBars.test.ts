import { describe, expect, test } from 'vitest';
import type { PeriodComparison } from '../../api/records';
import { MAX_BAR_GROUPS, buildComparisonBars } from './comparisonBars';

function comparisonOf(categories: number, label = (i: number) => `Catégorie ${i}`): PeriodComparison {
  return {
    period1: { start: '2026-01-01', end: '2026-01-31', total: 0 },
    period2: { start: '2026-02-01', end: '2026-02-28', total: 0 },
    diff: 0,
    diff_percent: null,
    by_bot: [],
    by_category: Array.from({ length: categories }, (_, i) => ({ label: label(i), period1: 1, period2: 2, diff: 1, diff_percent: 100 })),
  };
}

describe('buildComparisonBars', () => {
  test('a site sending thousands of categories gets the first ones drawn and the rest summed', () => {
    const groups = buildComparisonBars(comparisonOf(10_000));
    expect(groups).toHaveLength(MAX_BAR_GROUPS + 1);
    expect(groups.at(-1)).toEqual({ label: 'Autres catégories', period1: 10_000 - MAX_BAR_GROUPS, period2: 2 * (10_000 - MAX_BAR_GROUPS) });
  });

  test('a few categories are drawn as received, a megabyte label cut for layout', () => {
    const groups = buildComparisonBars(comparisonOf(3, (i) => (i === 1 ? 'x'.repeat(1_000_000) : `C${i}`)));
    expect(groups.map((g) => g.label.length)).toEqual([2, 201, 2]);
    expect(groups[1].label.endsWith('…')).toBe(true);
  });
});
