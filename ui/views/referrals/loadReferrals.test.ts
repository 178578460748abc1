import { describe, expect, test } from 'vitest';
import type { ReferralReport } from '../../api/records';
import { steadyFigures, WAITING, type ReferralFigures } from './loadReferrals';

const report = (total: number): ReferralReport => ({ total, by_source: [], by_day: [], top_pages: [], by_operator: [] });
const ready = (total: number, previous: number | null, previousComing = false): ReferralFigures => ({
  state: 'ready',
  report: report(total),
  previous: previous === null ? null : report(previous),
  ...(previousComing ? { previousComing } : {}),
});
const totals = (figures: ReferralFigures) =>
  figures.state === 'ready' ? [figures.report.total, figures.previous?.total ?? null, figures.previousComing ?? false] : figures.state;

describe('referrals loaded again over those drawn', () => {
  test.each<[string, ReferralFigures, ReferralFigures, unknown]>([
    ['a first load', WAITING, ready(5, null, true), [5, null, true]],
    ['its period before', ready(5, null, true), ready(5, 3), [5, 3, false]],
    ['a refresh keeps the period before drawn until its own comes', ready(5, 3), ready(6, null, true), [6, 3, false]],
    ['a refresh whose period before failed drops it', ready(6, 3), ready(6, null), [6, null, false]],
    ['a failure replaces the figures', ready(6, 3), { state: 'failed', message: 'HTTP 500' }, 'failed'],
  ])('%s', (_, drawn, next, expected) => {
    expect(totals(steadyFigures(drawn, next))).toEqual(expected);
  });

  test('the same figures keep the objects drawn, at each step of a refresh', () => {
    const drawn = ready(5, 3);
    expect(steadyFigures(drawn, ready(5, null, true))).toBe(drawn);
    expect(steadyFigures(drawn, ready(5, 3))).toBe(drawn);
    const failed: ReferralFigures = { state: 'failed', message: 'HTTP 500' };
    expect(steadyFigures(failed, { state: 'failed', message: 'HTTP 500' })).toBe(failed);
  });
});
