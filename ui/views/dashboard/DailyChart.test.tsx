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
  const tooltip = () => container.querySelector<HTMLElement>('.chart-tooltip')!;
  const chart = () => container.querySelector<HTMLElement>('.chart')!;
  return {
    container,
    chart,
    hover: (clientX: number, clientY = 100) => fireEvent.mouseMove(chart(), { clientX, clientY }),
    key: (key: string) => fireEvent.keyDown(chart(), { key }),
    legend: (name: string) =>
      [...container.querySelectorAll<HTMLButtonElement>('.chart-legend-item')].find((b) => b.textContent === name)!,
    lines: () => [...container.querySelectorAll('.chart-line')].map((line) => line.getAttribute('name')),
    tooltipShown: () => tooltip().style.visibility === 'visible',
    tooltipLines: () =>
      [...tooltip().querySelectorAll<HTMLElement>('.chart-tooltip-item')].map((li) => [li.textContent, li.style.color]),
    tooltipHeading: () => tooltip().querySelector('.chart-tooltip-label')?.textContent,
  };
}

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 20)));

describe('DailyChart', () => {
  test('one line per known series, broken where its category has no value, a value without neighbour drawn as a point; days labelled dd/MM', () => {
    const { container } = drawn(ROWS);
    const lines = [...container.querySelectorAll('.chart-line')];
    expect(lines.map((line) => [line.getAttribute('name'), line.getAttribute('stroke')])).toEqual([
      ['SEO', '#4285f4'],
      ['GEO / IA', '#ea4335'],
      ['Social', '#fbbc05'],
      ['Autres', '#34a853'],
    ]);
    // SEO has no value on 2024-06-02: its path restarts after the gap instead of bridging it.
    expect(lines[0].getAttribute('d')?.match(/M/g)).toHaveLength(2);
    // SEO on 03/06, GEO / IA on 31/05 and 02/06, Autres on 01/06 and Social on 03/06 stand alone; the unknown "rss" draws nothing.
    expect([...container.querySelectorAll('.chart-lines circle')].map((point) => point.getAttribute('data-series'))).toEqual([
      'seo',
      'geo_ai',
      'geo_ai',
      'social',
      'other',
    ]);
    expect([...container.querySelectorAll('.chart-axis-x .chart-tick-label')].map((t) => t.textContent)).toEqual([
      '31/05',
      '01/06',
      '02/06',
      '03/06',
    ]);
    // Value axis: plain digits from 0.
    expect(container.querySelector('.chart-axis-y .chart-tick-label')?.textContent).toBe('0');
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
    expect(chart.container.querySelectorAll('.chart-active-dot')).toHaveLength(2);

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

  test('no box on a day where no series has a value', async () => {
    const chart = drawn([{ date: '2024-06-01', rss: 3 }, { date: '2024-06-02', seo: 1 }]);
    chart.hover(70);
    await settle();
    expect(chart.tooltipShown()).toBe(false);
  });

  test('the keyboard walks the days: arrows, Home and End', () => {
    const chart = drawn(ROWS);
    expect(chart.chart().tabIndex).toBe(0);
    chart.key('ArrowRight');
    expect(chart.tooltipHeading()).toBe('31 mai 2024');
    chart.key('ArrowRight');
    expect(chart.tooltipHeading()).toBe('01 juin 2024');
    chart.key('End');
    expect(chart.tooltipHeading()).toBe('03 juin 2024');
    chart.key('ArrowRight');
    expect(chart.tooltipHeading()).toBe('03 juin 2024');
    chart.key('ArrowLeft');
    expect(chart.tooltipHeading()).toBe('02 juin 2024');
    expect(chart.tooltipLines()).toEqual([['GEO / IA : 6', '#ea4335']]);
    chart.key('Home');
    expect(chart.tooltipHeading()).toBe('31 mai 2024');
    chart.key('Escape');
    expect(chart.tooltipShown()).toBe(false);
  });

  test('a legend click hides its series, line and tooltip line; a second click brings it back', () => {
    const chart = drawn(ROWS);
    chart.key('End');
    fireEvent.click(chart.legend('SEO'));
    expect(chart.legend('SEO').getAttribute('aria-pressed')).toBe('false');
    expect(chart.lines()).toEqual(['GEO / IA', 'Social', 'Autres']);
    expect(chart.tooltipLines()).toEqual([['Social : 4', '#fbbc05']]);

    fireEvent.click(chart.legend('SEO'));
    expect(chart.legend('SEO').getAttribute('aria-pressed')).toBe('true');
    expect(chart.lines()).toEqual(['SEO', 'GEO / IA', 'Social', 'Autres']);
    expect(chart.tooltipLines()).toEqual([
      ['SEO : 5', '#4285f4'],
      ['Social : 4', '#fbbc05'],
    ]);
  });

  test('the legend lists all four series by name, in their colours, even with no data', () => {
    const { container } = drawn([]);
    const entries = [...container.querySelectorAll<HTMLElement>('.chart-legend-text')];
    expect(entries.map((entry) => [entry.textContent, entry.style.color])).toEqual([
      ['Autres', '#34a853'],
      ['GEO / IA', '#ea4335'],
      ['SEO', '#4285f4'],
      ['Social', '#fbbc05'],
    ]);
  });
});
