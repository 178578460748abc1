import { useRef } from 'react';

/**
 * The value given at an earlier drawing while `same` finds the new one equal
 * to it, so that a chart fed a fresh but identical copy (a refresh that brings
 * the same figures) keeps its identity and doesn't animate again.
 */
export function useSameValue<T>(value: T, same: (a: T, b: T) => boolean): T {
  const kept = useRef(value);
  if (kept.current !== value && !same(kept.current, value)) kept.current = value;
  return kept.current;
}

/** Two lists of flat records with the same members holding the same values, in the same order. */
export function sameRecords<T extends object>(a: readonly T[], b: readonly T[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const x = a[i] as Record<string, unknown>;
    const y = b[i] as Record<string, unknown>;
    const keys = Object.keys(x);
    if (keys.length !== Object.keys(y).length) return false;
    for (const key of keys) {
      if (!Object.is(x[key], y[key]) || !Object.hasOwn(y, key)) return false;
    }
  }
  return true;
}
