import { act, fireEvent, render } from '@testing-library/react';
import { describe, expect, test } from 'vitest';
import type { DailyChartRow } from './dailyRows';
import { DailyChart } from './DailyChart';

const ROWS: DailyChartRow[] = [
  { date: '2024-05-31', seo: 3, geo_ai: 2 },
  { date: '2024-06-01', seo: 4, other: 1 },
  { date: '2024-06-02', geo_ai: 6 },
  { date: '2024-06-03', seo: 5, social: 4, rss: 9 },
];

function drawn(rows: DailyChartRow[]) {
  const { container } = render(<DailyChart rows={rows} fixedWidth={600} />);
  const tooltip = () => container.querySelector<HTMLElement>('.recharts-tooltip-wrapper')!;
  return {
    container,
    hover: (clientX: number, clientY = 100) =>
      fireEvent.mouseMove(container.querySelector('.recharts-wrapper')!, { clientX, clientY }),
    tooltipShown: () => tooltip().style.visibility === 'visible',
    tooltipLines: () =>
      [...tooltip().querySelectorAll('li')].map((li) => [li.textContent, li.style.color]),
    tooltipHeading: () => tooltip().querySelector('.recharts-tooltip-label')?.textContent,
  };
}

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 20)));

describe('DailyChart', () => {
  test('one line per known series, broken where its category has no value; days labelled dd/MM', () => {
    const { container } = drawn(ROWS);
    const lines = [...container.querySelectorAll('.recharts-line-curve')];
    expect(lines.map((line) => [line.getAttribute('name'), line.getAttribute('stroke')])).toEqual([
      ['SEO', '#4285f4'],
      ['GEO / IA', '#ea4335'],
      ['Social', '#fbbc05'],
      ['Autres', '#34a853'],
    ]);
    // SEO has no value on 2024-06-02: its path restarts after the gap instead of bridging it.
    expect(lines[0].getAttribute('d')?.match(/M/g)).toHaveLength(2);
    expect(container.querySelectorAll('.recharts-line-dot')).toHaveLength(0);
    expect([...container.querySelectorAll('.recharts-xAxis-tick-labels text')].map((t) => t.textContent)).toEqual([
      '31/05',
      '01/06',
      '02/06',
      '03/06',
    ]);
  });

  test('the tooltip names the day and lists only the series present, by name; Escape hides it until the pointer moves', async () => {
    const chart = drawn(ROWS);
    chart.hover(590);
    await settle();
    expect(chart.tooltipShown()).toBe(true);
    expect(chart.tooltipHeading()).toBe('03 juin 2024');
    expect(chart.tooltipLines()).toEqual([
      ['SEO : 5', '#4285f4'],
      ['Social : 4', '#fbbc05'],
    ]);

    fireEvent.keyDown(document, { key: 'Escape' });
    await settle();
    expect(chart.tooltipShown()).toBe(false);

    chart.hover(240, 120);
    await settle();
    expect(chart.tooltipShown()).toBe(true);
    expect(chart.tooltipLines()).toEqual([
      ['Autres : 1', '#34a853'],
      ['SEO : 4', '#4285f4'],
    ]);
  });

  test('the legend lists all four series by name, in their colours, even with no data', () => {
    const { container } = drawn([]);
    const entries = [...container.querySelectorAll<HTMLElement>('.recharts-legend-item-text')];
    expect(entries.map((entry) => [entry.textContent, entry.style.color])).toEqual([
      ['Autres', '#34a853'],
      ['GEO / IA', '#ea4335'],
      ['SEO', '#4285f4'],
      ['Social', '#fbbc05'],
    ]);
  });
});
