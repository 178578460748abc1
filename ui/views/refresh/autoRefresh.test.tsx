import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { monitorClient } from '../../api/monitorClient';
import type { MonitorStats } from '../../api/records';
import { dashboardStore } from '../../state/store';
import type { Site } from '../../state/site';
import { DashboardView } from '../DashboardView';
import { OverviewView } from '../OverviewView';

// The views' automatic refresh under a fake clock, with a client whose
// answers the test settles by hand: one load per site at a time, nothing
// while the window is hidden, the figures on screen kept meanwhile.

const site = (id: string): Site => ({ id, name: id, url: `https://${id}.fr`, apiKey: 'k', type: 'crawlwatch-monitor', enabled: true });
const stats = (total: number): MonitorStats => ({ total_visits: total, by_day: [], by_category: [], by_bot: [], top_urls: [] });
const WEEK = { start: '2025-06-09', end: '2025-06-15' };
const MINUTE = 60_000;

interface Call {
  site: string;
  resolve(total: number): void;
}

let calls: Call[];
let hidden: boolean;

function setHidden(value: boolean): void {
  hidden = value;
  act(() => {
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

/** Lets the clock run and the settled answers reach the view. */
async function pass(ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const asked = (id: string) => calls.filter((call) => call.site === id).length;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  vi.setSystemTime(new Date(2025, 5, 15, 12, 0));
  localStorage.clear();
  calls = [];
  hidden = false;
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
  // The range asked for holds today; the period before it (the cards' change) is answered at once.
  vi.spyOn(monitorClient, 'getStats').mockImplementation((target, start) => {
    if (start !== WEEK.start) return Promise.resolve(stats(1));
    return new Promise((resolve) => calls.push({ site: target.url, resolve: (total) => resolve(stats(total)) }));
  });
  vi.spyOn(monitorClient, 'getDatabaseInfo').mockResolvedValue({ size_mb: 1, total_rows: 10 });
  vi.spyOn(monitorClient, 'getReferrals').mockResolvedValue({ total: 0, by_source: [], by_day: [], top_pages: [], by_operator: [] });
  dashboardStore.setState({
    sites: [site('a'), site('b')],
    activeSiteId: 'a',
    keyStates: {},
    stats: null,
    previousStats: null,
    databaseInfo: null,
    figuresSiteId: null,
    isLoading: false,
    error: null,
    dateRange: WEEK,
    autoRefresh: '1',
  });
});

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
  Reflect.deleteProperty(document, 'visibilityState');
});

describe('automatic refresh', () => {
  test('the dashboard skips a tick while its load runs, waits while hidden and reloads once when shown', async () => {
    const { container } = render(<DashboardView />);
    const total = () => container.querySelector('.stat-total .stat-value')?.textContent;
    const turning = () => container.querySelector('.spinning') !== null;
    expect(calls).toHaveLength(1);
    expect(turning()).toBe(true);
    calls[0].resolve(100);
    await pass(0);
    expect(total()).toBe('100');

    await pass(MINUTE);
    expect(calls).toHaveLength(2);
    // The figures stay while the new ones are asked for, quietly, and no second load joins this one.
    expect(total()).toBe('100');
    expect(container.querySelector('.figures-loading')).toBeNull();
    expect(turning()).toBe(false);
    await pass(2 * MINUTE);
    expect(calls).toHaveLength(2);
    calls[1].resolve(120);
    await pass(0);
    expect(total()).toBe('120');

    await pass(MINUTE);
    expect(calls).toHaveLength(3);
    calls[2].resolve(130);
    await pass(0);

    setHidden(true);
    await pass(5 * MINUTE);
    expect(calls).toHaveLength(3);
    setHidden(false);
    await pass(0);
    expect(calls).toHaveLength(4);
    calls[3].resolve(140);
    // Shown again without a missed tick: nothing extra; the timer goes on from the reload.
    setHidden(true);
    setHidden(false);
    await pass(MINUTE - 1);
    expect(calls).toHaveLength(4);
    await pass(1);
    expect(calls).toHaveLength(5);
  });

  test('the overview reloads every site but one still loading, keeping the rows meanwhile', async () => {
    render(<OverviewView onOpenSite={() => undefined} />);
    const text = (id: string) => document.querySelector(`tr[data-site-id="${id}"]`)!.textContent;
    expect(calls.map((call) => call.site)).toEqual(['https://a.fr', 'https://b.fr']);
    calls[0].resolve(100);
    await pass(0);
    expect(text('a')).toContain('100');

    // b has not answered: the tick asks a again, not b.
    await pass(MINUTE);
    expect([asked('https://a.fr'), asked('https://b.fr')]).toEqual([2, 1]);
    expect(text('a')).toContain('100');
    calls[2].resolve(150);
    calls[1].resolve(70);
    await pass(0);
    expect(text('a')).toContain('150');
    expect(text('b')).toContain('70');

    setHidden(true);
    await pass(3 * MINUTE);
    expect(calls).toHaveLength(3);
    setHidden(false);
    await pass(0);
    expect([asked('https://a.fr'), asked('https://b.fr')]).toEqual([3, 2]);
  });

  test('a range that ends before today is never reloaded', async () => {
    dashboardStore.setState({ dateRange: { start: '2025-06-01', end: '2025-06-14' } });
    render(<DashboardView />);
    await pass(10 * MINUTE);
    expect(calls).toHaveLength(0);
    expect(vi.mocked(monitorClient.getStats).mock.calls.filter(([, start]) => start === '2025-06-01')).toHaveLength(1);
  });
});
