import { expect, test } from 'vitest';
import { formatCount } from './count';

// The grouping, rounding and sign rules are written by hand so that every
// engine shows the same text; this holds them to the fr-FR format of Node's
// ICU (whose data already uses U+202F) over many magnitudes and exact halves.
test('agrees with the fr-FR number format of the engine', () => {
  const reference = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: 3 });
  let seed = 20240331;
  const random = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
  };

  const values: number[] = [];
  for (let i = 0; i < 3000; i += 1) {
    const sign = random() < 0.3 ? -1 : 1;
    values.push(sign * random() * 10 ** Math.floor(random() * 28 - 6));
    values.push(sign * Math.floor(random() * 1e8) / 1e4); // ties at the fourth digit
  }

  const mismatches = values
    .map((value) => ({ value, ours: formatCount(value), theirs: reference.format(value).replace(/^-0$/, '0') }))
    .filter(({ ours, theirs }) => ours !== theirs);
  expect(mismatches).toEqual([]);
});
