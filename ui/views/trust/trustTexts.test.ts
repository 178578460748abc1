import { describe, expect, test } from 'vitest';
import { impostorNotice, trustSummary } from './trustTexts';

describe('trust texts', () => {
  test.each([
    ['all checked and passed', 100, 100, 0, 'verified', '100\u202F%'],
    ['some impostors', 1000, 955, 40, 'mixed', '95\u202F%'],
    ['only impostors', 12, 0, 12, 'impostor', '0\u202F%'],
    ['nothing checkable', 50, 0, 0, 'unchecked', '—'],
    ['counts a site overstated are cut to the visits', 10, 1e9, 1e9, 'verified', '100\u202F%'],
    ['not numbers', '12', null, undefined, 'unchecked', '—'],
  ])('%s', (_case, visits, verified, impostor, mark, text) => {
    const summary = trustSummary(visits, verified, impostor);
    expect([summary.mark, summary.text]).toEqual([mark, text]);
  });

  test('the tooltip gives every count, grouped the French way', () => {
    expect(trustSummary(15304, 14666, 638).tooltip).toBe(
      'Sur 15\u202F304\u00a0visites\u202F: 14\u202F666\u00a0vérifiées, 638\u00a0d’imposteurs, 0\u00a0non vérifiée',
    );
  });

  test.each([
    [12, ['Googlebot'], '12\u00a0visites d’imposteurs se disant Googlebot'],
    [1, ['GPTBot'], '1\u00a0visite d’imposteurs se disant GPTBot'],
    [30, ['Googlebot', 'GPTBot'], '30\u00a0visites d’imposteurs se disant Googlebot et GPTBot'],
    [31, ['Googlebot', 'GPTBot', 'Bingbot'], '31\u00a0visites d’imposteurs se disant Googlebot, GPTBot et Bingbot'],
    [1200, ['A', 'B', 'C', 'D', 'E'], '1\u202F200\u00a0visites d’imposteurs se disant A, B et 3\u00a0autres robots'],
    [5, [], '5\u00a0visites d’imposteurs'],
  ])('impostor notice for %s visits of %j', (total, names, text) => {
    expect(impostorNotice(total, names)).toBe(text);
  });
});
