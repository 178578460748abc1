// The store holds records as the client delivered them, but a view must not
// break on one that lacks a member or carries an odd type. These readers turn
// whatever is there into something safe to render.

const NEUTRAL = '-';

/** A list member, or an empty list when it is anything else. */
export function listOf<T>(value: readonly T[] | null | undefined): readonly T[] {
  return Array.isArray(value) ? value : [];
}

/** An element of a list as an object whose members may be missing. */
export function entryOf<T extends object>(value: T | null | undefined): Partial<T> {
  return typeof value === 'object' && value !== null ? value : {};
}

/**
 * Server text to show as is. A number is written plainly; anything else
 * (absent, an object that React would refuse as a child) gives "-".
 */
export function textOf(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return NEUTRAL;
}

/** A formatted figure, or "-" when the formatting left nothing to show. */
export function orNeutral(text: string): string {
  return text === '' ? NEUTRAL : text;
}

/** A number that can be drawn, or undefined. */
export function finiteOrUndefined(value: unknown): number | undefined {
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}
