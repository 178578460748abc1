import { expect, test } from 'vitest';
import { shortUrl } from './shortUrl';

const fifty = 'https://blog.fr/' + 'a'.repeat(34);

test.each([
  [fifty, fifty],
  [fifty + 'b', fifty + '...'],
  ['', ''],
  // Counted in UTF-16 units: an emoji takes two.
  ['😀'.repeat(26), '😀'.repeat(25) + '...'],
])('%j is shown as %j', (url, shown) => {
  expect(shortUrl(url)).toBe(shown);
});
