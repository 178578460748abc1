import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { parse } from 'csv-parse/sync';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import type { MonitorStats } from '../api/records';
import { dashboardStore } from '../state/store';
import { DashboardView } from './DashboardView';
import type { DemoSite } from './testing/demoSite';
import { DEMO_NOW, addDemoSite, resetDashboardStore, startTodayDemoSite } from './testing/demoDashboard';
import { installHost, savedText, uninstallHost, type HostAnswer, type SentCommand } from './testing/saveHost';

let demo: DemoSite;

/** What the shell's message handler received, and how it answers each save. */
let sent: SentCommand[] = [];
let answer: HostAnswer = () => ({ ok: true, value: null });

beforeAll(async () => {
  vi.setSystemTime(DEMO_NOW);
  demo = await startTodayDemoSite({ delayMs: 50 });
});

afterAll(async () => {
  await demo.close();
  vi.useRealTimers();
});

beforeEach(() => {
  sent = [];
  resetDashboardStore();
});

afterEach(uninstallHost);

const decoded = savedText;

function card(title: string): HTMLElement {
  return screen.getByRole('heading', { name: title }).closest<HTMLElement>('.table-card, .chart-card')!;
}

async function exportFrom(title: string, item: string) {
  fireEvent.click(within(card(title)).getByRole('button', { name: 'Exporter' }));
  fireEvent.click(within(card(title)).getByRole('menuitem', { name: item }));
  await waitFor(() => expect(within(card(title)).getByRole<HTMLButtonElement>('button', { name: 'Exporter' }).disabled).toBe(false));
}

async function renderLoaded(name: string) {
  addDemoSite(demo, name);
  const view = render(<DashboardView />);
  await waitFor(() => expect(view.container.querySelector('.stat-db')).not.toBeNull(), { timeout: 5000 });
  // Only once the figures are in: the store's own start-up talks to the host too.
  sent = installHost(() => answer).sent;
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
      'Export impossible\u202F: contenu absent ou trop volumineux',
    );

    fireEvent.click(within(card('Top 20 Robots')).getByRole('button', { name: 'Exporter' }));
    expect(within(card('Top 20 Robots')).getByRole('menu')).toBeTruthy();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(within(card('Top 20 Robots')).queryByRole('menu')).toBeNull();
  });

  test('without records (a failed load) the message stands alone: no empty card, nothing to export', async () => {
    addDemoSite(demo, 'Démo', '/_fail/no-message');
    const { container } = render(<DashboardView />);
    await waitFor(() => expect(container.querySelector('.alert-error')).not.toBeNull(), { timeout: 5000 });
    expect(screen.queryAllByRole('button', { name: 'Exporter' })).toEqual([]);
    expect(container.querySelectorAll('.stat-card, .chart-card, .table-card')).toHaveLength(0);
    expect(screen.getByRole('button', { name: 'Réessayer' })).toBeTruthy();
  });
});
