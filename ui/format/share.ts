/**
 * A slice's share of the donut as a whole percent. `Math.round` sends an
 * exact half to the larger whole number, and it is applied to the product in
 * double precision: 29/200 gives 14% because 0.145 * 100 is just below 14.5.
 * No fraction (or one that is not a finite number) counts as 0.
 */
export function formatShare(fraction?: number | null): string {
  const value = typeof fraction === 'number' && Number.isFinite(fraction) ? fraction : 0;
  // `|| 0` turns the -0 of a tiny negative share into 0.
  return `${Math.round(value * 100) || 0}%`;
}
