import { afterAll, afterEach, describe, expect, test, vi } from 'vitest';
import {
  presetRange,
  previousPeriod,
  rangeIncludesToday,
  rangeProblem,
  samePeriodLastYear,
  shiftRange,
  stepRange,
  withLengthOf,
  type PresetId,
} from './periods';

// Node re-reads TZ whenever process.env.TZ is assigned, so each case sets its
// zone and then a local wall-clock time in it.
const initialTz = process.env.TZ;
afterAll(() => {
  if (initialTz === undefined) delete process.env.TZ;
  else process.env.TZ = initialTz;
});
afterEach(() => {
  vi.useRealTimers();
});

function freezeAt(tz: string, y: number, month: number, d: number, h: number, min: number): void {
  process.env.TZ = tz;
  vi.useFakeTimers();
  vi.setSystemTime(new Date(y, month - 1, d, h, min));
}

type Case = [string, string, [number, number, number, number, number], PresetId, string, string];

describe('presets on the local calendar', () => {
  test.each<Case>([
    // Paris moves its clocks forward on 31 March 2024: a 23-hour day inside the range.
    ['DST start in Paris', 'Europe/Paris', [2024, 3, 31, 0, 30], 'last7', '2024-03-25', '2024-03-31'],
    ['DST start in Paris', 'Europe/Paris', [2024, 4, 1, 0, 5], 'last30', '2024-03-03', '2024-04-01'],
    ['leap month ended on 31 March', 'Europe/Paris', [2024, 3, 31, 23, 59], 'lastMonth', '2024-02-01', '2024-02-29'],
    // Just after midnight on New Year's day the UTC date is still the old year.
    ['new year in Paris', 'Europe/Paris', [2025, 1, 1, 0, 5], 'thisYear', '2025-01-01', '2025-01-01'],
    ['new year in Paris', 'Europe/Paris', [2025, 1, 1, 0, 5], 'lastMonth', '2024-12-01', '2024-12-31'],
    ['new year in Paris', 'Europe/Paris', [2025, 1, 1, 0, 5], 'thisMonth', '2025-01-01', '2025-01-01'],
    ['new year in Paris', 'Europe/Paris', [2025, 1, 1, 0, 5], 'last12Months', '2024-01-02', '2025-01-01'],
    // New York turns its clocks back on 3 November 2024: a 25-hour day; late evening is already tomorrow in UTC.
    ['DST end in New York', 'America/New_York', [2024, 11, 3, 23, 59], 'today', '2024-11-03', '2024-11-03'],
    ['DST end in New York', 'America/New_York', [2024, 11, 3, 23, 59], 'last7', '2024-10-28', '2024-11-03'],
    ['year end in New York', 'America/New_York', [2024, 12, 31, 23, 30], 'thisYear', '2024-01-01', '2024-12-31'],
    // Auckland is ahead of UTC and moves forward on 29 September 2024.
    ['DST start in Auckland', 'Pacific/Auckland', [2024, 9, 29, 12, 0], 'last30', '2024-08-31', '2024-09-29'],
    ['leap day in Auckland', 'Pacific/Auckland', [2024, 3, 1, 0, 10], 'last90', '2023-12-03', '2024-03-01'],
    ['leap day in Auckland', 'Pacific/Auckland', [2024, 2, 29, 9, 0], 'last12Months', '2023-03-01', '2024-02-29'],
    ['month end in Kolkata', 'Asia/Kolkata', [2026, 11, 30, 23, 45], 'thisMonth', '2026-11-01', '2026-11-30'],
  ])('%s (%s, %j): %s is %s to %s', (_why, tz, at, preset, start, end) => {
    freezeAt(tz, ...at);
    expect(presetRange(preset)).toEqual({ start, end });
    expect(rangeIncludesToday({ start, end })).toBe(preset !== 'lastMonth');
  });
});

describe('ranges computed from a range', () => {
  test.each([
    // Seven days across the Paris DST change move by seven calendar days, not 7 × 24 h.
    ['Europe/Paris', { start: '2024-03-25', end: '2024-03-31' }, -1, { start: '2024-03-18', end: '2024-03-24' }],
    ['Europe/Paris', { start: '2024-03-25', end: '2024-03-31' }, 1, { start: '2024-04-01', end: '2024-04-07' }],
    ['America/New_York', { start: '2024-02-01', end: '2024-02-29' }, 1, { start: '2024-03-01', end: '2024-03-29' }],
    ['Pacific/Auckland', { start: '2024-12-31', end: '2024-12-31' }, 1, { start: '2025-01-01', end: '2025-01-01' }],
  ] as const)('in %s, %j moved by %i is %j', (tz, range, direction, moved) => {
    process.env.TZ = tz;
    expect(shiftRange(range, direction)).toEqual(moved);
  });

  test('the previous period has the same length and ends the day before', () => {
    process.env.TZ = 'Europe/Paris';
    expect(previousPeriod({ start: '2024-03-01', end: '2024-03-31' })).toEqual({ start: '2024-01-30', end: '2024-02-29' });
  });

  test('the same period a year earlier keeps within February', () => {
    process.env.TZ = 'America/New_York';
    expect(samePeriodLastYear({ start: '2024-02-01', end: '2024-02-29' })).toEqual({ start: '2023-02-01', end: '2023-02-28' });
    expect(samePeriodLastYear({ start: '2025-12-15', end: '2026-01-14' })).toEqual({ start: '2024-12-15', end: '2025-01-14' });
  });

  test('a range without length gives nothing to move; a reversed one is refused in French', () => {
    const reversed = { start: '2024-03-02', end: '2024-03-01' };
    expect(shiftRange(reversed, 1)).toBeNull();
    expect(previousPeriod({ start: '', end: '2024-03-01' })).toBeNull();
    expect(samePeriodLastYear(reversed)).toBeNull();
    expect(rangeProblem(reversed)).toMatch(/date de début/);
    expect(rangeProblem({ start: '2024-03-01', end: '2024-03-01' })).toBeNull();
  });

  test('today is inside a range only up to local midnight', () => {
    freezeAt('Europe/Paris', 2024, 3, 31, 23, 30);
    expect(rangeIncludesToday({ start: '2024-03-01', end: '2024-03-31' })).toBe(true);
    expect(rangeIncludesToday({ start: '2024-03-01', end: '2024-03-30' })).toBe(false);
    expect(rangeIncludesToday({ start: '2024-04-01', end: '2024-04-30' })).toBe(false);
  });
});

describe('stepping with Alt+arrows never passes today', () => {
  test.each([
    ['a week well before today moves a whole week', { start: '2026-09-01', end: '2026-09-07' }, 1, { start: '2026-09-08', end: '2026-09-14' }],
    ['a week ending yesterday ends today, keeping its length', { start: '2026-10-08', end: '2026-10-14' }, 1, { start: '2026-10-09', end: '2026-10-15' }],
    ['a month ending three days ago stops at today', { start: '2026-09-13', end: '2026-10-12' }, 1, { start: '2026-09-16', end: '2026-10-15' }],
    ['a range ending today does not move forward', { start: '2026-10-09', end: '2026-10-15' }, 1, null],
    ['a range in the future does not move forward', { start: '2026-11-01', end: '2026-11-02' }, 1, null],
    ['backward is never bounded', { start: '2026-10-09', end: '2026-10-15' }, -1, { start: '2026-10-02', end: '2026-10-08' }],
  ] as const)('%s', (_why, range, direction, moved) => {
    freezeAt('Europe/Paris', 2026, 10, 15, 23, 50);
    expect(stepRange(range, direction)).toEqual(moved);
  });
});

test.each([
  // The comparison's default periods: 30 days, then 31; period 1 keeps its end and takes 31 days.
  [{ start: '2026-08-16', end: '2026-09-14' }, { start: '2026-09-15', end: '2026-10-15' }, { start: '2026-08-15', end: '2026-09-14' }],
  // A longer period 1 is shortened, across a leap day.
  [{ start: '2024-01-01', end: '2024-03-31' }, { start: '2024-04-01', end: '2024-04-30' }, { start: '2024-03-02', end: '2024-03-31' }],
  [{ start: '', end: '2024-03-31' }, { start: '2024-04-01', end: '2024-04-30' }, null],
  [{ start: '2024-01-01', end: '2024-03-31' }, { start: '2024-05-01', end: '2024-04-30' }, null],
])('period 1 %j with the length of %j is %j', (period, model, expected) => {
  expect(withLengthOf(period, model)).toEqual(expected);
});
