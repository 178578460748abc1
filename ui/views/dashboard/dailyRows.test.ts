import { describe, expect, test } from 'vitest';
import type { DayCategoryCount, MonitorStats } from '../../api/records';
import { buildDailyRows } from './dailyRows';

function statsWithDays(by_day: DayCategoryCount[]): MonitorStats {
  return { total_visits: 0, by_day, by_category: [], by_bot: [], top_urls: [] };
}

describe('buildDailyRows', () => {
  test('no statistics give no rows', () => {
    expect(buildDailyRows(null)).toEqual([]);
  });

  test('one row per date, oldest first, whatever order the days arrive in', () => {
    const rows = buildDailyRows(
      statsWithDays([
        { date: '2024-06-03', category: 'seo', count: 3 },
        { date: '2024-05-31', category: 'seo', count: 1 },
        { date: '2024-06-01', category: 'geo_ai', count: 2 },
        { date: '2024-05-31', category: 'social', count: 4 },
      ]),
    );
    expect(rows).toEqual([
      { date: '2024-05-31', seo: 1, social: 4 },
      { date: '2024-06-01', geo_ai: 2 },
      { date: '2024-06-03', seo: 3 },
    ]);
  });

  test('a repeated date and category keeps the later count', () => {
    const rows = buildDailyRows(
      statsWithDays([
        { date: '2024-06-01', category: 'seo', count: 5 },
        { date: '2024-06-01', category: 'other', count: 1 },
        { date: '2024-06-01', category: 'seo', count: 2 },
      ]),
    );
    expect(rows).toEqual([{ date: '2024-06-01', seo: 2, other: 1 }]);
  });

  test('a category absent on a day has no member there, not a zero', () => {
    const [row] = buildDailyRows(statsWithDays([{ date: '2024-06-01', category: 'seo', count: 0 }]));
    expect(row).toEqual({ date: '2024-06-01', seo: 0 });
    expect('geo_ai' in row).toBe(false);
  });

  test('an unknown category is kept in the rows', () => {
    expect(buildDailyRows(statsWithDays([{ date: '2024-06-01', category: 'rss', count: 7 }]))).toEqual([
      { date: '2024-06-01', rss: 7 },
    ]);
  });

  // Records that reach the store malformed must still give drawable rows.
  test('elements lacking a field are skipped or leave a gap', () => {
    const malformed = [
      { category: 'seo', count: 9 },
      { date: '2024-06-02', category: 'seo' },
      { date: '2024-06-02', category: 'date', count: 4 },
      null,
      { date: '2024-06-01', category: 'seo', count: 1 },
    ] as unknown as DayCategoryCount[];
    expect(buildDailyRows(statsWithDays(malformed))).toEqual([
      { date: '2024-06-01', seo: 1 },
      { date: '2024-06-02' },
    ]);
    expect(buildDailyRows({ by_day: undefined } as unknown as MonitorStats)).toEqual([]);
  });
});
