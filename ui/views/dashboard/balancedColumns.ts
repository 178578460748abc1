/**
 * How many columns a grid of `count` cards takes at `width`: as many as fit
 * at `minWidth` each, then spread evenly over the rows that makes, so that
 * six cards that fit five to a row stand three and three instead of five
 * and one alone.
 */
export function balancedColumns(count: number, width: number, minWidth: number, gap: number): number {
  if (count <= 0) return 1;
  const fit = Math.max(1, Math.min(count, Math.floor((width + gap) / (minWidth + gap))));
  return Math.ceil(count / Math.ceil(count / fit));
}
