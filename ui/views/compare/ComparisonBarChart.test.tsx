import { act, render } from '@testing-library/react';
import { afterEach, expect, test, vi } from 'vitest';
import { ComparisonBarChart } from './ComparisonBarChart';

afterEach(() => {
  vi.useRealTimers();
});

test('two bars per category, period 1 then period 2, named in the legend in their colours', async () => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance', 'Date'] });
  const { container } = render(
    <ComparisonBarChart
      groups={[
        { label: 'SEO', period1: 120, period2: 80 },
        { label: 'Autres', period1: 5, period2: 40 },
      ]}
      fixedWidth={600}
    />,
  );
  for (let i = 0; i < 10; i += 1) {
    await act(async () => {
      vi.advanceTimersByTime(50);
    });
  }
  const bars = [...container.querySelectorAll('.recharts-bar-rectangle path')];
  expect(bars.map((bar) => bar.getAttribute('fill'))).toEqual(['#667eea', '#667eea', '#ed64a6', '#ed64a6']);
  const legend = [...container.querySelectorAll<HTMLElement>('.recharts-legend-item-text')];
  expect(legend.map((entry) => [entry.textContent, entry.style.color])).toEqual([
    ['Période 1', '#667eea'],
    ['Période 2', '#ed64a6'],
  ]);
  expect([...container.querySelectorAll('.recharts-xAxis-tick-labels text')].map((t) => t.textContent)).toEqual([
    'SEO',
    'Autres',
  ]);
});
