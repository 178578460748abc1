import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { dashboardStore } from '../state/store';
import { createSite } from '../state/site';
import { App } from './App';
import { VisitsView } from './VisitsView';
import { readableAddress } from './readableAddress';
import type { DemoSite } from './testing/demoSite';
import { DEMO_NOW, addDemoSite as addSite, resetDashboardStore, startTodayDemoSite } from './testing/demoDashboard';
import { installHost, SAVED, savedText, streamedText, uninstallHost } from './testing/saveHost';
import { parse } from 'csv-parse/sync';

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
  demo.clearRequests();
  resetDashboardStore({ start: '2025-06-10', end: '2025-06-14' });
});

const addDemoSite = (name = 'Blog') => addSite(demo, name);

const visitRequests = () =>
  demo.requests.filter((r) => r.path.endsWith('/visits')).map((r) => Object.fromEntries(r.query));
const lastQuery = () => visitRequests().at(-1)!;
const rows = () => [...document.querySelectorAll('.visits-table tbody tr')];
const column = (n: number) => rows().map((row) => row.children[n]?.textContent);
const pageText = () => document.querySelector('.pagination-page')?.textContent;

async function settled(): Promise<void> {
  await waitFor(() => expect(document.querySelector('.visits-container.is-loading')).toBeNull());
  await waitFor(() => expect(document.querySelector('.pagination-total')?.textContent).not.toBe('0 visite'));
}

describe('visits explorer against the demo site', () => {
  test('pages, page sizes and filters each ask for what they show', async () => {
    addDemoSite();
    render(<VisitsView />);
    await settled();
    expect(lastQuery()).toMatchObject({ start_date: '2025-06-10', end_date: '2025-06-14', page: '1', per_page: '50' });
    expect(rows()).toHaveLength(50);
    const firstPage = column(0);
    // Newest first, in the French day order.
    expect(firstPage[0]).toMatch(/^14\/06\/2025 \d\d:\d\d:\d\d$/);

    fireEvent.click(screen.getAllByRole('button', { name: 'Page suivante' })[1]);
    await waitFor(() => expect(lastQuery().page).toBe('2'));
    await settled();
    expect(pageText()).toMatch(/^Page 2 sur /);
    expect(column(0)).not.toEqual(firstPage);

    fireEvent.change(screen.getAllByRole('combobox', { name: 'Par page' })[0], { target: { value: '200' } });
    await waitFor(() => expect(lastQuery()).toMatchObject({ page: '1', per_page: '200' }));
    await settled();
    expect(rows()).toHaveLength(200);

    fireEvent.change(screen.getByRole('combobox', { name: 'Catégorie' }), { target: { value: 'social' } });
    await waitFor(() => expect(lastQuery().bot_category).toBe('social'));
    await settled();
    expect(new Set(column(2))).toEqual(new Set(['Réseaux sociaux']));

    // Typed texts apply on "Filtrer", trimmed; the category stays.
    fireEvent.input(screen.getByRole('searchbox', { name: 'Adresse contenant' }), { target: { value: '  BLOG ' } });
    expect(lastQuery().search).toBeUndefined();
    fireEvent.click(screen.getByRole('button', { name: 'Filtrer' }));
    await waitFor(() => expect(lastQuery()).toMatchObject({ search: 'BLOG', bot_category: 'social', page: '1' }));
    await settled();
    expect(column(3).every((url) => url!.toLowerCase().includes('blog'))).toBe(true);

    // A bot pressed in the list narrows it to that bot.
    const bot = column(1)[0]!;
    fireEvent.click(within(rows()[0] as HTMLElement).getAllByRole('button')[0]);
    await waitFor(() => expect(lastQuery().bot_name).toBe(bot));
    await settled();
    expect(new Set(column(1))).toEqual(new Set([bot]));

    fireEvent.click(screen.getByRole('button', { name: 'Effacer les filtres' }));
    await waitFor(() => expect(Object.keys(lastQuery()).sort()).toEqual(['end_date', 'page', 'per_page', 'start_date']));
  }, 30_000);

  test('a start after the end is refused in place, before any request', async () => {
    addDemoSite();
    render(<VisitsView />);
    await settled();
    const before = visitRequests().length;
    const [start] = document.querySelectorAll<HTMLInputElement>('.date-picker input.date-field');
    fireEvent.input(start, { target: { value: '20/06/2025' } });
    expect(screen.getByText('La date de début doit précéder ou égaler la date de fin.')).toBeTruthy();
    expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Actualiser' }).disabled).toBe(true);
    expect(visitRequests()).toHaveLength(before);
  });

  test('a part of a bot’s name finds every bot holding it, in any case; an empty list says which filter left nothing', async () => {
    addDemoSite();
    render(<VisitsView />);
    await settled();
    const field = screen.getByRole('combobox', { name: 'Robot dont le nom contient' });
    fireEvent.input(field, { target: { value: ' gpt ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Filtrer' }));
    await waitFor(() => expect(lastQuery()).toMatchObject({ bot_contains: 'gpt', page: '1' }));
    await settled();
    const names = new Set(column(1));
    // GPTBot and ChatGPT-User: the exact-name filter of before found neither from "gpt".
    expect(names.size).toBeGreaterThanOrEqual(2);
    expect([...names].every((name) => name!.toLowerCase().includes('gpt'))).toBe(true);
    expect(lastQuery().bot_name).toBeUndefined();

    fireEvent.input(field, { target: { value: 'zzz' } });
    fireEvent.click(screen.getByRole('button', { name: 'Filtrer' }));
    await waitFor(() =>
      expect(document.querySelector('.empty-row')?.textContent).toBe(
        'Aucune visite d’un robot dont le nom contient «\u202Fzzz\u202F» sur cette période.',
      ),
    );
    // Nothing to save: the list's export is off, as on the dashboard's empty cards.
    expect((screen.getByRole('button', { name: 'Exporter' }) as HTMLButtonElement).disabled).toBe(true);
  }, 20_000);

  test('a refused key is shown as the site words it, with its status and "Réessayer", over no empty table', async () => {
    const site = createSite('Blog', demo.url, 'mauvaise-cle');
    act(() => dashboardStore.getState().addSite(site));
    render(<VisitsView />);
    await screen.findByText('Clé API invalide ou manquante.');
    expect(document.querySelector('.alert-details')?.textContent).toMatch(
      /^Statut HTTP 401 \(clé refusée, vérifiez-la dans Paramètres\) · tentative à \d\d:\d\d:\d\d$/,
    );
    expect(document.querySelector('.visits-table')).toBeNull();
    const before = visitRequests().length;
    fireEvent.click(screen.getByRole('button', { name: 'Réessayer' }));
    await waitFor(() => expect(visitRequests().length).toBeGreaterThan(before));
  });
});

describe('Exporter', () => {
  test('saves the rows of the page shown, with its filters, as CSV that reads back cell for cell', async () => {
    addDemoSite('Blog Été');
    render(<VisitsView />);
    await settled();
    fireEvent.change(screen.getByRole('combobox', { name: 'Catégorie' }), { target: { value: 'social' } });
    await waitFor(() => expect(lastQuery().bot_category).toBe('social'));
    await settled();
    const card = screen.getByRole('heading', { name: 'Liste des visites' }).closest<HTMLElement>('.table-card')!;
    const { sent } = installHost();
    try {
      fireEvent.click(within(card).getByRole('button', { name: 'Exporter' }));
      fireEvent.click(within(card).getByRole('menuitem', { name: 'CSV (cette page)' }));
      await waitFor(() => expect(within(card).getByRole('status').textContent).toBe('Fichier enregistré'));
    } finally {
      uninstallHost();
    }
    expect(sent.map((m) => [m.command, m.args.name])).toEqual([['dialog_save_file', 'blog-ete_visites_2025-06-10_2025-06-14.csv']]);
    const [header, ...lines]: string[][] = parse(savedText(sent[0].args.data), { delimiter: ';', bom: true });
    expect(header).toEqual(['Date et heure (heure du site)', 'Robot', 'Catégorie', 'Adresse', 'Statut', 'Authenticité', 'User-agent']);
    // The same rows as the table, in its order: the site's clock in sortable digits, full addresses,
    // which the file keeps as recorded while the table shows them decoded.
    const shown = rows().map((row) => [
      row.children[0].textContent!.replace(/^(\d\d)\/(\d\d)\/(\d{4}) /, '$3-$2-$1 '),
      row.children[1].textContent,
      row.children[2].textContent,
      row.querySelector('.url-cell .site-text')!.getAttribute('title'),
      row.children[4].textContent === '-' ? '' : row.children[4].textContent,
      row.querySelector('.verdict')?.textContent,
    ]);
    expect(lines).toHaveLength(50);
    expect(lines.map((line) => line.slice(0, 6).map((cell, i) => (i === 3 ? readableAddress(cell) : cell)))).toEqual(shown);
    expect(lines.every((line) => line[6].length > 0)).toBe(true);
    expect(lines.some((line) => line[3].includes('%C3%A9'))).toBe(true);
    expect(lines[0][0]).toMatch(/^2025-06-14 \d\d:\d\d:\d\d$/);
  }, 20_000);

  test('"toutes les pages" streams every visit of the filter to one file, read again from the first page', async () => {
    addDemoSite('Blog');
    render(<VisitsView />);
    await settled();
    fireEvent.change(screen.getByRole('combobox', { name: 'Catégorie' }), { target: { value: 'social' } });
    await waitFor(() => expect(lastQuery().bot_category).toBe('social'));
    await settled();
    const total = Number(document.querySelector('.pagination-total')!.textContent!.replace(/\D/g, ''));
    expect(total).toBeGreaterThan(200);
    const card = screen.getByRole('heading', { name: 'Liste des visites' }).closest<HTMLElement>('.table-card')!;
    const shownFirst = rows().map((row) => row.children[1].textContent);
    const { sent } = installHost();
    try {
      fireEvent.click(within(card).getByRole('button', { name: 'Exporter' }));
      fireEvent.click(within(card).getByRole('menuitem', { name: 'CSV (toutes les pages)' }));
      await waitFor(() => expect(within(card).getByRole('status').textContent).toBe('Fichier enregistré'), { timeout: 10_000 });
    } finally {
      uninstallHost();
    }
    // One dialog, the file in pieces as the pages arrive, then committed.
    const commands = sent.map((m) => m.command);
    expect(commands[0]).toBe('dialog_save_stream_open');
    expect(sent[0].args.name).toBe('blog_visites_2025-06-10_2025-06-14.csv');
    expect(commands.at(-1)).toBe('dialog_save_stream_commit');
    expect(commands.slice(1, -1).every((c) => c === 'dialog_save_stream_append')).toBe(true);
    expect(commands.length - 2).toBeGreaterThan(Math.ceil(total / 200));
    expect(sent.every((m) => m.command === 'dialog_save_stream_open' || m.args.handle === 'export-1')).toBe(true);
    const [header, ...lines]: string[][] = parse(streamedText(sent), { delimiter: ';', bom: true });
    expect(header[0]).toBe('Date et heure (heure du site)');
    expect(lines).toHaveLength(total);
    expect(lines.slice(0, 50).map((line) => line[1])).toEqual(shownFirst);
    expect(new Set(lines.map((line) => line[2]))).toEqual(new Set(['Réseaux sociaux']));
    // Pages of 200, every one asked with the filter.
    const pages = demo.requests
      .filter((r) => r.method === 'GET' && r.path.endsWith('/visits'))
      .map((r) => Object.fromEntries(r.query))
      .filter((q) => q.per_page === '200');
    expect(pages.map((q) => q.page)).toEqual(Array.from({ length: Math.ceil(total / 200) }, (_, i) => String(i + 1)));
    expect(pages.every((q) => q.bot_category === 'social')).toBe(true);
  }, 20_000);

  test('a piece the shell refuses ends the export: the file is given up and the card says why', async () => {
    addDemoSite('Blog');
    render(<VisitsView />);
    await settled();
    const card = screen.getByRole('heading', { name: 'Liste des visites' }).closest<HTMLElement>('.table-card')!;
    let appends = 0;
    const { sent } = installHost(() => (message) =>
      message.command === 'dialog_save_stream_append' && ++appends === 2
        ? { ok: false, error: 'Impossible d’écrire « /x.csv »\u202F: le disque est plein' }
        : SAVED(message),
    );
    try {
      fireEvent.click(within(card).getByRole('button', { name: 'Exporter' }));
      fireEvent.click(within(card).getByRole('menuitem', { name: /toutes les pages|plus récentes/ }));
      await waitFor(() =>
        expect(within(card).getByRole('status').textContent).toBe('Export impossible\u202F: Impossible d’écrire « /x.csv »\u202F: le disque est plein'),
      );
    } finally {
      uninstallHost();
    }
    expect(sent.map((m) => m.command)).toEqual([
      'dialog_save_stream_open',
      'dialog_save_stream_append',
      'dialog_save_stream_append',
      'dialog_save_stream_abort',
    ]);
    expect(sent.at(-1)!.args.handle).toBe('export-1');
  }, 20_000);
});

describe('from the dashboard', () => {
  // A bot's name opens its page first, whose « Voir ses visites » opens the explorer.
  test.each([
    ['a bot', '.tables-grid .bot-name .link-button', 'bot_name'],
    ['a page', '.tables-grid .url-cell .link-button', 'url'],
  ])('pressing %s in its table opens the explorer filtered on it', async (_what, selector, param) => {
    addDemoSite();
    render(<App />);
    const link = await waitFor(() => {
      const found = document.querySelector<HTMLButtonElement>(selector);
      expect(found).not.toBeNull();
      return found!;
    });
    const value = param === 'url' ? link.closest('td')!.title : link.textContent!;
    fireEvent.click(link);
    if (param === 'bot_name') fireEvent.click(await screen.findByRole('button', { name: /Voir ses visites/ }));
    expect(screen.getByRole('button', { name: 'Visites' }).getAttribute('aria-current')).toBe('page');
    await waitFor(() => expect(lastQuery()?.[param]).toBe(value));
    await settled();
    const shown = param === 'url' ? rows().map((row) => row.querySelector('.url-cell .site-text')!.getAttribute('title')) : column(1);
    expect(new Set(shown)).toEqual(new Set([value]));
  });
});
