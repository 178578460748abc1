import { act, render } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import type { MonitorStats } from '../../api/records';
import { dashboardStore } from '../../state/store';
import { DashboardCharts } from './DashboardCharts';

const STATS: MonitorStats = {
  total_visits: 10,
  by_day: [
    { date: '2025-06-01', category: 'seo', count: 4 },
    { date: '2025-06-02', category: 'seo', count: 3 },
  ],
  by_category: [
    { category: 'seo', label: 'SEO', count: 7 },
    { category: 'social', label: 'Social', count: 3 },
  ],
  by_bot: [],
  top_urls: [],
};

async function advance(ms: number) {
  for (let elapsed = 0; elapsed < ms; elapsed += 50) {
    await act(async () => {
      vi.advanceTimersByTime(50);
    });
  }
}

// The charts follow their area's width, which happy-dom never lays out.
const width = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'clientWidth');
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, 'clientWidth', { configurable: true, get: () => 600 });
});
afterAll(() => {
  if (width) Object.defineProperty(HTMLElement.prototype, 'clientWidth', width);
});

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance', 'Date'] });
  dashboardStore.setState({
    sites: [{ id: 'site-a', name: 'A', url: 'https://a.example', apiKey: 'k', type: 'crawlwatch-monitor', enabled: true }],
    activeSiteId: 'site-a',
    figuresSiteId: 'site-a',
    stats: STATS,
    error: null,
    isLoading: false,
  });
});

afterEach(() => {
  vi.useRealTimers();
});

describe('DashboardCharts', () => {
  test('the donut sweeps again only for new figures, not for a failed refresh or the same figures', async () => {
    const { container } = render(<DashboardCharts />);
    const labels = () => container.querySelectorAll('.chart-slice-label-text').length;
    await advance(2000);
    expect(labels()).toBe(2);

    // A refresh that fails: the loading flag and the error change, the statistics don't.
    act(() => dashboardStore.getState().setLoading(true));
    act(() => dashboardStore.getState().setError('HTTP 500'));
    act(() => dashboardStore.getState().setLoading(false));
    await advance(100);
    expect(labels()).toBe(2);

    // A refresh that brings the same figures in a new record.
    act(() => dashboardStore.getState().setStats(structuredClone(STATS)));
    await advance(100);
    expect(labels()).toBe(2);

    act(() =>
      dashboardStore.getState().setStats({ ...STATS, by_category: [{ category: 'seo', label: 'SEO', count: 1 }, ...STATS.by_category.slice(1)] }),
    );
    await advance(100);
    expect(labels()).toBe(0);
    await advance(1900);
    expect(labels()).toBe(2);
  });
});
