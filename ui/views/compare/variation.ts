import { formatCount, formatRaw } from '../../format';

/** Style class of a signed figure: a rise is `positive`. */
export type Tone = 'positive' | 'negative' | 'neutral';

/** Anything that is not a number above or below zero (zero, absent, NaN) is neutral. */
export function toneOf(value: unknown): Tone {
  if (typeof value !== 'number') return 'neutral';
  if (value > 0) return 'positive';
  if (value < 0) return 'negative';
  return 'neutral';
}

const plus = (value: unknown) => (toneOf(value) === 'positive' ? '+' : '');

/** The overall difference: "+" before a rise; a fall carries its own minus from `formatCount`. */
export function diffValueText(diff: unknown): string {
  return plus(diff) + formatCount(diff as number);
}

/** The overall percentage, as the site computed it, with a decimal point. */
export function diffPercentText(diffPercent: unknown): string {
  return plus(diffPercent) + formatRaw(diffPercent as number) + '%';
}

export interface VariationContent {
  tone: Tone;
  text: string;
  /** What the change is measured against, when it is not the usual. */
  title?: string;
}

/**
 * A table row's change. Only the sign of `diff` decides: no change reads
 * "0 (0%)" even when the site sent a non-zero percentage with it.
 */
export function variationContent(diff: unknown, diffPercent: unknown): VariationContent {
  const tone = toneOf(diff);
  const percent = formatRaw(diffPercent as number);
  switch (tone) {
    case 'positive':
      return { tone, text: `+${formatCount(diff as number)} (+${percent}%)` };
    case 'negative':
      return { tone, text: `${formatCount(diff as number)} (${percent}%)` };
    default:
      return { tone, text: '0 (0%)' };
  }
}
