import { describe, expect, test } from 'vitest';
import { donutAngles } from './donutAngles';

describe('donutAngles', () => {
  test.each([
    // A 2-degree gap after each non-zero slice; the last gap closes the ring.
    [[3, 1], [[0, 267], [269, 358]]],
    // A zero slice sits where the previous one ends and takes no gap of its own.
    [[3, 0, 1], [[0, 267], [267, 267], [269, 358]]],
    [[0, 5], [[0, 0], [2, 360]]],
    // One slice: the whole ring.
    [[7], [[0, 360]]],
    // Nothing to share.
    [[0, 0], [[0, 0], [0, 0]]],
    [[], []],
  ])('%j', (values, expected) => {
    const angles = donutAngles(values).map(({ start, end }) => [start, end].map((a) => Math.round(a * 1000) / 1000));
    expect(angles).toEqual(expected);
  });

  test('a value that is not a usable number counts as zero', () => {
    expect(donutAngles([NaN, -4, Infinity, 2])).toEqual([
      { start: 0, end: 0 },
      { start: 0, end: 0 },
      { start: 0, end: 0 },
      { start: 2, end: 360 },
    ]);
  });
});
