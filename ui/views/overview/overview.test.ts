import { describe, expect, test } from 'vitest';
import { SiteRefusal } from '../../api/fetchWithAuth';
import type { MonitorStats } from '../../api/records';
import { createLimiter } from './limiter';
import { loadOverview, type SiteOutcome } from './loadOverview';
import { previousPeriod } from '../../format/periods';
import { siteSummary } from './siteSummary';

const stats = (total: number, byDay: MonitorStats['by_day'] = [], byCategory: MonitorStats['by_category'] = []): MonitorStats => ({
  total_visits: total,
  by_day: byDay,
  by_category: byCategory,
  by_bot: [],
  top_urls: [],
});

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('loading every site', () => {
  test('at most four requests at once; a site that never answers holds back no other', async () => {
    let inFlight = 0;
    let most = 0;
    const client = {
      getStats(site: { url: string }): Promise<MonitorStats> {
        inFlight += 1;
        most = Math.max(most, inFlight);
        const done = <T>(value: Promise<T>) => value.finally(() => (inFlight -= 1));
        if (site.url === 'slow') return new Promise(() => undefined);
        if (site.url === 'refused') return done(Promise.reject(new SiteRefusal('Clé API invalide', 401)));
        if (site.url === 'broken') return done(Promise.reject(new SiteRefusal('HTTP 500', 500)));
        if (site.url === 'offline') return done(Promise.reject(new TypeError('Failed to fetch')));
        return done(new Promise((resolve) => setTimeout(() => resolve(stats(10)), 5)));
      },
    };
    const sites = ['slow', 'a', 'refused', 'b', 'broken', 'c', 'offline', 'd'].map((url) => ({ id: url, url, apiKey: 'k' }));
    const outcomes = new Map<string, SiteOutcome>();
    void loadOverview(sites, { start: '2025-06-01', end: '2025-06-14' }, client, (id, outcome) => outcomes.set(id, outcome));
    for (let i = 0; i < 50 && outcomes.size < 7; i++) await new Promise((resolve) => setTimeout(resolve, 10));
    expect(most).toBe(4);
    expect(outcomes.has('slow')).toBe(false);
    expect(Object.fromEntries([...outcomes].map(([id, o]) => [id, o.state]))).toEqual({
      a: 'ok', b: 'ok', c: 'ok', d: 'ok', refused: 'refused', broken: 'unreachable', offline: 'unreachable',
    });
    expect(outcomes.get('refused')).toMatchObject({ message: 'Clé API invalide' });
  });

  test('a task that throws before giving a promise frees its place', async () => {
    const limit = createLimiter(1);
    await expect(limit(() => { throw new Error('tout de suite'); })).rejects.toThrow('tout de suite');
    await expect(limit(() => Promise.resolve(2))).resolves.toBe(2);
    await tick();
  });
});

describe('previous period', () => {
  test.each([
    ['2025-06-01', '2025-06-14', '2025-05-18', '2025-05-31'],
    // Across a year's end, a leap day, and the days of the clock changes.
    ['2025-01-01', '2025-01-31', '2024-12-01', '2024-12-31'],
    ['2024-03-01', '2024-03-31', '2024-01-30', '2024-02-29'],
    ['2025-03-30', '2025-03-30', '2025-03-29', '2025-03-29'],
    ['2025-10-27', '2025-11-02', '2025-10-20', '2025-10-26'],
  ])('%s to %s follows %s to %s', (start, end, previousStart, previousEnd) => {
    expect(previousPeriod({ start, end })).toEqual({ start: previousStart, end: previousEnd });
  });

  test.each([['', '2025-06-14'], ['2025-06-14', '2025-06-01'], ['2025-02-30', '2025-03-01']])('%s to %s has none', (start, end) => {
    expect(previousPeriod({ start, end })).toBeNull();
  });
});

describe('a site row', () => {
  test('daily totals over every day of the range, the change and the leading category', () => {
    const current = stats(
      60,
      [
        { date: '2025-06-01', category: 'seo', count: 10 },
        { date: '2025-06-01', category: 'geo_ai', count: 5 },
        { date: '2025-06-03', category: 'seo', count: 45 },
        { date: '2025-07-01', category: 'seo', count: 999 },
      ],
      [
        { category: 'seo', label: 'SEO', count: 55 },
        { category: 'geo_ai', label: 'GEO / IA', count: 5 },
      ],
    );
    expect(siteSummary(current, stats(40), '2025-06-01', '2025-06-04')).toEqual({
      total: 60,
      change: { tone: 'positive', text: '+20 (+50%)' },
      noChange: null,
      daily: [15, 0, 45, 0],
      topCategory: { key: 'seo', label: 'SEO' },
    });
    // Recording began on 30/05, within the four days before: no change to read, and why.
    expect(siteSummary(current, stats(40), '2025-06-01', '2025-06-04', '2025-05-30')).toMatchObject({
      change: null,
      noChange: 'Pas de données avant le 30/05/2025',
    });
    // A previous period without visits has no percentage; no visits at all, no leading category.
    expect(siteSummary(stats(3), stats(0), '2025-06-01', '2025-06-01').change).toEqual({ tone: 'positive', text: '+3' });
    expect(siteSummary(stats(0), null, '2025-06-01', '2025-06-01')).toMatchObject({ change: null, topCategory: null, daily: [0] });
  });
});
