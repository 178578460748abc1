import { expect, test } from 'vitest';
import type { MonitorStats } from '../../api/records';
import { cardChange, previousCategoryCount } from './cardChange';

test.each([
  [120, 100, { tone: 'positive', text: '+20 (+20%)' }],
  [1000, 3000, { tone: 'negative', text: '-2\u202f000 (-66.7%)' }],
  [5, 5, { tone: 'neutral', text: '0 (0%)' }],
  // Nothing to divide by: the difference alone.
  [7, 0, { tone: 'positive', text: '+7' }],
  [0, 0, { tone: 'neutral', text: '0 (0%)' }],
  // A site that sent no figure gets no change at all, never a made-up one.
  [undefined, 5, null],
  [5, '5', null],
  [Number.NaN, 5, null],
])('%s against %s', (current, previous, change) => {
  expect(cardChange(current, previous)).toEqual(change);
});

test('a category absent from the previous list had no visits; with no list there is nothing to compare', () => {
  const previous = { by_category: [{ category: 'seo', label: 'SEO', count: 4 }] } as MonitorStats;
  expect(previousCategoryCount(previous, 'seo')).toBe(4);
  expect(previousCategoryCount(previous, 'ai')).toBe(0);
  expect(previousCategoryCount({} as MonitorStats, 'seo')).toBeNull();
  expect(previousCategoryCount(null, 'seo')).toBeNull();
});
