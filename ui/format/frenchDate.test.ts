import { expect, test } from 'vitest';
import { fromFrenchDate, shiftDate, toFrenchDate } from './frenchDate';

test.each([
  ['2026-11-16', '16/11/2026'],
  ['2024-02-29', '29/02/2024'],
  ['', ''],
  ['2023-02-29', ''],
  ['16/11/2026', ''],
])('toFrenchDate(%j) is %j', (value, text) => {
  expect(toFrenchDate(value)).toBe(text);
});

test.each([
  ['16/11/2026', '2026-11-16'],
  ['1/2/2026', '2026-02-01'],
  [' 05/06/2025 ', '2025-06-05'],
  ['', ''],
  ['   ', ''],
  // The day comes first, whatever the system's habits: 11/16 is no date.
  ['11/16/2026', null],
  ['29/02/2023', null],
  ['16/11/26', null],
  ['16-11-2026', null],
  ['2026-11-16', null],
  ['16/11/2026x', null],
])('fromFrenchDate(%j) is %j', (text, value) => {
  expect(fromFrenchDate(text)).toBe(value);
});

test('shiftDate moves on the calendar across month and year ends, from today when empty', () => {
  expect(shiftDate('2025-12-31', 1)).toBe('2026-01-01');
  expect(shiftDate('2024-03-01', -1)).toBe('2024-02-29');
  expect(shiftDate('', -1, new Date(2025, 5, 15, 23, 59))).toBe('2025-06-14');
});
