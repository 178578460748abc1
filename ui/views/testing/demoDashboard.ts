// The set-up the view tests share: a demo site whose "today" the page's clock
// agrees with, and the store emptied between tests.
import { act } from '@testing-library/react';
import { afterAll, beforeAll, beforeEach, vi } from 'vitest';
import type { MonitorStats } from '../../api/records';
import type { DateRange } from '../../state/dateRange';
import { createSite } from '../../state/site';
import { dashboardStore } from '../../state/store';
import { startDemoSite, type DemoSite, type DemoSiteOptions } from './demoSite';

/** The demo server's today, and noon of that day for the page's frozen clock. */
export const DEMO_TODAY = '2025-06-15';
export const DEMO_NOW = new Date(2025, 5, 15, 12, 0);

/** Starts the demo site on DEMO_TODAY; freeze the clock at DEMO_NOW beside it. */
export function startTodayDemoSite(options: Omit<DemoSiteOptions, 'today'> = {}): Promise<DemoSite> {
  return startDemoSite({ today: DEMO_TODAY, ...options });
}

/** No sites, no figures, no load running, this range; the stored record is gone too. */
export function resetDashboardStore(dateRange: DateRange = { start: '2025-06-01', end: '2025-06-14' }): void {
  localStorage.clear();
  dashboardStore.setState({
    sites: [],
    activeSiteId: null,
    stats: null,
    previousStats: null,
    databaseInfo: null,
    comparison: null,
    figuresSiteId: null,
    comparisonSiteId: null,
    keyStates: {},
    isLoading: false,
    error: null,
    dateRange,
  });
}

/** Registers a site on the demo server (the first becomes active); `prefix` picks a failure mode for every request to it. */
export function addDemoSite(demo: DemoSite, name: string, prefix = ''): string {
  const site = createSite(name, demo.url + prefix, demo.apiKey);
  act(() => dashboardStore.getState().addSite(site));
  return site.id;
}

/** What the demo server itself answers for a range, to compare a view with. */
export async function serverStats(demo: DemoSite, start: string, end: string): Promise<MonitorStats> {
  const response = await fetch(`${demo.url}/wp-json/crawlwatch-monitor/v1/stats?start_date=${start}&end_date=${end}`, {
    headers: { 'X-Crawlwatch-API-Key': demo.apiKey },
  });
  return (await response.json()) as MonitorStats;
}

/**
 * For a test file: the demo site on DEMO_TODAY with the page's clock at
 * DEMO_NOW, and before each test no failure mode, no requests recorded, no
 * robots.txt rules and an empty store on `range`. Gives the site to the tests.
 */
export function demoSiteForTests(range?: DateRange): () => DemoSite {
  let demo: DemoSite;
  beforeAll(async () => {
    vi.setSystemTime(DEMO_NOW);
    demo = await startTodayDemoSite();
  });
  afterAll(async () => {
    await demo.close();
    vi.useRealTimers();
  });
  beforeEach(() => {
    demo.setFailMode(null);
    demo.clearRequests();
    demo.clearRobotsRules();
    resetDashboardStore(range);
  });
  return () => demo;
}
