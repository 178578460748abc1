import { describe, expect, test } from 'vitest';
import type { CategoryCount, MonitorStats } from '../../api/records';
import { buildCategorySlices, sliceLabel } from './categorySlices';

function statsWithCategories(by_category: CategoryCount[]): MonitorStats {
  return { by_day: [], by_category, by_bot: [], top_urls: [] };
}

describe('buildCategorySlices', () => {
  test('one slice per category in the order received, unknown keys in grey', () => {
    const slices = buildCategorySlices(
      statsWithCategories([
        { category: 'social', label: 'Réseaux sociaux', count: 5 },
        { category: 'rss', label: 'Flux', count: 2 },
        { category: 'seo', label: 'SEO', count: 0 },
        { category: 'constructor', label: 'Piège', count: 1 },
      ]),
    );
    expect(slices).toEqual([
      { name: 'Réseaux sociaux', value: 5, color: '#fbbc05' },
      { name: 'Flux', value: 2, color: '#999' },
      { name: 'SEO', value: 0, color: '#4285f4' },
      { name: 'Piège', value: 1, color: '#999' },
    ]);
  });

  test('no statistics give no slices', () => {
    expect(buildCategorySlices(null)).toEqual([]);
  });

  test('a count that is not a usable number takes no room', () => {
    const malformed = [{ category: 'seo', label: 'SEO' }, { category: 'other', count: 'x' }] as unknown as CategoryCount[];
    expect(buildCategorySlices(statsWithCategories(malformed))).toEqual([
      { name: 'SEO', value: 0, color: '#4285f4' },
      { name: '-', value: 0, color: '#34a853' },
    ]);
  });
});

describe('sliceLabel', () => {
  const slice = (name: string, value: number) => ({ name, value, color: '#999' });

  test.each([
    // 29 of 200 is 14.499… in double precision, so it rounds down.
    [[slice('A', 29), slice('B', 171)], 0, 'A (14%)'],
    [[slice('A', 1), slice('B', 7)], 0, 'A (13%)'],
    [[slice('A', 3), slice('B', 0)], 1, 'B (0%)'],
    [[slice('A', 3)], 0, 'A (100%)'],
    [[slice('A', 0), slice('B', 0)], 0, 'A (0%)'],
  ])('%j, slice %i reads %s', (slices, index, expected) => {
    expect(sliceLabel(slices[index], slices)).toBe(expected);
  });
});
