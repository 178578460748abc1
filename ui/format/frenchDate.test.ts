import { expect, test } from 'vitest';
import { DATE_NOT_READ, readTypedDate, shiftDate, toFrenchDate } from './frenchDate';

test.each([
  ['2026-11-16', '16/11/2026'],
  ['2024-02-29', '29/02/2024'],
  ['', ''],
  ['2023-02-29', ''],
  ['16/11/2026', ''],
])('toFrenchDate(%j) is %j', (value, text) => {
  expect(toFrenchDate(value)).toBe(text);
});

const TODAY = new Date(2026, 9, 15, 10, 30);

test.each([
  // The usual written forms, day first whatever the system's habits.
  ['16/11/2026', '2026-11-16'],
  ['1/2/2026', '2026-02-01'],
  [' 05/06/2025 ', '2025-06-05'],
  ['1/10/26', '2026-10-01'],
  ['01-10-2026', '2026-10-01'],
  ['01.10.2026', '2026-10-01'],
  ['01 10 2026', '2026-10-01'],
  // No year: this year's day.
  ['3/4', '2026-04-03'],
  // Digits only: day first, then the year-first reading when the first is no date.
  ['01102026', '2026-10-01'],
  ['011026', '2026-10-01'],
  ['20261001', '2026-10-01'],
  ['2026-10-01', '2026-10-01'],
  ['2026/1/5', '2026-01-05'],
  ['', ''],
  ['   ', ''],
])('%j is read as %j', (text, value) => {
  expect(readTypedDate(text, TODAY)).toEqual({ ok: true, value });
});

test.each([
  // The parts read, but they name no day: the message says which.
  ['29/02/2023', 'Le 29/02/2023 n’existe pas.'],
  ['31/04/2026', 'Le 31/04/2026 n’existe pas.'],
  ['11/16/2026', 'Le 11/16/2026 n’existe pas.'],
  ['2026-13-01', 'Le 01/13/2026 n’existe pas.'],
  ['32102026', 'Le 32/10/2026 n’existe pas.'],
  ['300226', 'Le 30/02/2026 n’existe pas.'],
  ['00/00/0000', 'Le 00/00/0000 n’existe pas.'],
  // Unfinished or foreign texts.
  ['16/11/2026x', DATE_NOT_READ],
  ['1/10/2', DATE_NOT_READ],
  ['0110202', DATE_NOT_READ],
  ['demain', DATE_NOT_READ],
  ['16 novembre 2026', DATE_NOT_READ],
])('%j is refused: %s', (text, message) => {
  expect(readTypedDate(text, TODAY)).toEqual({ ok: false, message });
});

test('shiftDate moves on the calendar across month and year ends, from today when empty', () => {
  expect(shiftDate('2025-12-31', 1)).toBe('2026-01-01');
  expect(shiftDate('2024-03-01', -1)).toBe('2024-02-29');
  expect(shiftDate('', -1, new Date(2025, 5, 15, 23, 59))).toBe('2025-06-14');
});
