import { ArrowDown, ArrowUp, ArrowUpDown } from 'lucide-react';
import type { SortOrder } from './sortRows';

interface Props<K extends string> {
  label: string;
  column: K;
  order: SortOrder<K> | null;
  onSort: (column: K) => void;
  title?: string;
}

/** A column heading that sorts on click; the arrow shows the order, a faint double arrow that it can sort. */
export function SortableHeader<K extends string>({ label, column, order, onSort, title }: Props<K>) {
  const direction = order?.column === column ? order.direction : null;
  const Icon = direction === 'ascending' ? ArrowUp : direction === 'descending' ? ArrowDown : ArrowUpDown;
  return (
    <th aria-sort={direction ?? 'none'} title={title}>
      <button type="button" className={direction ? 'sort-button sorted' : 'sort-button'} onClick={() => onSort(column)}>
        {label}
        <Icon size={12} aria-hidden="true" />
      </button>
    </th>
  );
}
