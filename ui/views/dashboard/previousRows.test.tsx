import { act, fireEvent, render } from '@testing-library/react';
import { expect, test } from 'vitest';
import type { DailyChartRow } from './dailyRows';
import { DailyChart } from './DailyChart';
import { alignPrevious, previousRowsFor } from './previousRows';

const range = { start: '2024-06-01', end: '2024-06-03' };
const ROWS: DailyChartRow[] = [
  { date: '2024-06-01', seo: 4 },
  { date: '2024-06-02', seo: 6, geo_ai: 2 },
  { date: '2024-06-03', seo: 5 },
];
// The three days before; 29 May has no figures.
const BEFORE: DailyChartRow[] = [
  { date: '2024-05-31', seo: 9, geo_ai: 1 },
  { date: '2024-05-30', seo: 3 },
];

test('the period before faces the range day by day from its start, a day without figures facing nothing', () => {
  expect(alignPrevious(ROWS, BEFORE, range).map((row) => row?.date ?? null)).toEqual([null, '2024-05-30', '2024-05-31']);
  // Across a month of 31 days into one of 30 the offset stays in days.
  expect(alignPrevious([{ date: '2024-07-01', seo: 1 }], [{ date: '2024-05-31', seo: 2 }], { start: '2024-07-01', end: '2024-07-31' })[0]?.date).toBe('2024-05-31');
  expect(alignPrevious(ROWS, BEFORE, { start: '', end: '' })).toEqual([null, null, null]);
});

test('the switch draws the period before dotted, and the tooltip gives both values', async () => {
  const previous = alignPrevious(ROWS, BEFORE, range);
  const { container } = render(<DailyChart rows={ROWS} previous={previous} fixedWidth={600} />);
  const dotted = () => [...container.querySelectorAll('.chart-previous-line')].map((line) => line.getAttribute('data-series'));
  const toggle = container.querySelector<HTMLButtonElement>('.previous-switch')!;
  expect(toggle.getAttribute('aria-pressed')).toBe('false');
  expect(dotted()).toEqual([]);

  fireEvent.click(toggle);
  expect(toggle.getAttribute('aria-pressed')).toBe('true');
  expect(dotted()).toEqual(['seo', 'geo_ai', 'social', 'other']);
  expect(container.querySelector('.chart-previous-line')!.getAttribute('stroke-dasharray')).toBe('2 3');

  fireEvent.mouseMove(container.querySelector('.chart')!, { clientX: 590, clientY: 100 });
  await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
  const lines = [...container.querySelectorAll('.chart-tooltip-item')].map((li) => li.textContent);
  expect(lines).toEqual(['GEO / IA : 0 (période précédente : 1)', 'SEO : 5 (période précédente : 9)']);
});

test('no switch without a period before to draw', () => {
  const { container } = render(<DailyChart rows={ROWS} previous={[null, null, null]} fixedWidth={600} />);
  expect(container.querySelector('.previous-switch')).toBeNull();
});

test('at a coarser step the period before faces the range step by step', () => {
  const previousStats = {
    by_day: [
      { date: '2024-05-06', category: 'seo', count: 2 },
      { date: '2024-05-13', category: 'seo', count: 3 },
    ],
    by_category: [],
    by_bot: [],
    top_urls: [],
  };
  // Two weeks from Monday 20 May; the two weeks before start on 6 May.
  const rows: DailyChartRow[] = [{ date: '2024-05-20', seo: 1 }, { date: '2024-05-27', seo: 4 }];
  const faced = previousRowsFor(rows, previousStats, { start: '2024-05-20', end: '2024-06-02' }, 'week');
  expect(faced?.map((row) => row?.seo ?? null)).toEqual([2, 3]);
  expect(previousRowsFor(rows, null, { start: '2024-05-20', end: '2024-06-02' }, 'week')).toBeUndefined();
});
