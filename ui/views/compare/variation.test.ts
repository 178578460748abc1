import { describe, expect, test } from 'vitest';
import { diffPercentText, diffValueText, toneOf, variationContent } from './variation';

const NNBSP = '\u202F';

describe('variation cell of a table row', () => {
  test.each([
    [1234, 12.5, 'positive', `+1${NNBSP}234 (+12.5%)`],
    [-1500, -33.3, 'negative', `-1${NNBSP}500 (-33.3%)`],
    // No change reads as such whatever percentage the site sent with it.
    [0, 7.2, 'neutral', '0 (0%)'],
    [0, null, 'neutral', '0 (0%)'],
    // A rise from nothing has no percentage: only its sign and "%" remain.
    [8, null, 'positive', '+8 (+%)'],
    [undefined, 3, 'neutral', '0 (0%)'],
  ])('diff %s with %s%% is %s: %s', (diff, percent, tone, text) => {
    expect(variationContent(diff, percent)).toEqual({ tone, text });
  });
});

describe('overall variation', () => {
  test.each([
    // The two figures take their sign class separately.
    [25, 0, ['positive', '+25'], ['neutral', '0%']],
    [0, 0, ['neutral', '0'], ['neutral', '0%']],
    [-12000, -4.75, ['negative', `-12${NNBSP}000`], ['negative', '-4.75%']],
    [3, 12.5, ['positive', '+3'], ['positive', '+12.5%']],
    [3, null, ['positive', '+3'], ['neutral', '%']],
  ])('diff %s, percent %s', (diff, percent, [valueTone, valueText], [percentTone, percentText]) => {
    expect([toneOf(diff), diffValueText(diff)]).toEqual([valueTone, valueText]);
    expect([toneOf(percent), diffPercentText(percent)]).toEqual([percentTone, percentText]);
  });
});
