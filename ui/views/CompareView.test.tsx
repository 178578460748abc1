import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import type { PeriodComparison } from '../api/records';
import { formatCount } from '../format';
import { dashboardStore } from '../state/store';
import { createSite } from '../state/site';
import { CompareView } from './CompareView';
import { startDemoSite, type DemoSite } from './testing/demoSite';

let demo: DemoSite;

beforeAll(async () => {
  // The default periods count back from today: the page's clock and the server agree on it.
  vi.setSystemTime(new Date(2025, 5, 15, 0, 30));
  demo = await startDemoSite({ today: '2025-06-15', delayMs: 300 });
});

afterAll(async () => {
  await demo.close();
  vi.useRealTimers();
});

beforeEach(() => {
  localStorage.clear();
  demo.setFailMode(null);
  demo.clearRequests();
  dashboardStore.setState({ sites: [], activeSiteId: null, comparison: null, comparisonSiteId: null, error: null, stats: null });
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

function addDemoSite(name: string, prefix = ''): string {
  const site = createSite(name, demo.url + prefix, demo.apiKey);
  act(() => dashboardStore.getState().addSite(site));
  return site.id;
}

async function serverComparison(query: string): Promise<PeriodComparison> {
  const response = await fetch(`${demo.url}/wp-json/crawlwatch-monitor/v1/compare?${query}`, {
    headers: { 'X-Crawlwatch-API-Key': demo.apiKey },
  });
  return (await response.json()) as PeriodComparison;
}

const texts = (root: ParentNode, selector: string) => [...root.querySelectorAll(selector)].map((e) => e.textContent);
const compareButton = () => screen.getByRole<HTMLButtonElement>('button', { name: 'Comparer' });
const dateFields = (container: HTMLElement) => [...container.querySelectorAll<HTMLInputElement>('.date-inputs input.date-field')];
const compareRequests = () => demo.requests.filter((r) => r.method === 'GET' && r.path.endsWith('/compare'));

const RECORD: PeriodComparison = {
  period1: { start: '2025-01-01', end: '2025-01-31', total: 1000 },
  period2: { start: '2025-02-01', end: '2025-02-28', total: 1025 },
  diff: 25,
  diff_percent: 0,
  by_category: [],
  by_bot: [],
};

describe('CompareView', () => {
  test('without an active site only the empty state shows, not a stored comparison', () => {
    dashboardStore.setState({ comparison: RECORD, error: 'HTTP 500' });
    const { container } = render(<CompareView />);
    expect(container.querySelector('.dashboard-empty')?.textContent).toBe(
      'Aucun site sélectionnéSélectionnez un site pour comparer les périodes.',
    );
    expect(container.querySelector('.compare-page')).toBeNull();
  });

  test('compares the default periods and shows what the server answers', async () => {
    addDemoSite('Démo');
    const { container } = render(<CompareView />);
    const fields = dateFields(container);
    // Half an hour after local midnight: the local day, not the UTC one.
    expect(fields.map((f) => f.dataset.value)).toEqual(['2025-04-16', '2025-05-15', '2025-05-16', '2025-06-15']);
    expect(fields.map((f) => f.value)).toEqual(['16/04/2025', '15/05/2025', '16/05/2025', '15/06/2025']);
    expect(texts(container, '.date-inputs label')).toEqual(['Du', 'Au', 'Du', 'Au']);

    fireEvent.click(compareButton());
    expect(compareButton().disabled).toBe(true);
    await waitFor(() => expect(container.querySelector('.comparison-results')).not.toBeNull());
    expect(compareButton().disabled).toBe(false);

    const query = 'period1_start=2025-04-16&period1_end=2025-05-15&period2_start=2025-05-16&period2_end=2025-06-15';
    expect(compareRequests().map((r) => new URLSearchParams(r.query).toString())).toEqual([query]);
    const expected = await serverComparison(query);

    expect(texts(container, '.period-dates')).toEqual(['16/04/2025 - 15/05/2025', '16/05/2025 - 15/06/2025']);
    expect(texts(container, '.period-total')).toEqual([formatCount(expected.period1.total), formatCount(expected.period2.total)]);
    const [categoryTable, botTable] = container.querySelectorAll('.tables-grid table');
    expect(texts(categoryTable, 'tbody tr td:first-child')).toEqual(expected.by_category.map((c) => c.label));
    expect(texts(botTable, 'tbody tr:not(.more-rows) td:first-child')).toEqual(expected.by_bot.slice(0, 15).map((b) => b.bot_name));
    expect(expected.by_bot.length).toBeGreaterThan(15);
    expect(texts(botTable, '.more-rows')).toEqual([`… et ${expected.by_bot.length - 15} autresTout afficher`]);
    expect(container.querySelector('.dashboard-header .site-badge')?.textContent).toBe('Démo');
    expect(container.querySelector('.header-range')?.textContent).toBe(
      'Période 1\u202F: 16/04/2025 - 15/05/2025 · Période 2\u202F: 16/05/2025 - 15/06/2025',
    );
  });

  test('results belong to their site: another site shows none, its failure shows over nothing, the first site’s come back', async () => {
    addDemoSite('Démo');
    const failing = addDemoSite('En panne', '/_fail/no-message');
    const { container } = render(<CompareView />);
    fireEvent.click(compareButton());
    await waitFor(() => expect(container.querySelector('.comparison-results')).not.toBeNull());
    const shown = container.querySelector('.comparison-results')?.textContent;

    act(() => dashboardStore.getState().setActiveSite(failing));
    expect(container.querySelector('.comparison-results')).toBeNull();
    expect(container.querySelector('.site-badge')?.textContent).toBe('En panne');
    fireEvent.click(compareButton());
    await waitFor(() => expect(container.querySelector('.alert-error .alert-message')?.textContent).toBe('HTTP 403'));
    expect(compareButton().disabled).toBe(false);
    expect(container.querySelector('.comparison-results')).toBeNull();

    act(() => dashboardStore.getState().setActiveSite(dashboardStore.getState().sites[0].id));
    expect(container.querySelector('.comparison-results')?.textContent).toBe(shown);
    // A new record replaces the contents in the same block, so it does not fade in again.
    const results = container.querySelector('.comparison-results');
    demo.setFailMode('slow');
    fireEvent.input(dateFields(container)[0], { target: { value: '01/04/2025' } });
    fireEvent.click(compareButton());
    expect(container.querySelector('.alert-error')).toBeNull();
    expect(compareButton().querySelector('svg')?.classList.contains('spinning')).toBe(true);
    await waitFor(() => expect(container.querySelector('.comparison-results')?.textContent).not.toBe(shown));
    expect(container.querySelector('.comparison-results')).toBe(results);
    expect(compareRequests().at(-1)?.query).toContainEqual(['period1_start', '2025-04-01']);
  });

  test('a slow answer for the site the user left is dropped, and the button is free at once', async () => {
    addDemoSite('Démo');
    const other = addDemoSite('Autre');
    demo.setFailMode('slow');
    const { container } = render(<CompareView />);
    fireEvent.click(compareButton());
    expect(compareButton().disabled).toBe(true);
    act(() => dashboardStore.getState().setActiveSite(other));
    expect(compareButton().disabled).toBe(false);
    await waitFor(() => expect(compareRequests()).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(container.querySelector('.comparison-results')).toBeNull();
    expect(dashboardStore.getState().comparison).toBeNull();
  });

  test('summary signs: a rise with a zero percentage, and a record with broken members', () => {
    const id = addDemoSite('Démo');
    const broken = {
      ...RECORD,
      period2: { start: '2025-02-30', end: 'demain' },
      by_category: [{ label: 'SEO', period1: 4, period2: 4, diff: 0, diff_percent: 12.5 }],
      by_bot: [{ bot_name: { nom: 'objet' }, diff: -3 }],
    } as unknown as PeriodComparison;
    dashboardStore.setState({ comparison: broken, comparisonSiteId: id });
    const { container } = render(<CompareView />);

    const diff = container.querySelector('.comparison-diff')!;
    expect([diff.querySelector('.diff-value')?.className, diff.querySelector('.diff-value')?.textContent]).toEqual([
      'diff-value positive',
      '+25',
    ]);
    expect([diff.querySelector('.diff-percent')?.className, diff.querySelector('.diff-percent')?.textContent]).toEqual([
      'diff-percent neutral',
      '0%',
    ]);
    expect(texts(container, '.period-dates')).toEqual(['01/01/2025 - 31/01/2025', '- - -']);
    expect(texts(container, '.period-total')).toEqual([formatCount(1000), '-']);
    const rows = [...container.querySelectorAll('.tables-grid tbody tr')].map((row) => texts(row, 'td'));
    expect(rows).toEqual([
      ['SEO', '4', '4', '0 (0%)', '-'],
      ['-', '-', '-', '-3 (%)', '-'],
    ]);
    expect([...container.querySelectorAll('.variation')].map((v) => v.className)).toEqual([
      'variation neutral',
      'variation negative',
    ]);
  });
});
