import { afterAll, afterEach, beforeAll, describe, expect, test, vi } from 'vitest';
import {
  daysBeforeToday,
  formatCount,
  formatDate,
  formatRaw,
  formatShare,
  parseCalendarDate,
  type DatePattern,
} from '.';

const NNBSP = '\u202F';

// Node re-reads TZ whenever process.env.TZ is assigned, so one file can run the
// same cases in several zones. That holds in a process of its own (Vitest's
// default `forks` pool), not in a worker thread; each zone therefore names its
// offset on 15 January 2024 (getTimezoneOffset, minutes) to prove the switch
// took effect.
const ZONES = [
  { tz: 'UTC', januaryOffset: 0 },
  { tz: 'Europe/Paris', januaryOffset: -60 }, // summer time starts 2024-03-31, ends 2024-10-27
  { tz: 'America/Sao_Paulo', januaryOffset: 180 }, // 2018-11-04 had no midnight
  { tz: 'Pacific/Kiritimati', januaryOffset: -840 }, // a UTC reading is a day behind
  { tz: 'America/Los_Angeles', januaryOffset: 480 }, // a UTC reading is a day ahead in the evening
];

const dateCase = (text: string, pattern: DatePattern, expected: string): [string, () => string, string] => [
  `${text} as "${pattern}"`,
  () => formatDate(parseCalendarDate(text), pattern),
  expected,
];

const CASES: Array<[string, () => string, string]> = [
  ['count 0', () => formatCount(0), '0'],
  ['count 999 stays ungrouped', () => formatCount(999), '999'],
  ['count 1000 is grouped', () => formatCount(1000), `1${NNBSP}000`],
  ['count 1234567', () => formatCount(1234567), `1${NNBSP}234${NNBSP}567`],
  ['count -1500 with a hyphen-minus', () => formatCount(-1500), `-1${NNBSP}500`],
  ['count 12.3456 rounds to three digits', () => formatCount(12.3456), '12,346'],
  ['count 12.5 takes a comma', () => formatCount(12.5), '12,5'],
  ['count 1.0005 rounds its half up', () => formatCount(1.0005), '1,001'],
  ['count -2.0005 rounds its half away from zero', () => formatCount(-2.0005), '-2,001'],
  ['count 999.9996 carries into a new group', () => formatCount(999.9996), `1${NNBSP}000`],
  ['count -0.0004 rounds to an unsigned 0', () => formatCount(-0.0004), '0'],
  ['count 1e21 is written out', () => formatCount(1e21), ['1', ...Array(7).fill('000')].join(NNBSP)],
  ['count 1e-7 rounds to 0', () => formatCount(1e-7), '0'],
  ['count of a text is unchanged', () => formatCount('12345.6'), '12345.6'],
  ['count of NaN is neutral', () => formatCount(Number.NaN), '-'],
  ['count of nothing is neutral', () => formatCount(undefined), '-'],
  ['raw 12', () => formatRaw(12), '12'],
  ['raw 12.5 keeps its point', () => formatRaw(12.5), '12.5'],
  ['raw 0.1', () => formatRaw(0.1), '0.1'],
  ['raw -3.25', () => formatRaw(-3.25), '-3.25'],
  ['raw 1e21 in exponent form', () => formatRaw(1e21), '1e+21'],
  ['raw 1e20 written out', () => formatRaw(1e20), '100000000000000000000'],
  ['raw 1e-7 in exponent form', () => formatRaw(1e-7), '1e-7'],
  ['raw 0.000001 written out', () => formatRaw(0.000001), '0.000001'],
  ['raw of a text is unchanged', () => formatRaw('12,5'), '12,5'],
  ['raw of null is empty', () => formatRaw(null), ''],
  ['raw of nothing is empty', () => formatRaw(undefined), ''],
  ['share 29/200 is just below a half', () => formatShare(29 / 200), '14%'],
  ['share 1/8 rounds its half up', () => formatShare(1 / 8), '13%'],
  ['share 1/200 rounds its half up', () => formatShare(1 / 200), '1%'],
  ['share of nothing', () => formatShare(), '0%'],
  ['share of null', () => formatShare(null), '0%'],
  ['share 1', () => formatShare(1), '100%'],
  dateCase('2024-03-05', 'dd MMMM yyyy', '05 mars 2024'),
  dateCase('2024-08-15', 'dd MMMM yyyy', '15 août 2024'),
  dateCase('2024-02-01', 'dd MMMM yyyy', '01 février 2024'),
  dateCase('2023-12-01', 'dd MMMM yyyy', '01 décembre 2023'),
  dateCase('2023-12-01', 'dd/MM/yyyy', '01/12/2023'),
  dateCase('2024-01-01', 'dd/MM', '01/01'),
  dateCase('2024-03-31', 'dd/MM', '31/03'),
  dateCase('2024-10-27', 'dd/MM/yyyy', '27/10/2024'),
  dateCase('2018-11-04', 'dd/MM/yyyy', '04/11/2018'),
  dateCase('2024-02-29', 'yyyy-MM-dd', '2024-02-29'),
  dateCase('2000-02-29', 'dd/MM/yyyy', '29/02/2000'),
  dateCase('0099-01-01', 'yyyy-MM-dd', '0099-01-01'),
  ...['janvier', 'février', 'mars', 'avril', 'mai', 'juin', 'juillet', 'août', 'septembre', 'octobre', 'novembre', 'décembre'].map(
    (month, i) => dateCase(`2026-${String(i + 1).padStart(2, '0')}-09`, 'dd MMMM yyyy', `09 ${month} 2026`),
  ),
];

// Local clock readings [year, month, day, hour, minute], the days to go back, and the expected day.
const DAYS_BEFORE: Array<[number[], number, string]> = [
  [[2024, 3, 1, 12, 0], 30, '2024-01-31'],
  [[2023, 3, 1, 12, 0], 30, '2023-01-30'],
  [[2024, 3, 1, 12, 0], 60, '2024-01-01'],
  [[2024, 3, 1, 12, 0], 0, '2024-03-01'],
  [[2024, 1, 1, 10, 0], 1, '2023-12-31'],
  // Near midnight the UTC date differs from the local one in most zones.
  [[2024, 3, 1, 0, 5], 30, '2024-01-31'],
  [[2024, 3, 1, 23, 55], 0, '2024-03-01'],
  // Going back over a 23- or 25-hour day: 24-hour steps would land on the wrong day.
  [[2024, 4, 1, 0, 30], 1, '2024-03-31'],
  [[2024, 10, 27, 23, 30], 1, '2024-10-26'],
  [[2024, 11, 3, 23, 30], 1, '2024-11-02'],
];

const initialTz = process.env.TZ;
afterAll(() => {
  if (initialTz === undefined) delete process.env.TZ;
  else process.env.TZ = initialTz;
});

describe.each(ZONES)('in $tz', ({ tz, januaryOffset }) => {
  beforeAll(() => {
    process.env.TZ = tz;
  });

  test('the zone is in effect', () => {
    expect(new Date(2024, 0, 15).getTimezoneOffset()).toBe(januaryOffset);
  });

  test.each(CASES)('%s', (_name, run, expected) => {
    expect(run()).toBe(expected);
  });

  test('a date text is read as local midnight', () => {
    expect(parseCalendarDate('2024-03-31')?.getTime()).toBe(new Date(2024, 2, 31).getTime());
  });

  describe('daysBeforeToday', () => {
    afterEach(() => {
      vi.useRealTimers();
    });

    test.each(DAYS_BEFORE)('at %j, %i days before is %s', ([y, m, d, h, min], n, expected) => {
      vi.useFakeTimers();
      vi.setSystemTime(new Date(y, m - 1, d, h, min));
      expect(daysBeforeToday(n)).toBe(expected);
    });
  });
});

describe('a text that is not a calendar date', () => {
  test.each([
    '2024-02-30',
    '2023-02-29',
    '1900-02-29',
    '2024-04-31',
    '2024-13-01',
    '2024-00-10',
    '2024-01-00',
    '0000-01-01',
    '2024-1-5',
    '2024-06-14T10:00:00Z',
    ' 2024-06-14',
    '',
  ])('%j has no date and is written as "-"', (text) => {
    expect(parseCalendarDate(text)).toBeNull();
    expect(formatDate(parseCalendarDate(text), 'dd/MM')).toBe('-');
  });

  test('an invalid Date object is written as "-" too', () => {
    expect(formatDate(new Date(Number.NaN), 'dd MMMM yyyy')).toBe('-');
  });
});
