import { afterEach, describe, expect, test } from 'vitest';
import { AUTO_REFRESH_KEY, autoRefreshIntervalMs, parseAutoRefresh, TEST_AUTO_REFRESH_KEY } from '../../state/autoRefreshSetting';
import { createDashboardStore } from '../../state/dashboardStore';
import { memoryKeyVault } from '../../state/keyVault';
import { STORAGE_KEY } from '../../state/persistedRecord';
import { rangeIncludesToday } from '../../format/periods';
import { tickAction } from './refreshTiming';

// Local noon and one minute past local midnight of 15 June 2025.
const NOON = new Date(2025, 5, 15, 12, 0);
const JUST_AFTER_MIDNIGHT = new Date(2025, 5, 16, 0, 1);

describe('range holding today', () => {
  test.each([
    ['ends today', '2025-06-09', '2025-06-15', NOON, true],
    ['today alone', '2025-06-15', '2025-06-15', NOON, true],
    ['runs past today', '2025-06-01', '2025-06-30', NOON, true],
    ['ended yesterday', '2025-06-01', '2025-06-14', NOON, false],
    ['starts tomorrow', '2025-06-16', '2025-06-20', NOON, false],
    // The day moves at local midnight: the week that held "today" no longer does.
    ['midnight passed', '2025-06-09', '2025-06-15', JUST_AFTER_MIDNIGHT, false],
    ['year end', '2025-12-01', '2026-01-05', new Date(2026, 0, 1, 0, 30), true],
    ['empty field', '', '2025-06-15', NOON, false],
    ['not a day', '2025-06-09', '2025-02-30', NOON, false],
  ])('%s', (_why, start, end, now, expected) => {
    expect(rangeIncludesToday({ start, end }, now)).toBe(expected);
  });
});

describe('what a tick does', () => {
  const week = { start: '2025-06-09', end: '2025-06-15' };
  test.each([
    ['shown, idle', week, true, false, 'reload'],
    ['shown, a load running', week, true, true, 'skip'],
    ['hidden', week, false, false, 'missed'],
    ['hidden, a load running', week, false, true, 'missed'],
    ['range without today', { start: '2025-06-01', end: '2025-06-14' }, true, false, 'stop'],
  ] as const)('%s', (_why, range, visible, busy, expected) => {
    expect(tickAction({ range, now: NOON, visible, busy })).toBe(expected);
  });
});

describe('the stored setting', () => {
  afterEach(() => localStorage.clear());

  test.each([
    ['1', '1'],
    ['15', '15'],
    ['off', 'off'],
    [null, 'off'],
    ['', 'off'],
    ['2', 'off'],
    [' 5', 'off'],
    ['"5"', 'off'],
  ])('%j reads as %s', (stored, expected) => {
    expect(parseAutoRefresh(stored)).toBe(expected);
  });

  test('a choice outlives the page, outside the site list record', () => {
    const first = createDashboardStore({ vault: memoryKeyVault(), recordCopy: null });
    expect(first.getState().autoRefresh).toBe('off');
    first.getState().setAutoRefresh('15');
    expect(localStorage.getItem(AUTO_REFRESH_KEY)).toBe('15');
    expect(localStorage.getItem(STORAGE_KEY) ?? '').not.toContain('autoRefresh');
    expect(createDashboardStore({ vault: memoryKeyVault(), recordCopy: null }).getState().autoRefresh).toBe('15');
    localStorage.setItem(AUTO_REFRESH_KEY, '{"broken"');
    expect(createDashboardStore({ vault: memoryKeyVault(), recordCopy: null }).getState().autoRefresh).toBe('off');
  });

  test('the test override only ever shortens the interval', () => {
    expect(autoRefreshIntervalMs('off')).toBeNull();
    expect(autoRefreshIntervalMs('5')).toBe(300_000);
    for (const [override, expected] of [
      ['2000', 2000],
      ['900000', 300_000],
      ['0', 300_000],
      ['-5', 300_000],
      ['soon', 300_000],
    ] as const) {
      localStorage.setItem(TEST_AUTO_REFRESH_KEY, override);
      expect(autoRefreshIntervalMs('5'), override).toBe(expected);
    }
    localStorage.setItem(TEST_AUTO_REFRESH_KEY, '2000');
    expect(autoRefreshIntervalMs('off')).toBeNull();
  });
});
