import { describe, expect, test } from 'vitest';
import { cartesianPlot, valueScale } from './frame';

describe('valueScale', () => {
  const plot = cartesianPlot(600);

  test.each([
    [47, [0, 10, 20, 30, 40, 50]],
    [1234, [0, 200, 400, 600, 800, 1000, 1200, 1400]],
    [0, [0, 1, 2, 3, 4]],
    [NaN, [0, 1, 2, 3, 4]],
    [1, [0, 0.2, 0.4, 0.6, 0.8, 1]],
  ])('largest value %d: ticks %j, from the bottom of the plot to its top', (max, ticks) => {
    const y = valueScale(max, plot);
    expect(y.ticks()).toEqual(ticks);
    expect(y(0)).toBe(plot.bottom);
    expect(y(ticks.at(-1)!)).toBe(plot.top);
  });
});
