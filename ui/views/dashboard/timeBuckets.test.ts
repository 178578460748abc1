import { afterAll, describe, expect, test } from 'vitest';
import type { MonitorStats } from '../../api/records';
import { stepHeading, stepLabel, timeAxisLabels } from '../chartFormat';
import { buildDailyRows } from './dailyRows';
import { buildHourlyRows, defaultGranularity, granularitiesFor, groupRows } from './timeBuckets';

const initialTz = process.env.TZ;
afterAll(() => {
  if (initialTz === undefined) delete process.env.TZ;
  else process.env.TZ = initialTz;
});

const stats = (parts: Partial<MonitorStats>): MonitorStats => ({ by_day: [], by_category: [], by_bot: [], top_urls: [], ...parts });

describe('hours', () => {
  test.each([
    // Paris skips 02:00 on 31 March 2024 and has it twice on 27 October 2024: the site's wall clock still has 24 hours a day.
    ['Europe/Paris', '2024-03-31', '2024-03-31'],
    ['Europe/Paris', '2024-10-27', '2024-10-27'],
    ['America/New_York', '2024-12-31', '2025-01-01'],
  ])('in %s, %s to %s: 24 rows a day, the skipped or doubled hour included', (tz, start, end) => {
    process.env.TZ = tz;
    const rows = buildHourlyRows(
      stats({
        by_hour: [
          { hour: `${start} 02:00`, category: 'seo', count: 3 },
          // The hour repeated when clocks go back comes twice: both count.
          { hour: `${start} 02:00`, category: 'seo', count: 4 },
          { hour: `${end} 23:00`, category: 'geo_ai', count: 1 },
          // Outside the range, or no hour text: left out.
          { hour: '2030-01-01 00:00', category: 'seo', count: 9 },
          { hour: `${start} 2:00`, category: 'seo', count: 9 },
        ],
      }),
      { start, end },
      new Date(2030, 0, 1),
    );
    const days = start === end ? 1 : 2;
    expect(rows).toHaveLength(24 * days);
    expect(rows[0].date).toBe(`${start} 00:00`);
    expect(rows.at(-1)?.date).toBe(`${end} 23:00`);
    expect(rows[2]).toEqual({ date: `${start} 02:00`, seo: 7, geo_ai: 0 });
    // Every hour counts each category the site sent: no visit is 0, not a gap.
    expect(rows.every((row) => row.seo !== undefined && row.geo_ai !== undefined)).toBe(true);
  });

  test('today stops at the current hour, or later where the site already has visits', () => {
    process.env.TZ = 'Europe/Paris';
    const today = { start: '2026-10-15', end: '2026-10-15' };
    const now = new Date(2026, 9, 15, 9, 40);
    expect(buildHourlyRows(stats({ by_hour: [] }), today, now).map((row) => row.date).at(-1)).toBe('2026-10-15 09:00');
    const ahead = stats({ by_hour: [{ hour: '2026-10-15 11:00', category: 'seo', count: 1 }] });
    expect(buildHourlyRows(ahead, today, now).at(-1)).toEqual({ date: '2026-10-15 11:00', seo: 1 });
    // Three days are never drawn by hour.
    expect(buildHourlyRows(ahead, { start: '2026-10-13', end: '2026-10-15' }, now)).toEqual([]);
  });
});

describe('weeks and months', () => {
  const days = buildDailyRows(
    stats({
      by_day: [
        { date: '2025-12-28', category: 'seo', count: 1 },
        { date: '2025-12-29', category: 'seo', count: 2 },
        { date: '2026-01-01', category: 'seo', count: 3 },
        { date: '2026-01-04', category: 'social', count: 5 },
        { date: '2026-01-05', category: 'seo', count: 7 },
        { date: '2026-02-30', category: 'seo', count: 100 },
      ],
    }),
  );

  test.each(['UTC', 'Europe/Paris', 'Pacific/Auckland', 'America/Los_Angeles'])('in %s, ISO weeks run Monday to Sunday across the year end', (tz) => {
    process.env.TZ = tz;
    expect(groupRows(days, 'week')).toEqual([
      { date: '2025-12-22', seo: 1 },
      // Week 1 of 2026 starts on Monday 29 December 2025.
      { date: '2025-12-29', seo: 5, social: 5 },
      { date: '2026-01-05', seo: 7 },
    ]);
    expect(groupRows(days, 'month')).toEqual([
      { date: '2025-12-01', seo: 3 },
      { date: '2026-01-01', seo: 10, social: 5 },
    ]);
  });

  test('a week over a daylight-saving change is still seven days', () => {
    process.env.TZ = 'Europe/Paris';
    const rows = buildDailyRows(
      stats({
        by_day: ['2024-03-25', '2024-03-31', '2024-04-01', '2024-10-27', '2024-10-28'].map((date) => ({ date, category: 'seo', count: 1 })),
      }),
    );
    expect(groupRows(rows, 'week')).toEqual([
      { date: '2024-03-25', seo: 2 },
      { date: '2024-04-01', seo: 1 },
      { date: '2024-10-21', seo: 1 },
      { date: '2024-10-28', seo: 1 },
    ]);
  });
});

test.each([
  ['one day, with hours', { start: '2026-10-15', end: '2026-10-15' }, true, ['hour'], 'hour'],
  ['one day, from a site without hours', { start: '2026-10-15', end: '2026-10-15' }, false, ['day'], 'day'],
  ['two weeks', { start: '2026-10-01', end: '2026-10-14' }, true, ['day'], 'day'],
  ['thirty days', { start: '2026-09-16', end: '2026-10-15' }, true, ['day', 'week'], 'day'],
  ['ninety days', { start: '2026-07-18', end: '2026-10-15' }, true, ['day', 'week', 'month'], 'day'],
  ['a year', { start: '2025-10-16', end: '2026-10-15' }, true, ['day', 'week', 'month'], 'week'],
  ['three years', { start: '2023-10-16', end: '2026-10-15' }, true, ['day', 'week', 'month'], 'month'],
  ['no range', { start: '', end: '2026-10-15' }, true, ['day'], 'day'],
] as const)('%s: offered %j, drawn first by %s', (_case, range, hasHours, offered, first) => {
  expect(granularitiesFor(range, hasHours)).toEqual(offered);
  expect(defaultGranularity(range, hasHours)).toBe(first);
});

describe('what the time axis and the tooltip say', () => {
  const range = { start: '2025-12-24', end: '2026-01-09' };
  test.each([
    ['2025-12-30 14:00', 'hour', '14\u202Fh', '30 décembre 2025, 14\u202Fh – 15\u202Fh'],
    ['2025-12-31 00:00', 'hour', '31/12', '31 décembre 2025, 0\u202Fh – 1\u202Fh'],
    ['2025-12-31', 'day', '31/12', '31 décembre 2025'],
    ['2025-12-29', 'week', '29/12', 'Semaine 1, du 29/12/2025 au 04/01/2026'],
    ['2026-01-05', 'week', '05/01', 'Semaine 2, du 05/01/2026 au 11/01/2026 (période incomplète)'],
    ['2025-12-01', 'month', 'déc.', 'décembre 2025 (période incomplète)'],
  ] as const)('%s by %s: "%s", "%s"', (key, granularity, label, heading) => {
    expect(stepLabel(key, granularity, false)).toBe(label);
    expect(stepHeading(key, granularity, range)).toBe(heading);
  });

  test('the year shows where it changes, and first when the steps span two years', () => {
    const keys = ['2025-11-01', '2025-12-01', '2026-01-01', '2026-02-01'];
    const positions = [0, 100, 200, 300];
    const { labels, placed } = timeAxisLabels(keys, 'month', positions, (text) => text.length * 7, -50, 350);
    expect(placed.map(({ index }) => labels[index])).toEqual(['nov. 2025', 'déc.', 'janv. 2026', 'févr.']);
    const sameYear = timeAxisLabels(['2026-03-01', '2026-04-01'], 'month', [0, 100], (text) => text.length * 7, -50, 150);
    expect(sameYear.placed.map(({ index }) => sameYear.labels[index])).toEqual(['mars', 'avr.']);
    // Days close together: the first day of each year is shown with its year, the others where room is left.
    const days = ['2025-12-30', '2025-12-31', '2026-01-01', '2026-01-02'];
    const tight = timeAxisLabels(days, 'day', [0, 40, 80, 120], (text) => text.length * 7, -40, 160);
    expect(tight.placed.map(({ index }) => tight.labels[index])).toEqual(['30/12/2025', '01/01/2026']);
    const wide = timeAxisLabels(days, 'day', [0, 100, 200, 300], (text) => text.length * 7, -40, 340);
    expect(wide.placed.map(({ index }) => wide.labels[index])).toEqual(['30/12/2025', '31/12', '01/01/2026', '02/01']);
  });

  test('a year of weeks: the first shown label and each where the year changes carry it, and no other, whatever is left out', () => {
    const mondays = Array.from({ length: 53 }, (_, i) => {
      const day = new Date(2025, 11, 15 + 7 * i);
      return `${day.getFullYear()}-${String(day.getMonth() + 1).padStart(2, '0')}-${String(day.getDate()).padStart(2, '0')}`;
    });
    for (const width of [420, 900]) {
      const { labels, placed } = timeAxisLabels(mondays, 'week', mondays.map((_, i) => (i * width) / 52), (text) => text.length * 7, 0, width);
      const shown = placed.map(({ index }) => [mondays[index].slice(0, 4), labels[index]]);
      shown.forEach(([year, label], i) => {
        const needsYear = i === 0 || shown[i - 1][0] !== year;
        expect(label.endsWith(`/${year}`), `${label} at ${width} px`).toBe(needsYear);
      });
      expect(shown.some(([year]) => year === '2026')).toBe(true);
    }
  });

  test('hours are labelled at a regular stride that fits, the day at midnight', () => {
    const hours = Array.from({ length: 24 }, (_, h) => `2026-12-16 ${String(h).padStart(2, '0')}:00`);
    const { labels, placed } = timeAxisLabels(hours, 'hour', hours.map((_, i) => i * 20), (text) => text.length * 7, -20, 480);
    expect(placed.map(({ index }) => labels[index])).toEqual(['16/12', ...[2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22].map((h) => `${h}\u202Fh`)]);
  });
});
