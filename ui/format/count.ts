const GROUP_SEPARATOR = '\u202F';
const FRACTION_DIGITS = 3;

/**
 * A count written the way French is written in France: digits grouped by
 * threes with a narrow no-break space, a decimal comma, at most three
 * fraction digits rounded half away from zero, and a hyphen-minus for
 * negatives.
 *
 * The rules are applied to the shortest decimal text of the number rather than
 * left to `Intl.NumberFormat`: the engine's ICU data decides which space
 * separates groups (older data uses U+00A0), and the page must read the same
 * on every system. Rounding that text matches what ICU does (1.0005 gives
 * 1,001, not the 1,000 of `toFixed`).
 *
 * A text is returned unchanged. Anything that is not a finite number (NaN,
 * Infinity, null, undefined) gives "-", the placeholder the views already
 * show for a missing figure. A negative value that rounds to zero is written
 * "0", never "-0".
 */
export function formatCount(value: number | string | null | undefined): string {
  if (typeof value === 'string') return value;
  if (typeof value !== 'number' || !Number.isFinite(value)) return '-';

  const [whole, fraction] = roundToThousandths(plainDecimal(Math.abs(value)));
  const sign = value < 0 && (whole !== '0' || fraction !== '') ? '-' : '';
  const grouped = whole.replace(/\B(?=(\d{3})+$)/g, GROUP_SEPARATOR);
  return sign + grouped + (fraction ? ',' + fraction : '');
}

/** The digits of a non-negative finite number without exponent notation. */
function plainDecimal(value: number): string {
  const text = String(value);
  const e = text.indexOf('e');
  if (e < 0) return text;

  const mantissa = text.slice(0, e);
  const exponent = Number(text.slice(e + 1));
  const point = mantissa.indexOf('.');
  const digits = mantissa.replace('.', '');
  const pointAt = (point < 0 ? mantissa.length : point) + exponent;
  if (pointAt <= 0) return '0.' + '0'.repeat(-pointAt) + digits;
  if (pointAt >= digits.length) return digits + '0'.repeat(pointAt - digits.length);
  return digits.slice(0, pointAt) + '.' + digits.slice(pointAt);
}

/**
 * Rounds a non-negative decimal text to three fraction digits; returns the
 * whole part and the fraction without trailing zeros. The text is the
 * shortest round-trip form, so a 5 in the fourth place is a true half and
 * rounds up.
 */
function roundToThousandths(decimal: string): [string, string] {
  const [whole, fraction = ''] = decimal.split('.');
  const roundUp = fraction.length > FRACTION_DIGITS && fraction[FRACTION_DIGITS] >= '5';
  const kept = fraction.slice(0, FRACTION_DIGITS).padEnd(FRACTION_DIGITS, '0');
  const scaled = (BigInt(whole + kept) + (roundUp ? 1n : 0n))
    .toString()
    .padStart(FRACTION_DIGITS + 1, '0');
  return [
    scaled.slice(0, -FRACTION_DIGITS),
    scaled.slice(-FRACTION_DIGITS).replace(/0+$/, ''),
  ];
}
