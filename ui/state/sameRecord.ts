/**
 * Whether two records read from a site (JSON values: plain objects, arrays,
 * strings, numbers, booleans, null) hold the same values. A refresh that
 * brings the same figures keeps the objects already drawn, so nothing that
 * reads them is drawn again; the walk stops at the first difference.
 */
export function sameRecord(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) {
    const other = b as unknown[];
    if (a.length !== other.length) return false;
    for (let i = 0; i < a.length; i++) if (!sameRecord(a[i], other[i])) return false;
    return true;
  }
  const x = a as Record<string, unknown>;
  const y = b as Record<string, unknown>;
  const keys = Object.keys(x);
  if (keys.length !== Object.keys(y).length) return false;
  for (const key of keys) if (!Object.hasOwn(y, key) || !sameRecord(x[key], y[key])) return false;
  return true;
}

/** The record kept when the new one holds the same values, else the new one. */
export function steadyRecord<T>(kept: T, next: T): T {
  return sameRecord(kept, next) ? kept : next;
}
