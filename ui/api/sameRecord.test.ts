import { expect, test } from 'vitest';
import { keepSame, sameRecord } from './sameRecord';

const stats = () => ({ total_visits: 3, by_day: [{ date: '2026-12-01', category: 'seo', count: 3 }], top_urls: [], first_seen: undefined });

test.each<[string, unknown, unknown, boolean]>([
  ['a fresh copy of the same figures', stats(), stats(), true],
  ['a count that changed deep in a list', stats(), { ...stats(), by_day: [{ date: '2026-12-01', category: 'seo', count: 4 }] }, false],
  ['a member more', stats(), { ...stats(), impostor_visits: 0 }, false],
  ['a member named otherwise, same count of members', { a: 1, b: undefined }, { a: 1, c: undefined }, false],
  ['a list against an object with the same indices', [1], { 0: 1 }, false],
  ['a longer list', [1, 2], [1, 2, 3], false],
  ['null against an object', null, {}, false],
  ['NaN against NaN', Number.NaN, Number.NaN, true],
])('%s', (_case, a, b, same) => {
  expect(sameRecord(a, b)).toBe(same);
  expect(sameRecord(b, a)).toBe(same);
});

test('the record shown is kept when a refresh brings the same values, replaced otherwise', () => {
  const shown = stats();
  expect(keepSame(shown, stats())).toBe(shown);
  const changed = { ...stats(), total_visits: 4 };
  expect(keepSame(shown, changed)).toBe(changed);
});
