export type SortDirection = 'ascending' | 'descending';

export interface SortOrder<K extends string> {
  column: K;
  direction: SortDirection;
}

type Comparable = number | string | null;

// French order for names: accents after their letter, "bot2" before "bot10".
const collator = new Intl.Collator('fr', { numeric: true, sensitivity: 'base' });

/** A finite number or a text stays as is; anything a site might send instead sorts as missing. */
function comparable(value: unknown): Comparable {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  return typeof value === 'string' ? value : null;
}

/** Numbers, then texts, then missing values, whatever the direction: a count a site sent as text never leads. */
function rank(value: Comparable): number {
  if (value === null) return 2;
  return typeof value === 'number' ? 0 : 1;
}

function compare(a: Exclude<Comparable, null>, b: Exclude<Comparable, null>): number {
  if (typeof a === 'number' && typeof b === 'number') return a - b;
  return collator.compare(String(a), String(b));
}

/**
 * The rows in the order of the value `valueOf` reads: numbers by size (never
 * as texts, where 9 would follow 10), texts in French order. Rows with equal
 * values keep their order as received in both directions; texts among
 * numbers, then rows without a value, come last in both directions.
 */
export function sortRows<T>(rows: readonly T[], valueOf: (row: T) => unknown, direction: SortDirection): T[] {
  const sign = direction === 'ascending' ? 1 : -1;
  return rows
    .map((row, index) => ({ row, index, value: comparable(valueOf(row)) }))
    .sort((a, b) => {
      const ranks = rank(a.value) - rank(b.value);
      if (ranks !== 0) return ranks;
      if (a.value === null || b.value === null) return a.index - b.index;
      return sign * compare(a.value, b.value) || a.index - b.index;
    })
    .map(({ row }) => row);
}

/** The order after a click on a column: the same column reverses, another starts in its own first direction. */
export function nextOrder<K extends string>(
  current: SortOrder<K> | null,
  column: K,
  firstDirection: SortDirection,
): SortOrder<K> {
  if (current?.column === column) {
    return { column, direction: current.direction === 'ascending' ? 'descending' : 'ascending' };
  }
  return { column, direction: firstDirection };
}
