import { useCallback, useMemo, useState } from 'react';
import { nextOrder, sortRows, type SortDirection, type SortOrder } from './sortRows';

export interface SortColumn<T> {
  /** What the rows are ordered by; a missing value sorts last. */
  valueOf: (row: T) => unknown;
  /** Counts start from the largest, names from A. */
  firstDirection: SortDirection;
}

/**
 * A table's order, chosen by clicks on its headers. Until the first click the
 * rows keep the order in which the site sent them. `columns` is meant to be a
 * constant of the table's module, so that it never changes between drawings.
 */
export function useTableSort<K extends string, T>(rows: readonly T[], columns: Record<K, SortColumn<T>>) {
  const [order, setOrder] = useState<SortOrder<K> | null>(null);
  const sorted = useMemo(
    () => (order ? sortRows(rows, columns[order.column].valueOf, order.direction) : rows),
    [rows, order, columns],
  );
  const sortBy = useCallback(
    (column: K) => setOrder((current) => nextOrder(current, column, columns[column].firstDirection)),
    [columns],
  );
  return { sorted, order, sortBy };
}
