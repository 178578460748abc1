// Trust on the dashboard and in the explorer, in the whole page against the
// demo site: its impostors, each bot's verified share, the explorer's
// « Authenticité » and a visit's user agent, and the explorer opened from the
// robots.txt view on the visits that broke the rules.
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeAll, describe, expect, test } from 'vitest';
import { App } from '../App';
import { preloadViews } from '../lazyViews';
import { addDemoSite, demoSiteForTests, serverStats } from '../testing/demoDashboard';
import { impostorNotice, trustSummary } from './trustTexts';

// The views' scripts are loaded once for the file, so each test times its own steps only.
beforeAll(() => preloadViews());

const site = demoSiteForTests({ start: '2025-06-01', end: '2025-06-14' });

const lastVisitQuery = () => Object.fromEntries(site().requests.filter((r) => r.path.endsWith('/visits')).at(-1)?.query ?? []);
const explorerRows = () => [...document.querySelectorAll<HTMLElement>('.visits-table tbody tr:not(.user-agent-row)')];

describe('trust in the page', { timeout: 30_000 }, () => {
  test('the impostor notice names the claimed bots and opens the explorer on their visits, with each visit’s verdict and user agent', async () => {
    addDemoSite(site(), 'Blog');
    render(<App />);
    const expected = await serverStats(site(), '2025-06-01', '2025-06-14');
    const claimed = expected.by_bot.filter((b) => (b.impostor_count ?? 0) > 0).sort((a, b) => b.impostor_count! - a.impostor_count!);
    const notice = await screen.findByRole('note');
    expect(notice.textContent).toBe(impostorNotice(expected.impostor_visits!, claimed.map((b) => b.bot_name)));

    // The top bots table: each bot's operator and purpose, and its verified share with every count on hover.
    const googlebot = expected.by_bot.find((b) => b.bot_name === 'Googlebot')!;
    const row = [...document.querySelectorAll<HTMLElement>('.tables-grid tbody tr')].find((tr) => tr.querySelector('.bot-name .link-button')?.textContent === 'Googlebot')!;
    expect([row.querySelector('.bot-about')?.textContent, row.querySelector<HTMLElement>('.bot-about')?.title]).toEqual(['Google', 'Google · Moteur de recherche']);
    const mark = row.querySelector<HTMLElement>('.trust-mark')!;
    const summary = trustSummary(googlebot.count, googlebot.verified_count, googlebot.impostor_count);
    expect([mark.className, mark.textContent, mark.title]).toEqual(['trust-mark trust-mixed', summary.text, summary.tooltip]);

    fireEvent.click(within(notice).getByRole('button'));
    await waitFor(() => expect(explorerRows().length).toBe(50));
    expect(lastVisitQuery()).toMatchObject({ verification: 'impostor', start_date: '2025-06-01', end_date: '2025-06-14' });
    expect(lastVisitQuery()).not.toHaveProperty('bot_name');
    expect(screen.getByRole<HTMLSelectElement>('combobox', { name: 'Authenticité' }).value).toBe('impostor');
    expect(new Set(explorerRows().map((tr) => tr.children[5].querySelector('.verdict')?.textContent))).toEqual(new Set(['Imposteur']));
    expect(document.querySelector('.pagination-total')?.textContent).toMatch(new RegExp(`^${expected.impostor_visits!.toLocaleString('fr-FR').replace(/\s/g, '\\s')}`));

    // The user agent on demand, under its visit; the bot's purpose in its name's tooltip.
    const first = explorerRows()[0];
    const bot = first.children[1].textContent!;
    fireEvent.click(within(first).getByRole('button', { name: 'Agent utilisateur de la visite' }));
    expect(document.querySelector('.user-agent-row')?.textContent).toMatch(new RegExp(`^User-Agent\u202F: .*${bot === 'Googlebot' ? 'Googlebot/2\\.1' : bot}`));
    expect(first.querySelector<HTMLElement>('.bot-name .site-text')?.title).toMatch(/\n.* · /);

    fireEvent.change(screen.getByRole('combobox', { name: 'Authenticité' }), { target: { value: 'verified' } });
    await waitFor(() => expect(lastVisitQuery().verification).toBe('verified'));
    await waitFor(() => expect(new Set(explorerRows().map((tr) => tr.children[5].textContent))).toEqual(new Set(['Vérifié'])));
    expect(document.querySelector('.user-agent-row')).toBeNull();
  });

  test('« hors règles » in the robots.txt view opens the explorer on those visits of that bot', async () => {
    addDemoSite(site(), 'Blog');
    render(<App />);
    fireEvent.click(screen.getByRole('button', { name: 'Robots.txt' }));
    const row = await waitFor(() => {
      const found = [...document.querySelectorAll<HTMLElement>('.robots-table tbody tr')].find((tr) => tr.querySelector('.robots-bot .link-button')?.textContent === 'python-requests');
      expect(found).toBeDefined();
      return found!;
    });
    const count = row.children[3].textContent;
    fireEvent.click(within(row.children[3] as HTMLElement).getByRole('button'));
    await waitFor(() => expect(lastVisitQuery()).toMatchObject({ robots: 'disallowed', bot_name: 'python-requests' }));
    await waitFor(() => expect(document.querySelector('.pagination-total')?.textContent?.startsWith(count!)).toBe(true));
    expect(screen.getByText('Hors règles robots.txt')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Retirer le filtre robots.txt' }));
    await waitFor(() => expect(lastVisitQuery()).not.toHaveProperty('robots'));
  });
});
