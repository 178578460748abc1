import { act, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { ComparisonBarChart } from './ComparisonBarChart';
import type { ComparisonBarGroup } from './comparisonBars';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance', 'Date'] });
});

afterEach(() => {
  vi.useRealTimers();
});

const GROUPS: ComparisonBarGroup[] = [
  { label: 'SEO', period1: 120, period2: 80 },
  { label: 'Autres', period1: 5, period2: 40 },
];

async function advance(ms: number) {
  for (let elapsed = 0; elapsed < ms; elapsed += 50) {
    await act(async () => {
      vi.advanceTimersByTime(50);
    });
  }
}

function draw(groups: ComparisonBarGroup[]) {
  const { container } = render(<ComparisonBarChart groups={groups} fixedWidth={600} />);
  return {
    container,
    bars: () => [...container.querySelectorAll('.chart-bar')],
    heights: () => [...container.querySelectorAll('.chart-bar')].map((bar) => Number(bar.getAttribute('height'))),
    legend: (name: string) =>
      [...container.querySelectorAll<HTMLButtonElement>('.chart-legend-item')].find((b) => b.textContent === name)!,
  };
}

describe('ComparisonBarChart', () => {
  test('two bars per category, period 1 then period 2, named in the legend in their colours', async () => {
    const chart = draw(GROUPS);
    await advance(500);
    expect(chart.bars().map((bar) => bar.getAttribute('fill'))).toEqual(['#667eea', '#ed64a6', '#667eea', '#ed64a6']);
    const legend = [...chart.container.querySelectorAll<HTMLElement>('.chart-legend-text')];
    expect(legend.map((entry) => [entry.textContent, entry.style.color])).toEqual([
      ['Période 1', '#667eea'],
      ['Période 2', '#ed64a6'],
    ]);
    expect([...chart.container.querySelectorAll('.chart-axis-x .chart-tick-label')].map((t) => t.textContent)).toEqual([
      'SEO',
      'Autres',
    ]);
    // 10 % of each band free on either side, 4 px between the two bars of a group.
    const [a, b] = chart.bars().map((bar) => [Number(bar.getAttribute('x')), Number(bar.getAttribute('width'))]);
    expect(b[0] - (a[0] + a[1])).toBeCloseTo(4);
    expect(a[0] - 65).toBeCloseTo(0.1 * (530 / 2));
  });

  test('bars grow from the axis over 400 ms', async () => {
    const chart = draw(GROUPS);
    await advance(150);
    const growing = chart.heights();
    await advance(350);
    const grown = chart.heights();
    expect(growing.every((h, i) => h < grown[i])).toBe(true);
    expect(grown[0]).toBeGreaterThan(grown[1]);
  });

  test('hovering a group shades its band and lists both periods in plain digits', async () => {
    const chart = draw([{ label: 'SEO', period1: 1200, period2: 80 }]);
    await advance(500);
    fireEvent.mouseMove(chart.container.querySelector('.chart')!, { clientX: 300, clientY: 100 });
    expect(chart.container.querySelector('.chart-cursor')?.getAttribute('fill')).toBe('#ccc');
    const tooltip = chart.container.querySelector('.chart-tooltip')!;
    expect(tooltip.querySelector('.chart-tooltip-label')?.textContent).toBe('SEO');
    expect([...tooltip.querySelectorAll<HTMLElement>('.chart-tooltip-item')].map((li) => [li.textContent, li.style.color])).toEqual([
      ['Période 1\u202F: 1200', '#667eea'],
      ['Période 2\u202F: 80', '#ed64a6'],
    ]);
  });

  test('a legend click hides a period; a second click brings it back', async () => {
    const chart = draw(GROUPS);
    await advance(500);
    fireEvent.click(chart.legend('Période 1'));
    expect(chart.bars().map((bar) => bar.getAttribute('fill'))).toEqual(['#ed64a6', '#ed64a6']);
    fireEvent.click(chart.legend('Période 1'));
    expect(chart.bars()).toHaveLength(4);
  });
});
