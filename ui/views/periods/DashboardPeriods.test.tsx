import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, beforeAll, beforeEach, expect, test, vi } from 'vitest';
import { dashboardStore } from '../../state/store';
import { CompareView } from '../CompareView';
import { DashboardView } from '../DashboardView';
import { cardChange } from '../dashboard/cardChange';
import type { DemoSite } from '../testing/demoSite';
import { DEMO_NOW, addDemoSite, resetDashboardStore, serverStats, startTodayDemoSite } from '../testing/demoDashboard';

let demo: DemoSite;

beforeAll(async () => {
  vi.setSystemTime(DEMO_NOW);
  demo = await startTodayDemoSite({ delayMs: 50 });
});

afterAll(async () => {
  await demo.close();
  vi.useRealTimers();
});

beforeEach(() => {
  demo.clearRequests();
  resetDashboardStore();
  addDemoSite(demo, 'Démo');
});

const statsRanges = () =>
  demo.requests
    .filter((r) => r.method === 'GET' && r.path.endsWith('/stats'))
    .map((r) => Object.fromEntries(r.query) as Record<string, string>)
    .map((q) => `${q.start_date}..${q.end_date}`);
const dateValues = (container: HTMLElement) =>
  [...container.querySelectorAll<HTMLInputElement>('.date-picker input.date-field')].map((input) => input.dataset.value);

const serverTotal = async (start: string, end: string) => (await serverStats(demo, start, end)).total_visits as number;

async function settled(container: HTMLElement, loads: number): Promise<void> {
  await waitFor(() => expect(statsRanges().length).toBeGreaterThanOrEqual(2 * loads));
  await waitFor(() => expect(dashboardStore.getState().isLoading).toBe(false));
  await waitFor(() => expect(container.querySelector('.stat-db')).not.toBeNull());
}

test('a preset sets both fields and loads; the keyboard moves the range by its own length and reloads', async () => {
  const { container } = render(<DashboardView />);
  await settled(container, 1);

  fireEvent.change(screen.getByRole('combobox', { name: 'Période prédéfinie' }), { target: { value: 'last7' } });
  expect(dateValues(container)).toEqual(['2025-06-09', '2025-06-15']);
  await settled(container, 2);
  expect(dashboardStore.getState().dateRange).toEqual({ start: '2025-06-09', end: '2025-06-15' });

  const left = new KeyboardEvent('keydown', { key: 'ArrowLeft', altKey: true, cancelable: true });
  act(() => void window.dispatchEvent(left));
  expect(left.defaultPrevented).toBe(true);
  expect(dateValues(container)).toEqual(['2025-06-02', '2025-06-08']);
  await settled(container, 3);

  fireEvent.keyDown(window, { key: 'ArrowRight', altKey: true });
  await settled(container, 4);
  const reload = new KeyboardEvent('keydown', { key: 'r', ctrlKey: true, cancelable: true });
  act(() => void window.dispatchEvent(reload));
  expect(reload.defaultPrevented).toBe(true);
  await settled(container, 5);
  fireEvent.keyDown(window, { key: 'F5' });
  await settled(container, 6);

  // Each load asks its range and the one of the same length just before it.
  expect(statsRanges().sort()).toEqual(
    [
      ['2025-06-01..2025-06-14', '2025-05-18..2025-05-31'],
      ['2025-06-09..2025-06-15', '2025-06-02..2025-06-08'],
      ['2025-06-02..2025-06-08', '2025-05-26..2025-06-01'],
      ['2025-06-09..2025-06-15', '2025-06-02..2025-06-08'],
      ['2025-06-09..2025-06-15', '2025-06-02..2025-06-08'],
      ['2025-06-09..2025-06-15', '2025-06-02..2025-06-08'],
    ]
      .flat()
      .sort(),
  );

  // The total card compares with the seven days before.
  const current = await serverTotal('2025-06-09', '2025-06-15');
  const previous = await serverTotal('2025-06-02', '2025-06-08');
  await waitFor(() =>
    expect(container.querySelector('.stat-total .stat-change')?.textContent).toBe(cardChange(current, previous)?.text),
  );
});

test('a start after the end is refused beside the fields and asks nothing', async () => {
  const { container } = render(<DashboardView />);
  await settled(container, 1);
  const [start] = container.querySelectorAll<HTMLInputElement>('.date-picker input.date-field');
  fireEvent.input(start, { target: { value: '20/06/2025' } });
  fireEvent.click(screen.getByRole('button', { name: 'Actualiser' }));
  fireEvent.keyDown(window, { key: 'ArrowLeft', altKey: true });
  expect(screen.getByRole('alert').textContent).toMatch(/date de début/);
  await new Promise((resolve) => setTimeout(resolve, 150));
  expect(statsRanges()).toEqual(['2025-06-01..2025-06-14', '2025-05-18..2025-05-31']);

  fireEvent.input(start, { target: { value: '14/06/2025' } });
  expect(screen.queryByRole('alert')).toBeNull();
});

test('the comparison fillers take period 1 from period 2', () => {
  const { container } = render(<CompareView />);
  const fields = () => [...container.querySelectorAll<HTMLInputElement>('input.date-field')];
  fireEvent.input(fields()[2], { target: { value: '01/03/2024' } });
  fireEvent.input(fields()[3], { target: { value: '31/03/2024' } });

  fireEvent.click(screen.getByRole('button', { name: 'Période précédente' }));
  expect(fields().map((f) => f.dataset.value)).toEqual(['2024-01-30', '2024-02-29', '2024-03-01', '2024-03-31']);
  fireEvent.click(screen.getByRole('button', { name: "Même période l'an dernier" }));
  expect(fields().map((f) => f.dataset.value)).toEqual(['2023-03-01', '2023-03-31', '2024-03-01', '2024-03-31']);
});

test('typed dates wait, marked as not shown yet, until Enter shows them', async () => {
  const { container } = render(<DashboardView />);
  await settled(container, 1);
  const [start] = container.querySelectorAll<HTMLInputElement>('.date-picker input.date-field');
  fireEvent.input(start, { target: { value: '05062025' } });
  expect(container.querySelector('.date-picker')?.classList.contains('pending')).toBe(true);
  expect(statsRanges()).toHaveLength(2);
  fireEvent.keyDown(start, { key: 'Enter' });
  await settled(container, 2);
  expect(statsRanges()).toContain('2025-06-05..2025-06-14');
  expect(start.value).toBe('05/06/2025');
  await waitFor(() => expect(container.querySelector('.date-picker')?.classList.contains('pending')).toBe(false));
  expect(container.querySelector('.header-range')?.textContent).toBe('du 05/06/2025 au 14/06/2025');
});
