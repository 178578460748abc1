import { afterAll, expect, test } from 'vitest';
import { isoWeek, monthWeeks, startOfWeek } from './calendar';
import { formatDate } from './dates';

const initialTz = process.env.TZ;
afterAll(() => {
  if (initialTz === undefined) delete process.env.TZ;
  else process.env.TZ = initialTz;
});

const day = (date: Date | null) => (date ? formatDate(date, 'yyyy-MM-dd') : null);

test.each([
  // Week 1 holds the year's first Thursday: it may start in December, and a January day may be in week 53.
  ['2025-12-29', 2026, 1, '2025-12-29'],
  ['2026-01-04', 2026, 1, '2025-12-29'],
  ['2021-01-03', 2020, 53, '2020-12-28'],
  ['2024-12-31', 2025, 1, '2024-12-30'],
  // Paris moves its clocks on Sunday 31 March 2024 and Sunday 27 October 2024: still the same weeks.
  ['2024-03-31', 2024, 13, '2024-03-25'],
  ['2024-04-01', 2024, 14, '2024-04-01'],
  ['2024-10-27', 2024, 43, '2024-10-21'],
])('in Paris, %s is in week %i-%i, which starts on %s', (text, year, week, monday) => {
  process.env.TZ = 'Europe/Paris';
  const [y, m, d] = text.split('-').map(Number);
  const date = new Date(y, m - 1, d, 12);
  expect(isoWeek(date)).toEqual({ year, week });
  expect(day(startOfWeek(date))).toBe(monday);
});

test('a month as the calendar draws it: Monday first, blanks outside the month', () => {
  process.env.TZ = 'America/Sao_Paulo';
  // February 2026 starts on a Sunday and takes five rows; March 2026 also starts on a Sunday and takes six.
  const february = monthWeeks(2026, 1);
  expect(february).toHaveLength(5);
  expect(february[0].map(day)).toEqual([null, null, null, null, null, null, '2026-02-01']);
  expect(february[4].map(day)).toEqual(['2026-02-23', '2026-02-24', '2026-02-25', '2026-02-26', '2026-02-27', '2026-02-28', null]);
  expect(monthWeeks(2026, 2)).toHaveLength(6);
  // A month that starts on a Monday has no blank before its first day.
  expect(monthWeeks(2026, 5)[0].map(day)[0]).toBe('2026-06-01');
});
