import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { NOTIFICATION_OPENED } from '../../bridge/notify';
import { NO_ALERTS } from '../../state/alerts';
import { TEST_AUTO_REFRESH_KEY } from '../../state/autoRefreshSetting';
import { dashboardStore } from '../../state/store';
import { App } from '../App';
import { preloadViews } from '../lazyViews';
import { DEMO_NOW, addDemoSite, demoSiteForTests } from '../testing/demoDashboard';
import { installHost, uninstallHost, type SentCommand } from '../testing/saveHost';

// The views' scripts are loaded once for the file, so each test times its own steps only.
beforeAll(() => preloadViews());

const demoSite = demoSiteForTests();
let sent: SentCommand[];

beforeEach(() => {
  act(() => dashboardStore.setState({ alerts: [], alertSettings: NO_ALERTS, alertsCheckedAt: null }));
  // Checks every 300 ms instead of every minute.
  localStorage.setItem(TEST_AUTO_REFRESH_KEY, '300');
  ({ sent } = installHost(() => () => ({ ok: true, value: null })));
});

afterEach(uninstallHost);

const notifications = () => sent.filter((m) => m.command === 'notification_send').map((m) => m.args as unknown as Record<string, string>);
/** The checks' requests for the four weeks before today: one per site and check. */
const pastAsked = () =>
  demoSite().requests.filter((r) => r.method === 'GET' && r.path.endsWith('/stats') && r.query.some(([n, v]) => n === 'end_date' && v === '2025-06-14') && r.query.some(([n, v]) => n === 'start_date' && v === '2025-05-18'));
/** Waits for `n` more checks of the one site. */
const checks = async (n: number) => {
  const from = pastAsked().length;
  await waitFor(() => expect(pastAsked().length).toBeGreaterThanOrEqual(from + n), { timeout: 5000, interval: 50 });
};

describe('alerts', { timeout: 20000 }, () => {
  test('off by default: nothing is asked of the sites for them', async () => {
    addDemoSite(demoSite(), 'Démo');
    act(() => dashboardStore.getState().setAutoRefresh('1'));
    render(<App />);
    fireEvent.click(screen.getByRole('button', { name: 'Paramètres' }));
    const section = screen.getByRole('region', { name: 'Alertes' });
    expect(within(section).getAllByRole('checkbox').map((box) => (box as HTMLInputElement).checked)).toEqual([false, false, false, false, false]);
    await new Promise((resolve) => setTimeout(resolve, 800));
    expect(pastAsked()).toEqual([]);
    expect(notifications()).toEqual([]);
  });

  test('a new AI crawler is listed and sent to the desktop once, kept in the record, and opens its page', async () => {
    addDemoSite(demoSite(), 'Démo');
    act(() => dashboardStore.getState().setAutoRefresh('1'));
    render(<App />);
    fireEvent.click(screen.getByRole('button', { name: 'Paramètres' }));
    fireEvent.click(within(screen.getByRole('region', { name: 'Alertes' })).getByRole('checkbox', { name: /Nouveau robot d’IA/ }));

    await waitFor(() => expect(notifications()).toHaveLength(1), { timeout: 5000 });
    const target = { siteId: dashboardStore.getState().sites[0].id, view: 'bot', bot: 'DeepSeekBot' };
    expect(notifications()[0]).toEqual({
      title: 'Nouveau robot d’IA sur «\u202FDémo\u202F»',
      body: 'DeepSeekBot est venu pour la première fois le 03/06/2025.',
      target: JSON.stringify(target),
    });
    // The four weeks before today, then today, each asked once per check.
    const asked = demoSite().requests.filter((r) => r.path.endsWith('/stats')).map((r) => Object.fromEntries(r.query));
    expect(asked).toContainEqual({ start_date: '2025-05-18', end_date: '2025-06-14' });
    expect(asked).toContainEqual({ start_date: '2025-06-15', end_date: '2025-06-15' });

    // Two more checks find the same crawler: nothing more is raised.
    await checks(2);
    expect(notifications()).toHaveLength(1);
    expect(dashboardStore.getState().alerts.map((a) => a.id)).toEqual([`${target.siteId}|new_ai|DeepSeekBot`]);

    // The sidebar counts it; the panel lists it with its time; pressing it opens the bot's page.
    expect(screen.getByRole('button', { name: 'Alertes' }).querySelector('.nav-badge')?.textContent).toBe('1');
    fireEvent.click(screen.getByRole('button', { name: 'Alertes' }));
    const item = document.querySelector<HTMLElement>('.alert-item')!;
    expect(item.querySelector('.alert-item-time')!.textContent).toMatch(/^15\/06\/2025 à 12\u202Fh\u202F0\d$/);
    fireEvent.click(within(item).getByRole('button'));
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('DeepSeekBot'));
    expect(document.querySelector('.breadcrumb-back')!.textContent).toBe('Alertes');
    // Seen: the count is gone.
    expect(document.querySelector('.nav-item[aria-label="Alertes"] .nav-badge')).toBeNull();
  });

  test('impostors today are alerted once, naming the bots they claimed, and open the explorer on them', async () => {
    addDemoSite(demoSite(), 'Démo');
    act(() => dashboardStore.getState().setAutoRefresh('1'));
    render(<App />);
    fireEvent.click(screen.getByRole('button', { name: 'Paramètres' }));
    fireEvent.click(within(screen.getByRole('region', { name: 'Alertes' })).getByRole('checkbox', { name: /Imposteurs/ }));

    await waitFor(() => expect(notifications()).toHaveLength(1), { timeout: 5000 });
    const siteId = dashboardStore.getState().sites[0].id;
    // The demo's today: 24 impostors, claiming Googlebot (14), GPTBot (7), Bingbot and PerplexityBot.
    expect(notifications()[0]).toEqual({
      title: 'Imposteurs sur «\u202FDémo\u202F»',
      body: '24\u00a0visites d’imposteurs se disant Googlebot, GPTBot et 2\u00a0autres robots sur «\u202FDémo\u202F» aujourd’hui.',
      target: JSON.stringify({ siteId, view: 'visits', verification: 'impostor' }),
    });
    await checks(2);
    expect(notifications()).toHaveLength(1);

    fireEvent.click(screen.getByRole('button', { name: 'Alertes' }));
    fireEvent.click(within(document.querySelector<HTMLElement>('.alert-item')!).getByRole('button'));
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Visites'));
    expect((screen.getByLabelText('Authenticité') as HTMLSelectElement).value).toBe('impostor');
    await waitFor(() =>
      expect(demoSite().requests.filter((r) => r.path.endsWith('/visits')).map((r) => Object.fromEntries(r.query).verification)).toContain('impostor'),
    );
  });

  test('a notification clicked opens its site and view; a target that is no alert’s is ignored', async () => {
    addDemoSite(demoSite(), 'Premier');
    const second = addDemoSite(demoSite(), 'Second');
    render(<App />);
    const open = (detail: unknown) => act(() => void window.dispatchEvent(new CustomEvent(NOTIFICATION_OPENED, { detail })));

    open('{"siteId":"inconnu","view":"settings"}');
    open('pas du JSON');
    open(JSON.stringify({ siteId: second, view: 'ailleurs' }));
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Tableau de bord');
    expect(dashboardStore.getState().activeSiteId).not.toBe(second);

    open(JSON.stringify({ siteId: second, view: 'settings' }));
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Paramètres'));
    expect(dashboardStore.getState().activeSiteId).toBe(second);
    open(JSON.stringify({ siteId: second, view: 'bot', bot: 'GPTBot' }));
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('GPTBot'));
  });

  test('a site that stops answering is alerted once until it answers again', async () => {
    addDemoSite(demoSite(), 'Démo');
    act(() => {
      dashboardStore.getState().setAutoRefresh('1');
      dashboardStore.getState().setAlertKind('unreachable', true);
    });
    demoSite().setFailMode('html500');
    render(<App />);
    await waitFor(() => expect(notifications()).toHaveLength(1), { timeout: 5000 });
    expect(notifications()[0].title).toBe('«\u202FDémo\u202F» est injoignable');
    await checks(2);
    expect(notifications()).toHaveLength(1);

    demoSite().setFailMode(null);
    await waitFor(() => expect(dashboardStore.getState().alerts[0].ongoing).toBe(false), { timeout: 5000 });
    // The page's clock is frozen; the next failure begins later.
    vi.setSystemTime(new Date(DEMO_NOW.getTime() + 60_000));
    demoSite().setFailMode('html500');
    await waitFor(() => expect(notifications()).toHaveLength(2), { timeout: 5000 });
    vi.setSystemTime(DEMO_NOW);
    demoSite().setFailMode(null);
  });
});
