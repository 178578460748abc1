import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { parse } from 'csv-parse/sync';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import type { MonitorStats } from '../api/records';
import { dashboardStore } from '../state/store';
import { createSite } from '../state/site';
import { DashboardView } from './DashboardView';
import { startDemoSite, type DemoSite } from './testing/demoSite';

const TODAY = '2025-06-15';
let demo: DemoSite;

/** The shell's message handler, answering each save as the test says. */
interface Sent {
  command: string;
  args: { name: string; data: string };
}
let sent: Sent[] = [];
let answer: (message: Sent) => unknown = () => ({ ok: true, value: null });

beforeAll(async () => {
  vi.setSystemTime(new Date(2025, 5, 15, 12, 0));
  demo = await startDemoSite({ today: TODAY, delayMs: 50 });
});

afterAll(async () => {
  await demo.close();
  vi.useRealTimers();
});

/** Only once the figures are in: the store's own start-up talks to the host too. */
function installHost() {
  (globalThis as Record<string, unknown>).webkit = {
    messageHandlers: {
      host: {
        postMessage: async (text: string) => {
          const message = JSON.parse(text) as Sent;
          sent.push(message);
          return JSON.stringify(answer(message));
        },
      },
    },
  };
}

beforeEach(() => {
  sent = [];
  localStorage.clear();
  dashboardStore.setState({
    sites: [],
    activeSiteId: null,
    stats: null,
    databaseInfo: null,
    comparison: null,
    figuresSiteId: null,
    comparisonSiteId: null,
    isLoading: false,
    error: null,
    dateRange: { start: '2025-06-01', end: '2025-06-14' },
  });
});

afterEach(() => {
  delete (globalThis as Record<string, unknown>).webkit;
});

const decoded = (data: string) => new TextDecoder('utf-8', { ignoreBOM: true }).decode(Uint8Array.from(atob(data), (c) => c.charCodeAt(0)));

function card(title: string): HTMLElement {
  return screen.getByRole('heading', { name: title }).closest<HTMLElement>('.table-card, .chart-card')!;
}

async function exportFrom(title: string, item: string) {
  fireEvent.click(within(card(title)).getByRole('button', { name: 'Exporter' }));
  fireEvent.click(within(card(title)).getByRole('menuitem', { name: item }));
  await waitFor(() => expect(within(card(title)).getByRole<HTMLButtonElement>('button', { name: 'Exporter' }).disabled).toBe(false));
}

async function renderLoaded(name: string) {
  const site = createSite(name, demo.url, demo.apiKey);
  act(() => dashboardStore.getState().addSite(site));
  const view = render(<DashboardView />);
  await waitFor(() => expect(view.container.querySelector('.stat-db')).not.toBeNull(), { timeout: 5000 });
  installHost();
  return view;
}

// Each test loads a dashboard from the demo server first; the first one also warms the module graph.
describe('Exporter menus of the dashboard', { timeout: 20000 }, () => {
  test('the top bots card saves every bot the site sent, under a name with site, what and range', async () => {
    answer = () => ({ ok: true, value: { path: '/home/u/Documents/x.csv' } });
    await renderLoaded('Démo Été');
    await exportFrom('Top 20 Robots', 'Tableau (CSV)');

    expect(sent.map((m) => [m.command, m.args.name])).toEqual([
      ['dialog_save_file', 'demo-ete_top-robots_2025-06-01_2025-06-14.csv'],
    ]);
    const stats = dashboardStore.getState().stats as MonitorStats;
    const text = decoded(sent[0].args.data);
    expect(text.charCodeAt(0)).toBe(0xfeff);
    const rows: string[][] = parse(text, { delimiter: ';', bom: true });
    expect(rows[0]).toEqual(['Robot', 'Catégorie', 'Visites']);
    expect(rows.slice(1)).toEqual(stats.by_bot.map((b) => [b.bot_name, b.category_label, String(b.count)]));
    expect(within(card('Top 20 Robots')).getByRole('status').textContent).toBe('Fichier enregistré');
  });

  test('a dismissed dialog says nothing; a refusal says why; the menu closes on Escape', async () => {
    await renderLoaded('Démo');
    answer = () => ({ ok: true, value: null });
    await exportFrom('Évolution par jour', 'Série quotidienne (CSV)');
    expect(sent[0].args.name).toBe('demo_serie-quotidienne_2025-06-01_2025-06-14.csv');
    expect(within(card('Évolution par jour')).queryByRole('status')).toBeNull();

    answer = () => ({ ok: false, error: 'contenu absent ou trop volumineux' });
    await exportFrom('Top 10 Pages visitées', 'Tableau (CSV)');
    expect(within(card('Top 10 Pages visitées')).getByRole('status').textContent).toBe(
      'Export impossible : contenu absent ou trop volumineux',
    );

    fireEvent.click(within(card('Top 20 Robots')).getByRole('button', { name: 'Exporter' }));
    expect(within(card('Top 20 Robots')).getByRole('menu')).toBeTruthy();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(within(card('Top 20 Robots')).queryByRole('menu')).toBeNull();
  });

  test('without records (a failed load) nothing can be exported', async () => {
    const site = createSite('Démo', demo.url + '/_fail/no-message', demo.apiKey);
    act(() => dashboardStore.getState().addSite(site));
    const { container } = render(<DashboardView />);
    await waitFor(() => expect(container.querySelector('.alert-error')).not.toBeNull(), { timeout: 5000 });
    const buttons = screen.getAllByRole<HTMLButtonElement>('button', { name: 'Exporter' });
    expect(buttons).toHaveLength(4);
    expect(buttons.map((button) => button.disabled)).toEqual([true, true, true, true]);
  });
});
