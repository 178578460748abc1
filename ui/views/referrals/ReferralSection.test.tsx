import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { parse } from 'csv-parse/sync';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import type { ReferralReport } from '../../api/records';
import { formatCount } from '../../format';
import { dashboardStore } from '../../state/store';
import { DashboardView } from '../DashboardView';
import { cardChange } from '../dashboard/cardChange';
import type { DemoSite } from '../testing/demoSite';
import { DEMO_NOW, addDemoSite, resetDashboardStore, startTodayDemoSite } from '../testing/demoDashboard';
import { installHost, savedText, uninstallHost } from '../testing/saveHost';
import { NOT_PUBLISHED, NO_AI_OPERATOR, NO_REFERRAL } from './referralTexts';

let demo: DemoSite;

beforeAll(async () => {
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

afterEach(uninstallHost);

const referralRequests = () => demo.requests.filter((r) => r.method === 'GET' && r.path.endsWith('/referrals'));
const texts = (root: ParentNode, selector: string) => [...root.querySelectorAll(selector)].map((e) => e.textContent);
const section = () => screen.getByRole('region', { name: 'Visiteurs envoyés par les IA' });
const card = (title: string) => within(section()).getByRole('heading', { name: title }).closest<HTMLElement>('.table-card')!;

async function serverReferrals(start: string, end: string): Promise<ReferralReport> {
  const response = await fetch(`${demo.url}/wp-json/crawlwatch-monitor/v1/referrals?start_date=${start}&end_date=${end}`, {
    headers: { 'X-Crawlwatch-API-Key': demo.apiKey },
  });
  return (await response.json()) as ReferralReport;
}

describe('visitors sent by AI assistants on the dashboard', { timeout: 20000 }, () => {
  test('the card, the sources, the landing pages and each operator’s pages per visitor are the site’s', async () => {
    addDemoSite(demo, 'Démo');
    const { container } = render(<DashboardView />);
    // The range's referrals, then the fourteen days before for the card's change.
    await waitFor(() => expect(referralRequests()).toHaveLength(2), { timeout: 5000 });
    expect(referralRequests().map((r) => r.query)).toEqual([
      [
        ['start_date', '2025-06-01'],
        ['end_date', '2025-06-14'],
      ],
      [
        ['start_date', '2025-05-18'],
        ['end_date', '2025-05-31'],
      ],
    ]);
    const [expected, before] = await Promise.all([serverReferrals('2025-06-01', '2025-06-14'), serverReferrals('2025-05-18', '2025-05-31')]);
    const referralCard = container.querySelector<HTMLElement>('.stat-referrals')!;
    await waitFor(() => expect(referralCard.classList.contains('awaiting')).toBe(false));
    expect(texts(referralCard, '.stat-value, .stat-label, .stat-change')).toEqual([
      formatCount(expected.total),
      'Visiteurs envoyés par les IA',
      cardChange(expected.total, before.total)!.text,
    ]);
    expect(referralCard.querySelector('.sparkline path')?.getAttribute('d')).toMatch(/^M/);

    const sources = card('Sources');
    expect([...sources.querySelectorAll('tbody tr')].slice(0, 3).map((row) => texts(row, 'td').slice(0, 2))).toEqual(
      expected.by_source.slice(0, 3).map((s) => [s.source, formatCount(s.count)]),
    );
    expect(sources.querySelectorAll('tbody .sparkline').length).toBeGreaterThan(0);
    expect(texts(card('Pages d’arrivée'), 'tbody .count')).toEqual(expected.top_pages.map((p) => formatCount(p.count)));

    const operators = [...card('Pages explorées par visiteur envoyé').querySelectorAll('tbody tr')];
    expect(operators.map((row) => texts(row, 'td'))).toEqual(
      expected.by_operator.map((o) => [
        o.operator,
        formatCount(o.crawls),
        formatCount(o.referrals),
        o.pages_per_referral === null ? '-' : formatCount(o.pages_per_referral),
      ]),
    );
    // Crawlers that sent nobody back: no ratio, and why.
    const none = operators.find((row) => row.querySelector('.ratio-cell')?.textContent === '-')!;
    expect(none.querySelector<HTMLElement>('.ratio-cell')!.title).toBe(NO_REFERRAL);
  });

  test('a range before the site recorded anything: zero, and each table says there is nothing', async () => {
    resetDashboardStore({ start: '2020-01-01', end: '2020-01-14' });
    addDemoSite(demo, 'Démo');
    const { container } = render(<DashboardView />);
    await waitFor(() => expect(container.querySelector('.stat-referrals .stat-value')?.textContent).toBe('0'));
    await waitFor(() => expect(texts(card('Sources'), 'tbody td')).toEqual([NO_REFERRAL]));
    expect(texts(card('Pages d’arrivée'), 'tbody td')).toEqual([NO_REFERRAL]);
    expect(texts(card('Pages explorées par visiteur envoyé'), 'tbody td')).toEqual([NO_AI_OPERATOR]);
    // The period before too, so that no request of this test reaches the next one's count.
    await waitFor(() => expect(referralRequests()).toHaveLength(2));
  });

  test('"Actualiser" asks again; another site takes the figures away until its own arrive', async () => {
    addDemoSite(demo, 'Démo');
    const other = addDemoSite(demo, 'Autre', '/_fail/slow');
    const { container } = render(<DashboardView />);
    await waitFor(() => expect(referralRequests()).toHaveLength(2));
    fireEvent.click(screen.getByRole('button', { name: 'Actualiser' }));
    await waitFor(() => expect(referralRequests()).toHaveLength(4));

    act(() => dashboardStore.getState().setActiveSite(other));
    await waitFor(() => expect(container.querySelector('.stat-referrals .stat-value')?.textContent).toBe('-'));
    // Meanwhile the card keeps the place of its change and its line: what is under it does not move when they arrive.
    const waiting = container.querySelector('.stat-referrals')!;
    expect([waiting.classList.contains('awaiting'), !!waiting.querySelector('.stat-change'), !!waiting.querySelector('svg.sparkline:not(:has(path))')]).toEqual([true, true, true]);
    await waitFor(() => expect(referralRequests().some((r) => r.path.startsWith('/_fail/slow/'))).toBe(true));
    await waitFor(() => expect(container.querySelector('.stat-referrals .stat-value')?.textContent).not.toBe('-'), { timeout: 5000 });
  });

  test('a site whose plugin predates referrals says so, and the rest of the dashboard stands', async () => {
    addDemoSite(demo, 'Ancien', '/_fail/no-referrals');
    const { container } = render(<DashboardView />);
    await waitFor(() => expect(within(section()).queryByRole('status')?.textContent).toBe(NOT_PUBLISHED));
    expect(container.querySelector('.stat-referrals')?.getAttribute('title')).toBe(NOT_PUBLISHED);
    expect(container.querySelector('.stat-referrals .stat-value')?.textContent).toBe('-');
    expect(container.querySelector('.dashboard > .alert-error')).toBeNull();
    expect(container.querySelector('.stat-total .stat-value')?.textContent).not.toBe('-');
    // Asked once: a site without the route is not asked for the period before.
    // (The slow site of the test before may still be answered meanwhile.)
    expect(referralRequests().filter((r) => r.path.startsWith('/_fail/no-referrals/'))).toHaveLength(1);
  });

  test('hostile answers: markup stays text, a malformed answer is said in the section only', async () => {
    addDemoSite(demo, 'Piégé', '/_fail/markup');
    const { container, unmount } = render(<DashboardView />);
    await waitFor(() => expect(card('Sources').querySelector('tbody td')).not.toBeNull());
    expect(card('Sources').querySelector('tbody td')?.textContent).toContain('<img src=x onerror=alert(1)>');
    expect(container.querySelector('img, b')).toBeNull();
    unmount();

    resetDashboardStore();
    const id = addDemoSite(demo, 'Démo');
    render(<DashboardView />);
    await waitFor(() => expect(card('Sources').querySelector('tbody td')).not.toBeNull());
    demo.setFailMode('missing');
    // A load that brings the same figures: they stay, and only the section hears of the refusal.
    act(() => {
      const state = dashboardStore.getState();
      state.setStats({ ...state.stats! });
      state.noteFiguresShown();
    });
    await waitFor(() => expect(within(section()).getByText(/^Réponse invalide du site/)).toBeTruthy());
    expect(dashboardStore.getState().figuresSiteId).toBe(id);
    expect(dashboardStore.getState().error).toBeNull();
  });

  test('each table exports every row the site sent, the sources with their daily series', async () => {
    addDemoSite(demo, 'Démo');
    render(<DashboardView />);
    await waitFor(() => expect(card('Sources').querySelector('tbody td')).not.toBeNull());
    const expected = await serverReferrals('2025-06-01', '2025-06-14');
    const { sent } = installHost();
    const exportFrom = async (title: string, item: string) => {
      fireEvent.click(within(card(title)).getByRole('button', { name: 'Exporter' }));
      fireEvent.click(within(card(title)).getByRole('menuitem', { name: item }));
      await waitFor(() => expect(within(card(title)).getByRole('status').textContent).toBe('Fichier enregistré'));
    };
    const rows = (i: number): string[][] => parse(savedText(sent[i].args.data), { delimiter: ';', bom: true });

    await exportFrom('Pages explorées par visiteur envoyé', 'Tableau (CSV)');
    expect(sent[0].args.name).toBe('demo_pages-par-visiteur-ia_2025-06-01_2025-06-14.csv');
    expect(rows(0).slice(1)).toEqual(
      expected.by_operator.map((o) => [
        o.operator,
        String(o.crawls),
        String(o.referrals),
        o.pages_per_referral === null ? '' : String(o.pages_per_referral).replace('.', ','),
      ]),
    );
    await exportFrom('Sources', 'Série quotidienne (CSV)');
    expect(sent[1].args.name).toBe('demo_visiteurs-ia-serie-quotidienne_2025-06-01_2025-06-14.csv');
    expect(rows(1)[0]).toEqual(['Date', ...expected.by_source.map((s) => s.source), 'Total']);
    expect(rows(1)).toHaveLength(15);
    expect(rows(1).slice(1).reduce((sum, row) => sum + Number(row.at(-1)), 0)).toBe(expected.total);
  });
});
