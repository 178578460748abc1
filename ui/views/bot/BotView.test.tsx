import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, describe, expect, test } from 'vitest';
import type { MonitorStats } from '../../api/records';
import type { RobotsBot, RobotsRecord } from '../../api/robots';
import { formatCount } from '../../format';
import { App } from '../App';
import { preloadViews } from '../lazyViews';
import { addDemoSite, demoSiteForTests, serverStats } from '../testing/demoDashboard';
import { shareText } from '../tables/shareText';

// The views' scripts are loaded once for the file, so each test times its own steps only.
beforeAll(() => preloadViews());

const demoSite = demoSiteForTests();

async function botStats(name: string, start: string, end: string): Promise<MonitorStats> {
  const query = new URLSearchParams({ start_date: start, end_date: end, bot: name });
  const response = await fetch(`${demoSite().url}/wp-json/crawlwatch-monitor/v1/stats?${query}`, { headers: { 'X-Crawlwatch-API-Key': demoSite().apiKey } });
  return (await response.json()) as MonitorStats;
}

const api = (path: string, init: RequestInit = {}) =>
  fetch(`${demoSite().url}/wp-json/crawlwatch-monitor/v1${path}`, { ...init, headers: { 'X-Crawlwatch-API-Key': demoSite().apiKey, 'Content-Type': 'application/json' } });
async function robotsOf(name: string): Promise<RobotsBot> {
  const record = (await (await api('/robots?start_date=2025-06-01&end_date=2025-06-14')).json()) as RobotsRecord;
  return record.bots.find((bot) => bot.bot_name === name)!;
}
/** Opens a bot's page from the dashboard's top table. */
async function openBotPage(name: string): Promise<void> {
  const topBots = await waitFor(() => {
    const table = card('Top 20 Robots');
    expect(within(table).getByRole('button', { name })).toBeTruthy();
    return table;
  });
  fireEvent.click(within(topBots).getByRole('button', { name }));
  await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(name));
}

const card = (title: string) => screen.getByRole('heading', { name: title }).closest<HTMLElement>('.table-card')!;
const statValue = (label: string) => screen.getByText(label, { selector: '.stat-label' }).parentElement!.querySelector('.stat-value')!.textContent;
/** The explorer's chip of the exact bot it is narrowed to. */
const botChip = () => [...document.querySelectorAll('.filter-chip')].map((chip) => chip.textContent).find((text) => text?.startsWith('Robot'));
const cells = (root: HTMLElement, selector: string) => [...root.querySelectorAll(selector)].map((e) => e.textContent);

describe('a bot’s page', { timeout: 20000 }, () => {
  test('opened from the top table, it shows the site’s figures for that bot, and goes back by its breadcrumb and by Alt+←', async () => {
    addDemoSite(demoSite(), 'Démo');
    render(<App />);
    const topBots = await waitFor(() => {
      const table = card('Top 20 Robots');
      expect(within(table).getByRole('button', { name: 'GPTBot' })).toBeTruthy();
      return table;
    });
    fireEvent.click(within(topBots).getByRole('button', { name: 'GPTBot' }));

    const expected = await botStats('GPTBot', '2025-06-01', '2025-06-14');
    const before = await botStats('GPTBot', '2025-05-18', '2025-05-31');
    await waitFor(() => expect(statValue('Visites')).toBe(formatCount(expected.total_visits)));
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('GPTBot');
    expect(statValue('Première visite')).toBe('01 mars 2023');
    expect(statValue('Dernière visite')).toBe('15 juin 2025');
    expect(document.querySelector('.updated-at')?.textContent).toBe('mis à jour à 12\u202Fh\u202F00');
    await waitFor(() => expect(document.querySelector('.stat-change')?.textContent).toMatch(/%/));
    expect(before.total_visits).toBeGreaterThan(0);

    // Its pages, as the site ranks them, each opening the explorer on the bot and the page.
    const pages = card('Pages visitées');
    expect(cells(pages, 'tbody td.count')).toEqual(expected.top_urls.map((u) => formatCount(u.count)));
    expect([...pages.querySelectorAll('tbody .url-cell')].map((cell) => cell.getAttribute('title'))).toEqual(expected.top_urls.map((u) => u.url));

    // Its answers by class, and its error pages.
    const answers = card('Réponses');
    const total = expected.by_status!.reduce((sum, s) => sum + s.count, 0);
    expect(cells(answers, '.status-share')).toEqual(expected.by_status!.map((s) => shareText(s.count, total)));
    expect(cells(answers, '.error-pages tbody td.count')).toEqual(expected.top_errors!.map((e) => formatCount(e.count)));

    const breadcrumb = within(screen.getByRole('navigation', { name: 'Fil d’Ariane' })).getByRole('button');
    expect(breadcrumb.textContent).toBe('Tableau de bord');
    fireEvent.click(breadcrumb);
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Tableau de bord'));

    fireEvent.click(within(card('Top 20 Robots')).getByRole('button', { name: 'GPTBot' }));
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('GPTBot'));
    act(() => void fireEvent.keyDown(window, { key: 'ArrowLeft', altKey: true }));
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Tableau de bord'));

    // A page of its own opens the explorer on the bot and the page.
    fireEvent.click(within(card('Top 20 Robots')).getByRole('button', { name: 'GPTBot' }));
    await waitFor(() => expect(card('Pages visitées').querySelector('tbody .url-cell .link-button')).not.toBeNull());
    fireEvent.click(card('Pages visitées').querySelector('tbody .url-cell .link-button')!);
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Visites'));
    expect(botChip()).toBe('Robot\u202F: GPTBot');
  });

  test('« Voir ses visites » opens the explorer on the bot', async () => {
    addDemoSite(demoSite(), 'Démo');
    render(<App />);
    const topBots = await waitFor(() => {
      const table = card('Top 20 Robots');
      expect(within(table).getByRole('button', { name: 'ClaudeBot' })).toBeTruthy();
      return table;
    });
    fireEvent.click(within(topBots).getByRole('button', { name: 'ClaudeBot' }));
    fireEvent.click(await screen.findByRole('button', { name: /Voir ses visites/ }));
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Visites'));
    expect(botChip()).toBe('Robot\u202F: ClaudeBot');
    // And from the explorer narrowed to it, back to its page.
    fireEvent.click(await screen.findByRole('button', { name: /Page de ClaudeBot/ }));
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('ClaudeBot'));
    expect(within(screen.getByRole('navigation', { name: 'Fil d’Ariane' })).getByRole('button').textContent).toBe('Visites');
  });
});

describe('what the site’s robots.txt says to the bot', { timeout: 20000 }, () => {
  const robotsPart = () => document.querySelector<HTMLElement>('.bot-robots');
  const robotsAsked = () => demoSite().requests.filter((r) => r.method === 'GET' && r.path.endsWith('/robots'));

  test.each([
    // The demo's robots.txt sends Bytespider away from the whole site: every visit of its broke the rules.
    { name: 'Bytespider', rule: null, status: 'Bloqué', owner: null },
    // The owner's own rule lets ClaudeBot in everywhere.
    { name: 'ClaudeBot', rule: 'allow', status: 'Autorisé', owner: 'Notre règle\u202F: Autorisé' },
    { name: 'Googlebot', rule: null, status: 'Partiel', owner: null },
  ])('$name: « $status »', async ({ name, rule, status, owner }) => {
    if (rule) {
      const token = (await robotsOf(name)).token;
      expect((await api('/robots/rules?start_date=2025-06-01&end_date=2025-06-14', { method: 'POST', body: JSON.stringify({ token, action: rule }) })).status).toBe(200);
    }
    const expected = await robotsOf(name);
    demoSite().clearRequests();
    addDemoSite(demoSite(), 'Démo');
    render(<App />);
    await openBotPage(name);
    const part = await waitFor(() => {
      expect(robotsPart()).not.toBeNull();
      return robotsPart()!;
    });
    expect(part.querySelector('.robots-status')!.textContent).toBe(status);
    const disallowed = part.querySelector('.bot-robots-disallowed')!.textContent;
    expect(disallowed).toBe(
      expected.disallowed_visits > 0 ? `${formatCount(expected.disallowed_visits)}\u00a0visites hors règles` : 'aucune visite hors règles',
    );
    expect(part.querySelector('.bot-robots-rule')?.textContent ?? null).toBe(owner);
    // One request for it with the page's loads.
    expect(robotsAsked()).toHaveLength(1);
    expect(Object.fromEntries(robotsAsked()[0].query)).toEqual({ start_date: '2025-06-01', end_date: '2025-06-14' });
  });

  test('its visits out of the rules open the explorer on them; « Voir dans Robots.txt » opens that view on the bot', async () => {
    addDemoSite(demoSite(), 'Démo');
    render(<App />);
    await openBotPage('Bytespider');
    fireEvent.click(await waitFor(() => within(robotsPart()!).getByRole('button', { name: /hors règles/ })));
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Visites'));
    expect(botChip()).toBe('Robot\u202F: Bytespider');
    expect(screen.getByText('Hors règles robots.txt')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: /Page de Bytespider/ }));
    fireEvent.click(await waitFor(() => within(robotsPart()!).getByRole('button', { name: 'Voir dans Robots.txt' })));
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Robots.txt'));
    const row = await waitFor(() => {
      const selected = document.querySelector('.robots-table tr.selected');
      expect(selected).not.toBeNull();
      return selected!;
    });
    expect(row.querySelector('.robots-bot .link-button')!.textContent).toBe('Bytespider');
  });

  test('a site whose plugin predates robots.txt shows the page without it', async () => {
    addDemoSite(demoSite(), 'Ancien', '/_fail/no-robots');
    render(<App />);
    await openBotPage('GPTBot');
    await waitFor(() => expect(robotsAsked()).toHaveLength(1));
    await waitFor(() => expect(card('Pages visitées').querySelectorAll('tbody .url-cell').length).toBeGreaterThan(0));
    expect(robotsPart()).toBeNull();
    expect(document.querySelector('.bot-robots-failed')).toBeNull();
    expect(document.querySelector('.alert-error')).toBeNull();
  });
});

describe('crawl health and new bots on the dashboard', { timeout: 20000 }, () => {
  test('the shares of answers, the error pages, the page mostly answered 404 and the bot new in the range', async () => {
    addDemoSite(demoSite(), 'Démo');
    render(<App />);
    const expected = await serverStats(demoSite(), '2025-06-01', '2025-06-14');
    const health = await waitFor(() => screen.getByRole('region', { name: 'Santé de l’exploration' }));
    const total = expected.by_status!.reduce((sum, s) => sum + s.count, 0);
    expect(cells(health, '.status-figure .http-status')).toEqual(['3xx', '4xx', '5xx']);
    expect(cells(health, '.status-share')).toEqual(expected.by_status!.slice(1).map((s) => shareText(s.count, total)));
    expect(cells(health, '.error-pages tbody .site-text')).toEqual(expected.top_errors!.map((e) => e.url));
    expect(cells(health, '.error-pages tbody .http-status')).toEqual(expected.top_errors!.map((e) => String(e.status)));

    // The removed page leads the errors; among the top pages it is marked.
    const gone = expected.top_errors![0].url;
    const topPages = card('Top 10 Pages visitées');
    const marked = [...topPages.querySelectorAll('tbody tr')].filter((row) => row.querySelector('.not-found-mark'));
    expect(marked.map((row) => row.querySelector('.url-cell')!.getAttribute('title'))).toEqual([gone]);

    const newOnes = [...card('Top 20 Robots').querySelectorAll('tbody tr')].filter((row) => row.querySelector('.new-badge'));
    expect(newOnes.map((row) => row.querySelector('.bot-name .site-text')!.textContent)).toEqual(['DeepSeekBot']);

    // Each error page opens the explorer on it.
    fireEvent.click(within(health).getAllByRole('button')[0]);
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Visites'));
  });
});
