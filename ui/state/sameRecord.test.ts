import { describe, expect, it } from 'vitest';
import { sameRecord, steadyRecord } from './sameRecord';

const stats = () => ({
  total_visits: 12,
  by_bot: [{ bot_name: 'Googlebot', count: 12, about: { operator: 'Google' } }],
  by_hour: undefined as unknown,
  top_urls_sent: null,
});

describe('sameRecord', () => {
  it.each([
    ['two copies of a record', stats(), stats(), true],
    ['members in another order', { a: 1, b: [2] }, { b: [2], a: 1 }, true],
    ['a count that moved deep in a list', stats(), { ...stats(), by_bot: [{ bot_name: 'Googlebot', count: 13, about: { operator: 'Google' } }] }, false],
    ['a list one longer', [1, 2], [1, 2, 3], false],
    ['a member missing on one side', { a: 1, b: undefined }, { a: 1, c: undefined }, false],
    ['an array against an object with its indexes', [7], { 0: 7 }, false],
    ['null against an empty object', null, {}, false],
    ['a number against its text', 1, '1', false],
    ['NaN against itself', Number.NaN, Number.NaN, true],
  ])('%s', (_, a, b, same) => {
    expect(sameRecord(a, b)).toBe(same);
    expect(sameRecord(b, a)).toBe(same);
  });

  it('keeps the record already held when the new one is the same', () => {
    const kept = stats();
    expect(steadyRecord(kept, stats())).toBe(kept);
    const changed = { ...stats(), total_visits: 13 };
    expect(steadyRecord(kept, changed)).toBe(changed);
  });
});
