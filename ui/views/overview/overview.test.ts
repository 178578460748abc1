import { describe, expect, onTestFinished, test, vi } from 'vitest';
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
const NO_REFERRALS = { total: 0, by_source: [], by_day: [], top_pages: [], by_operator: [] };

describe('loading every site', () => {
  test('at most four requests at once; a site that never answers holds back no other', async () => {
    let inFlight = 0;
    let most = 0;
    const answer = <T>(site: { url: string }, value: T): Promise<T> => {
      inFlight += 1;
      most = Math.max(most, inFlight);
      const done = <R>(promise: Promise<R>) => promise.finally(() => (inFlight -= 1));
      if (site.url === 'slow') return new Promise(() => undefined);
      if (site.url === 'refused') return done(Promise.reject(new SiteRefusal('Clé API invalide', 401)));
      if (site.url === 'broken') return done(Promise.reject(new SiteRefusal('HTTP 500', 500)));
      if (site.url === 'offline') return done(Promise.reject(new TypeError('Failed to fetch')));
      return done(new Promise((resolve) => setTimeout(() => resolve(value), 5)));
    };
    const client = {
      getStats: (site: { url: string }) => answer(site, stats(10)),
      // A plugin from before referrals has no such route: its site stays reachable.
      getReferrals: (site: { url: string }) =>
        site.url === 'a'
          ? Promise.reject(new SiteRefusal('Aucune route', 404))
          : answer(site, { ...NO_REFERRALS, total: 3 }),
      // When it began recording takes a place like the others; its failure only leaves the change as it is.
      getDatabaseInfo: (site: { url: string }) =>
        site.url === 'c' ? Promise.reject(new SiteRefusal('HTTP 500', 500)) : answer(site, { total_rows: 1, recording_since: '2020-01-01' }),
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
    expect(['a', 'b'].map((id) => (outcomes.get(id) as { summary: { referrals: number | null } }).summary.referrals)).toEqual([null, 3]);
    expect((outcomes.get('c') as { summary: { change: unknown } }).summary.change).toEqual({ tone: 'neutral', text: '0 (0%)' });
  });

  // Sites that hang fill every place at first; each lets the next go after a while, so the healthy ones
  // all answer long before the hanging ones time out, and a round abandoned sends nothing more.
  test('hanging sites give up their places; an abandoned round stops', async () => {
    vi.useFakeTimers();
    onTestFinished(() => {
      vi.useRealTimers();
    });
    const asked: string[] = [];
    const answer = <T>(site: { url: string }, value: T, signal?: AbortSignal): Promise<T> => {
      asked.push(site.url);
      if (site.url.startsWith('hang')) {
        return new Promise((_, reject) => signal?.addEventListener('abort', () => reject(new Error('Requête abandonnée'))));
      }
      return new Promise((resolve) => setTimeout(() => resolve(value), 100));
    };
    const client = {
      getStats: (site: { url: string }, _s: string, _e: string, signal?: AbortSignal) => answer(site, stats(1), signal),
      getReferrals: (site: { url: string }, _s: string, _e: string, signal?: AbortSignal) => answer(site, NO_REFERRALS, signal),
      getDatabaseInfo: (site: { url: string }, signal?: AbortSignal) => answer(site, { total_rows: 1 }, signal),
    };
    const sites = [...['hang1', 'hang2', 'hang3', 'hang4', 'hang5', 'hang6'], ...Array.from({ length: 20 }, (_, i) => `ok${i}`)].map(
      (url) => ({ id: url, url, apiKey: 'k' }),
    );
    const outcomes = new Map<string, SiteOutcome>();
    const round = new AbortController();
    const limit = createLimiter(4, { releaseAfterMs: 3000, maxInFlight: 12 });
    void loadOverview(sites, { start: '2025-06-01', end: '2025-06-14' }, client, (id, o) => outcomes.set(id, o), limit, round.signal);
    await vi.advanceTimersByTimeAsync(15_000);
    expect([...outcomes.keys()].sort()).toEqual(sites.filter((s) => s.url.startsWith('ok')).map((s) => s.id).sort());
    round.abort();
    const before = asked.length;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(asked.length).toBe(before);
    expect(outcomes.size).toBe(20);
  });

  test('sites that were slow last time are asked after the others', async () => {
    const asked: string[] = [];
    const client = {
      getStats(site: { url: string }): Promise<MonitorStats> {
        asked.push(site.url);
        return Promise.resolve(stats(1));
      },
      getReferrals: () => Promise.resolve(NO_REFERRALS),
    };
    const sites = ['a', 'b', 'c', 'd'].map((url) => ({ id: url, url, apiKey: 'k' }));
    await loadOverview(sites, { start: '2025-06-01', end: '2025-06-01' }, client, () => undefined, createLimiter(1), undefined, new Set(['a', 'c']));
    expect(asked.filter((_, i) => i % 2 === 0)).toEqual(['b', 'd', 'a', 'c']);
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
    const sent = { total: 7, by_source: [], by_day: [], top_pages: [], by_operator: [] };
    expect(siteSummary(current, stats(40), '2025-06-01', '2025-06-04', { sent })).toEqual({
      total: 60,
      change: { tone: 'positive', text: '+20 (+50%)' },
      noChange: null,
      daily: [15, 0, 45, 0],
      topCategory: { key: 'seo', label: 'SEO' },
      referrals: 7,
      silent: [],
    });
    // Recording began on 30/05, within the four days before: no change to read, and why.
    expect(siteSummary(current, stats(40), '2025-06-01', '2025-06-04', { recordingSince: '2025-05-30' })).toMatchObject({
      change: null,
      noChange: 'Pas de données avant le 30/05/2025',
    });
    // A previous period without visits has no percentage; no visits at all, no leading category.
    expect(siteSummary(stats(3), stats(0), '2025-06-01', '2025-06-01').change).toEqual({ tone: 'positive', text: '+3' });
    expect(siteSummary(stats(0), null, '2025-06-01', '2025-06-01')).toMatchObject({ change: null, topCategory: null, daily: [0], referrals: null });
  });
});
