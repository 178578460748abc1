import { expect, test } from 'vitest';
import type { DaySourceCount } from '../api/records';
import { dailyTotalsBy } from './dailyTotals';

test('one line per wanted key over every day of the range; other keys, other days and broken elements are passed by', () => {
  const byDay = [
    { date: '2025-06-01', source: 'ChatGPT', count: 4 },
    { date: '2025-06-03', source: 'ChatGPT', count: 2 },
    { date: '2025-06-03', source: 'ChatGPT', count: 1 },
    { date: '2025-06-02', source: 'Claude', count: 5 },
    { date: '2025-06-02', source: 'Poe', count: 9 },
    { date: '2025-05-31', source: 'ChatGPT', count: 99 },
    { date: '2025-06-04', source: 'Claude', count: 99 },
    { date: '2025-02-30', source: 'Claude', count: 99 },
    { source: 'Claude', count: 99 },
    { date: '2025-06-01', source: 'Claude', count: '3' },
    null,
  ] as unknown as DaySourceCount[];
  const lines = dailyTotalsBy(byDay, '2025-06-01', '2025-06-03', (e) => e.source, new Set(['ChatGPT', 'Claude', 'Gemini']));
  expect(Object.fromEntries(lines)).toEqual({ ChatGPT: [4, 0, 3], Claude: [0, 5, 0], Gemini: [0, 0, 0] });
  expect(dailyTotalsBy(byDay, '2025-06-03', '2025-06-01', (e) => e.source, new Set(['ChatGPT'])).size).toBe(0);
});
