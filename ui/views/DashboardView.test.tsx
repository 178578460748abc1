import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import type { MonitorStats } from '../api/records';
import { formatCount } from '../format';
import { dashboardStore } from '../state/store';
import { DashboardView } from './DashboardView';
import { readableAddress } from './readableAddress';
import type { DemoSite } from './testing/demoSite';
import { DEMO_NOW, addDemoSite as addSite, resetDashboardStore, serverStats, startTodayDemoSite } from './testing/demoDashboard';

let demo: DemoSite;

beforeAll(async () => {
  // The server's data and "today" are fixed; the page's clock agrees with it.
  vi.setSystemTime(DEMO_NOW);
  demo = await startTodayDemoSite({ delayMs: 300 });
});

afterAll(async () => {
  await demo.close();
  vi.useRealTimers();
});

beforeEach(() => {
  demo.setFailMode(null);
  demo.clearRequests();
  resetDashboardStore();
});

const addDemoSite = (name: string, prefix = '') => addSite(demo, name, prefix);

const statsRequests = () => demo.requests.filter((r) => r.method === 'GET' && r.path.endsWith('/stats'));
const texts = (root: ParentNode, selector: string) => [...root.querySelectorAll(selector)].map((e) => e.textContent);
const dateInputs = (container: HTMLElement) => [...container.querySelectorAll<HTMLInputElement>('.date-picker input.date-field')];
const refreshButton = () => screen.getByRole<HTMLButtonElement>('button', { name: 'Actualiser' });

describe('DashboardView', () => {
  test('without an active site only the empty state shows and nothing is asked', () => {
    dashboardStore.setState({ error: 'HTTP 500', stats: { total_visits: 3, by_day: [], by_category: [], by_bot: [], top_urls: [] } });
    const { container } = render(<DashboardView />);
    expect(container.querySelector('.dashboard-empty')?.textContent).toBe(
      'Aucun site sélectionnéAjoutez un site dans les paramètres pour commencer.',
    );
    expect(container.querySelector('.alert, .stats-grid')).toBeNull();
    expect(demo.requests).toEqual([]);
  });

  test('a long site name is cut in the header, whole with the address on hover', () => {
    const name = 'Blog '.repeat(100);
    const id = addDemoSite(name);
    // Its key still awaited from the keychain: nothing is asked, only the header is drawn.
    dashboardStore.setState({ keyStates: { [id]: 'waiting' } });
    const { container } = render(<DashboardView />);
    const badge = container.querySelector<HTMLElement>('.dashboard-header .site-badge')!;
    expect(badge.textContent).toBe(`${name.slice(0, 200)}…`);
    expect(badge.title).toBe(`${name}\n${demo.url}`);
    expect(demo.requests).toEqual([]);
  });

  test('loads the active site at once with the stored range and shows what the server answers', async () => {
    addDemoSite('Démo');
    const { container } = render(<DashboardView />);
    await waitFor(() => expect(container.querySelector('.stat-db')).not.toBeNull());
    // With the fourteen days before, for the cards' change, asked once the figures are shown.
    await waitFor(() => expect(statsRequests()).toHaveLength(2));
    expect(statsRequests().map((r) => r.query)).toEqual(
      expect.arrayContaining([
        [
          ['start_date', '2025-06-01'],
          ['end_date', '2025-06-14'],
        ],
        [
          ['start_date', '2025-05-18'],
          ['end_date', '2025-05-31'],
        ],
      ]),
    );

    const expected = await serverStats(demo, '2025-06-01', '2025-06-14');
    expect(container.querySelector('.site-badge')?.textContent).toBe('Démo');
    // French on screen whatever the system locale, the same date texts underneath.
    expect(dateInputs(container).map((input) => input.value)).toEqual(['01/06/2025', '14/06/2025']);
    expect(dateInputs(container).map((input) => input.dataset.value)).toEqual(['2025-06-01', '2025-06-14']);
    expect(container.querySelector('.header-range')?.textContent).toBe('du 01/06/2025 au 14/06/2025');
    expect(texts(container, '.stat-total .stat-value')).toEqual([formatCount(expected.total_visits)]);
    const cardTexts = [...container.querySelectorAll('.stat-card:not(.stat-total):not(.stat-db):not(.stat-referrals)')].map(
      (card) => texts(card, '.stat-value, .stat-label').join(''),
    );
    expect(cardTexts).toEqual(
      expected.by_category.map((c) => formatCount(c.count) + c.label),
    );

    const [botTable, urlTable] = container.querySelectorAll('.table-container table');
    expect(texts(botTable, 'tbody .bot-name .name-with-mark .site-text')).toEqual(expected.by_bot.slice(0, 20).map((b) => b.bot_name));
    expect(texts(botTable, 'tbody .count')).toEqual(expected.by_bot.slice(0, 20).map((b) => formatCount(b.count)));
    const urlCells = [...urlTable.querySelectorAll<HTMLElement>('tbody .url-cell')];
    // Whole addresses, decoded: the style sheet cuts them only where the column has no more room.
    expect(urlCells.map((cell) => [cell.textContent, cell.title])).toEqual(
      expected.top_urls.map((u) => [readableAddress(u.url), readableAddress(u.url)]),
    );
    expect(urlCells.some((cell) => cell.textContent!.length > 50)).toBe(true);
  });

  test('edited dates wait for "Actualiser"; the button is disabled and turns while loading', async () => {
    addDemoSite('Démo');
    const { container } = render(<DashboardView />);
    await waitFor(() => expect(container.querySelector('.stat-db')).not.toBeNull());
    await waitFor(() => expect(statsRequests()).toHaveLength(2));
    demo.setFailMode('slow');

    const [start, end] = dateInputs(container);
    fireEvent.input(start, { target: { value: '01/05/2025' } });
    fireEvent.input(end, { target: { value: '' } });
    expect(statsRequests()).toHaveLength(2);

    fireEvent.click(refreshButton());
    expect(refreshButton().disabled).toBe(true);
    expect(refreshButton().querySelector('svg')?.classList.contains('spinning')).toBe(true);
    await waitFor(() => expect(refreshButton().disabled).toBe(false));
    // A cleared field is left out of the request; a range without an end has no period before it.
    expect(statsRequests()).toHaveLength(3);
    expect(statsRequests()[2].query).toEqual([['start_date', '2025-05-01']]);
    expect(dashboardStore.getState().dateRange).toEqual({ start: '2025-05-01', end: '' });
    expect(refreshButton().querySelector('svg')?.classList.contains('spinning')).toBe(false);
  });

  test('choosing another site loads it with the edited dates; its failure stands alone, with its status, not over the other site’s figures', async () => {
    addDemoSite('Démo');
    const failing = addDemoSite('En panne', '/_fail/no-message');
    const { container } = render(<DashboardView />);
    await waitFor(() => expect(container.querySelector('.stat-db')).not.toBeNull());
    fireEvent.input(dateInputs(container)[0], { target: { value: '10/06/2025' } });
    act(() => dashboardStore.getState().setActiveSite(failing));
    // At once: the loading state in place of the figures, under the new site's name.
    expect(container.querySelector('.figures-loading')?.textContent).toBe('Chargement des données de En panne…');
    expect(container.querySelector('.stats-grid, .header-range')).toBeNull();
    await waitFor(() => expect(container.querySelector('.alert-error .alert-message')?.textContent).toBe('HTTP 403'));
    expect(container.querySelector('.alert-error .alert-details')?.textContent).toMatch(/^Statut HTTP 403 \(clé refusée/);

    const last = statsRequests().find((r) => r.query[0]?.[1] === '2025-06-10')!;
    expect(last.path.startsWith('/_fail/no-message/')).toBe(true);
    expect(last.query).toEqual([
      ['start_date', '2025-06-10'],
      ['end_date', '2025-06-14'],
    ]);
    expect(container.querySelector('.site-badge')?.textContent).toBe('En panne');
    expect(container.querySelectorAll('.stat-card, .chart-card, .table-card')).toHaveLength(0);
    expect(dashboardStore.getState().dateRange).toEqual({ start: '2025-06-01', end: '2025-06-14' });
  });

  test('server text is shown as text, never as markup', async () => {
    addDemoSite('Démo', '/_fail/markup');
    const { container } = render(<DashboardView />);
    await waitFor(() => expect(container.querySelector('.bot-name')).not.toBeNull());
    expect(container.querySelector('.bot-name')?.textContent).toContain('<img src=x onerror=alert(1)>');
    expect(container.querySelector('img, b')).toBeNull();
  });

  test('a malformed record shows neutral values instead of breaking the view', async () => {
    const malformed = {
      by_day: [{ date: '2025-02-30', category: 'seo', count: 2 }, { category: 'seo' }],
      by_category: [{ category: 'seo' }, { category: 'rss', label: 'Flux', count: 4 }],
      by_bot: [{ bot_name: { nom: 'objet' }, category: 'seo' }],
      top_urls: [{ count: 3 }],
    } as unknown as MonitorStats;
    // A refresh of the same site and range fails, so the malformed record stays on screen.
    const id = addDemoSite('Démo', '/_fail/no-message');
    dashboardStore.setState({ stats: malformed, databaseInfo: { size_mb: 2.5 } as never, figuresSiteId: id });
    const { container } = render(<DashboardView />);
    await waitFor(() => expect(container.querySelector('.alert-error')).not.toBeNull());

    expect(texts(container, '.stat-value')).toEqual(['-', '-', '4', '-', '2.5 MB']);
    expect(texts(container, '.stat-label')).toEqual(['Visites totales', '-', 'Flux', 'Visiteurs envoyés par les IA', '- enregistrements']);
    const [seoCard, unknownCard] = container.querySelectorAll<HTMLElement>(
      '.stat-card:not(.stat-total):not(.stat-db):not(.stat-referrals)',
    );
    expect(seoCard.style.borderLeftColor).not.toBe('');
    expect(unknownCard.style.borderLeftColor).toBe('');
    const rows = [...container.querySelectorAll('tbody tr')].map((row) => texts(row, 'td'));
    expect(rows).toEqual([
      ['-', '-', '-', '-', '—'],
      ['-', '3', '-'],
    ]);
    expect(container.querySelector('.category-badge')?.getAttribute('style')).toContain('#4285f4');
  });
});
