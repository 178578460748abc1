import { describe, expect, test } from 'vitest';
import { MAX_DAILY_POINTS, thinDays } from './thinDays';

const days = (n: number) => Array.from({ length: n }, (_, i) => i);

describe('thinDays', () => {
  test('five years of days are all drawn, as the same list', () => {
    const rows = days(MAX_DAILY_POINTS);
    expect(thinDays(rows)).toBe(rows);
    expect(MAX_DAILY_POINTS).toBeGreaterThanOrEqual(365 * 5 + 1);
  });

  test.each([
    [MAX_DAILY_POINTS + 1],
    [20 * 365],
    [1_000_000],
  ])('%i days: at most the limit, evenly spread, first and last kept, in order', (n) => {
    const thinned = thinDays(days(n));
    expect(thinned).toHaveLength(MAX_DAILY_POINTS);
    expect(thinned[0]).toBe(0);
    expect(thinned.at(-1)).toBe(n - 1);
    const steps = thinned.slice(1).map((day, i) => day - thinned[i]);
    expect(Math.min(...steps)).toBeGreaterThanOrEqual(1);
    expect(Math.max(...steps) - Math.min(...steps)).toBeLessThanOrEqual(1);
  });

  test('a tiny limit still keeps the newest days', () => {
    expect(thinDays(days(10), 2)).toEqual([0, 9]);
    expect(thinDays(days(10), 1)).toEqual([9]);
  });
});
