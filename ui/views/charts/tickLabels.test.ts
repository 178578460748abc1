import { describe, expect, test } from 'vitest';
import { placeTickLabels } from './tickLabels';

const every = (n: number, step: number, first: number) => Array.from({ length: n }, (_, i) => first + i * step);

describe('placeTickLabels', () => {
  test('room for all: every label at its tick', () => {
    expect(placeTickLabels([50, 150, 250], [40, 40, 40], 0, 300)).toEqual([
      { index: 0, x: 50 },
      { index: 1, x: 150 },
      { index: 2, x: 250 },
    ]);
  });

  test('crowded: picked from the last backwards, at least 5 px apart', () => {
    // 30 px between ticks, 30 px wide labels: every other one fits.
    const placed = placeTickLabels(every(7, 30, 20), Array(7).fill(30), 0, 300);
    expect(placed.map((label) => label.index)).toEqual([0, 2, 4, 6]);
    // Exactly 5 px apart is still allowed.
    expect(placeTickLabels([20, 55], [30, 30], 0, 300).map((label) => label.index)).toEqual([0, 1]);
    expect(placeTickLabels([20, 54], [30, 30], 0, 300).map((label) => label.index)).toEqual([1]);
  });

  test('the ends: the last moves inward; the first moves inward rather than vanish', () => {
    expect(placeTickLabels([5, 150, 295], [40, 40, 40], 0, 300)).toEqual([
      { index: 0, x: 20 },
      { index: 1, x: 150 },
      { index: 2, x: 280 },
    ]);
    // Moved inward, the first would crowd the second: the second wins, being nearer the end.
    expect(placeTickLabels([5, 50, 295], [40, 40, 40], 0, 300).map((label) => label.index)).toEqual([1, 2]);
  });

  test('one label wider than the axis is still shown', () => {
    expect(placeTickLabels([50], [200], 0, 100)).toEqual([{ index: 0, x: 0 }]);
  });

  test('no ticks, no labels', () => {
    expect(placeTickLabels([], [], 0, 100)).toEqual([]);
  });
});
