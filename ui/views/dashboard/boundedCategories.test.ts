import { describe, expect, test } from 'vitest';
import type { CategoryCount } from '../../api/records';
import { boundedCategories } from './boundedCategories';

const c = (category: string, count: unknown = 1): CategoryCount =>
  ({ category, label: category.toUpperCase(), count }) as CategoryCount;
const others = (n: number, from = 0) => Array.from({ length: n }, (_, i) => c(`x${from + i}`, i + 1));

describe('boundedCategories', () => {
  test('the four known categories and eight others are shown as received', () => {
    const list = [c('seo'), ...others(4), c('geo_ai'), c('social'), ...others(4, 4), c('other')];
    expect(boundedCategories(list)).toEqual(list);
  });

  test('beyond eight others the rest is summed last, whatever their place; known ones still shown', () => {
    const list = [...others(10), c('seo', 5), c('rss', 7), c('other', 2), c('seo', 3), c('rss2', 'x')];
    const shown = boundedCategories(list);
    expect(shown.map((e) => e.category)).toEqual(['x0', 'x1', 'x2', 'x3', 'x4', 'x5', 'x6', 'x7', 'seo', 'other', '']);
    // x8 (9) + x9 (10) + rss (7) + the second seo (3); a count that is no number adds nothing.
    expect(shown.at(-1)).toEqual({ category: '', label: 'Autres catégories', count: 29 });
  });

  test('ten thousand categories make thirteen entries', () => {
    expect(boundedCategories(others(10_000))).toHaveLength(9);
    expect(boundedCategories([...others(10_000), c('seo'), c('geo_ai'), c('social'), c('other')])).toHaveLength(13);
  });
});
