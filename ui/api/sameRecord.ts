/**
 * Whether two records read from answers hold the same values: plain JSON
 * data (objects, lists, texts, numbers, booleans, null), compared member by
 * member. An automatic refresh that brings the same figures keeps the record
 * already shown, so nothing that draws it is rebuilt.
 */
export function sameRecord(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    const other = b as unknown[];
    return a.length === other.length && a.every((value, i) => sameRecord(value, other[i]));
  }
  const x = a as Record<string, unknown>;
  const y = b as Record<string, unknown>;
  const keys = Object.keys(x);
  return keys.length === Object.keys(y).length && keys.every((key) => Object.hasOwn(y, key) && sameRecord(x[key], y[key]));
}

/** `next`, or `shown` when it holds the same values. */
export const keepSame = <T>(shown: T, next: T): T => (sameRecord(shown, next) ? shown : next);
