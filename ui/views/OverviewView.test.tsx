import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { formatCount } from '../format';
import { dashboardStore } from '../state/store';
import { createSite, type Site } from '../state/site';
import { App } from './App';
import { OverviewView } from './OverviewView';
import { startDemoSite, type DemoSite } from './testing/demoSite';

const TODAY = '2025-06-15';
let demo: DemoSite;
let slow: DemoSite;

beforeAll(async () => {
  vi.setSystemTime(new Date(2025, 5, 15, 12, 0));
  demo = await startDemoSite({ today: TODAY });
  slow = await startDemoSite({ today: TODAY, failMode: 'slow', delayMs: 5000 });
});

afterAll(async () => {
  await Promise.all([demo.close(), slow.close()]);
  vi.useRealTimers();
});

beforeEach(() => {
  localStorage.clear();
  demo.clearRequests();
  dashboardStore.setState({
    sites: [],
    activeSiteId: null,
    keyStates: {},
    stats: null,
    figuresSiteId: null,
    siteHealth: {},
    dateRange: { start: '2025-06-01', end: '2025-06-14' },
  });
});

function register(sites: Site[]): void {
  act(() => dashboardStore.setState({ sites, activeSiteId: sites[0].id }));
}

const row = (site: Site) => document.querySelector<HTMLTableRowElement>(`tr[data-site-id="${site.id}"]`)!;
const cells = (site: Site) => [...row(site).children].map((cell) => cell.textContent);
const state = (site: Site) => row(site).querySelector('.site-state')!.textContent;

describe('overview against demo sites', () => {
  test('a slow site and a failing one hold back none of the others', async () => {
    const fast = createSite('Rapide', demo.url, demo.apiKey);
    const late = createSite('Lent', slow.url, slow.apiKey);
    const broken = createSite('En panne', `${demo.url}/_fail/html500`, demo.apiKey);
    const refused = createSite('Refusé', demo.url, 'mauvaise-cle');
    register([late, fast, broken, refused]);
    const started = Date.now();
    render(<OverviewView onOpenSite={() => undefined} />);

    await waitFor(() => expect(state(fast)).toBe('joignable'), { timeout: 4000 });
    await waitFor(() => expect(state(broken)).toBe('injoignable'), { timeout: 4000 });
    await waitFor(() => expect(state(refused)).toBe('clé refusée'), { timeout: 4000 });
    expect(state(late)).toBe('chargement…');
    // Pressing it again abandons the round for a new one: a hanging site never keeps it from the others.
    expect((screen.getByRole('button', { name: 'Actualiser' }) as HTMLButtonElement).disabled).toBe(false);
    expect(Date.now() - started).toBeLessThan(4500);
    // Paramètres learns the same of each site.
    const health = dashboardStore.getState().siteHealth;
    expect([fast, broken, refused, late].map((site) => health[site.id]?.reachable)).toEqual([true, false, false, undefined]);
    expect(health[fast.id]?.lastLoadedAt).toEqual(expect.any(Number));

    const [current, previous, sent] = await Promise.all(
      [
        ['stats', '2025-06-01', '2025-06-14'],
        ['stats', '2025-05-18', '2025-05-31'],
        ['referrals', '2025-06-01', '2025-06-14'],
      ].map(async ([route, start, end]) => {
        const answer = await fetch(`${demo.url}/wp-json/crawlwatch-monitor/v1/${route}?start_date=${start}&end_date=${end}`, {
          headers: { 'X-Crawlwatch-API-Key': demo.apiKey },
        });
        const json = (await answer.json()) as { total_visits?: number; total?: number };
        return json.total_visits ?? json.total!;
      }),
    );
    const [name, , total, referrals, change] = cells(fast);
    expect(name).toBe('Rapide');
    expect(total).toBe(formatCount(current));
    expect(referrals).toBe(formatCount(sent));
    expect(change).toContain(`${current > previous ? '+' : ''}${formatCount(current - previous)}`);
    expect(row(fast).querySelector('.sparkline path')?.getAttribute('d')).toMatch(/^M/);
    expect(row(fast).querySelector('.category-badge')?.textContent).not.toBe('');
    // A failing site says why in its row, and can be asked again alone.
    const reason = (site: Site) => [...row(site).querySelectorAll('.row-problem-text > span')].map((line) => line.textContent);
    expect(reason(broken)).toEqual(['Erreur inconnue', expect.stringMatching(/^Statut HTTP 500 \(erreur du serveur du site\) · tentative à \d\d:\d\d:\d\d$/)]);
    expect(reason(refused)).toEqual(['Clé API invalide ou manquante.', expect.stringMatching(/^Statut HTTP 401/)]);
    const askedBroken = () => demo.requests.filter((r) => r.method === 'GET' && r.path.startsWith('/_fail/html500')).length;
    const before = askedBroken();
    fireEvent.click(row(broken).querySelector<HTMLButtonElement>('.row-problem button')!);
    await waitFor(() => expect(askedBroken()).toBeGreaterThan(before));
    await waitFor(() => expect(state(broken)).toBe('injoignable'));

    // Its two periods are asked one after the other (a hanging site holds one request, not two): 2 × 5 s.
    await waitFor(() => expect(state(late)).toBe('joignable'), { timeout: 14_000 });
  }, 25_000);

  test('a site whose key is still in the keychain waits for it, then loads', async () => {
    const restored = { ...createSite('Restauré', demo.url, ''), apiKey: '' };
    const other = createSite('Autre', demo.url, demo.apiKey);
    register([other, restored]);
    act(() => dashboardStore.setState({ keyStates: { [restored.id]: 'waiting' } }));
    const requestKey = vi.spyOn(dashboardStore.getState(), 'requestKey');
    render(<OverviewView onOpenSite={() => undefined} />);
    expect(state(restored)).toBe('keychain en attente');
    await waitFor(() => expect(state(other)).toBe('joignable'));
    expect(requestKey).toHaveBeenCalledWith(restored.id);
    const gets = () => demo.requests.filter((r) => r.method === 'GET').length;
    const asked = gets();

    act(() =>
      dashboardStore.setState((s) => ({
        keyStates: {},
        sites: s.sites.map((site) => (site.id === restored.id ? { ...site, apiKey: demo.apiKey } : site)),
      })),
    );
    await waitFor(() => expect(state(restored)).toBe('joignable'));
    // Only the site whose key came back is asked again: its range, the period before, its referrals, when it began recording.
    expect(gets() - asked).toBe(4);
  });
});

describe('in the frame', () => {
  test('first in the sidebar with two sites; a row opens that site’s dashboard', async () => {
    const first = createSite('Premier', demo.url, demo.apiKey);
    const second = createSite('Second', demo.url, demo.apiKey);
    register([first]);
    render(<App />);
    expect(screen.queryByRole('button', { name: "Vue d'ensemble" })).toBeNull();
    act(() => dashboardStore.getState().addSite(second));
    const entries = [...document.querySelectorAll('nav.sidebar-nav > button')].map((b) => b.getAttribute('aria-label'));
    expect(entries).toEqual(["Vue d'ensemble", 'Tableau de bord', 'Comparer', 'Visites', 'Robots.txt', 'Alertes', 'Paramètres']);

    fireEvent.click(screen.getByRole('button', { name: "Vue d'ensemble" }));
    await waitFor(() => expect(state(second)).toBe('joignable'));
    fireEvent.click(row(second).children[2]);
    expect(dashboardStore.getState().activeSiteId).toBe(second.id);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Tableau de bord');
  });
});

describe('silent bots', () => {
  test('each site lists the bots seen in the period before and not in this one; a name opens its page on that site', async () => {
    act(() => dashboardStore.setState({ dateRange: { start: '2025-05-17', end: '2025-06-15' } }));
    const first = createSite('Premier', demo.url, demo.apiKey);
    const second = createSite('Second', demo.url, demo.apiKey);
    register([first, second]);
    render(<App />);
    fireEvent.click(screen.getByRole('button', { name: "Vue d'ensemble" }));
    const card = await screen.findByRole('region', { name: 'Robots silencieux' }, { timeout: 5000 });
    await waitFor(() => expect(card.querySelectorAll('li')).toHaveLength(2));
    const names = (site: Site) => [...card.querySelectorAll(`li[data-site-id="${site.id}"] .silent-name`)].map((e) => e.textContent);
    expect(names(first)).toEqual(['SeekportBot']);
    expect(names(second)).toEqual(['SeekportBot']);

    fireEvent.click(card.querySelector(`li[data-site-id="${second.id}"] .link-button`)!);
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('SeekportBot'));
    expect(dashboardStore.getState().activeSiteId).toBe(second.id);
    expect(document.querySelector('.breadcrumb-back')!.textContent).toBe('Vue d’ensemble');
    await waitFor(() => expect(document.querySelector('.stat-label')?.parentElement?.querySelector('.stat-value')?.textContent).toBe('0'));
  }, 20_000);
});
