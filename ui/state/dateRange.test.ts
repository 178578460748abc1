import { afterEach, expect, test, vi } from 'vitest';
import { defaultDateRange } from './dateRange';

// A zone at UTC+2 in summer and UTC+1 in winter, so a daylight-saving change can
// fall inside the range. Node applies a TZ change at run time.
process.env.TZ = 'Europe/Paris';

afterEach(() => {
  vi.useRealTimers();
});

test.each([
  // Between local midnight and 02:00 the UTC date is still yesterday's.
  ['2024-06-15T01:00:00+02:00', '2024-05-15', '2024-06-14'],
  ['2024-06-15T03:00:00+02:00', '2024-05-16', '2024-06-15'],
  // Thirty local days back crosses the March change: keeping 01:30 local gives 29 days in UTC.
  ['2024-04-10T01:30:00+02:00', '2024-03-11', '2024-04-09'],
  ['2024-01-01T00:30:00+01:00', '2023-12-01', '2023-12-31'],
])('at %s the default range is %s to %s', (now, start, end) => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(now));
  expect(new Date().getTimezoneOffset()).toBe(now.endsWith('+02:00') ? -120 : -60);
  expect(defaultDateRange()).toEqual({ start, end });
});
