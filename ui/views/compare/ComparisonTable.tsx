import { useMemo, useState } from 'react';
import { formatCount } from '../../format';
import { entryOf, listOf, orNeutral } from '../recordValues';
import { SiteText } from '../SiteText';
import { shareText } from '../tables/shareText';
import { rowsShown, ShowAllRows } from '../tables/ShowAllRows';
import { SortableHeader } from '../tables/SortableHeader';
import { useTableSort, type SortColumn } from '../tables/useTableSort';
import { VariationCell } from './VariationCell';
import { BotLink } from '../bot/BotLink';

interface Change {
  period1?: unknown;
  period2?: unknown;
  diff?: unknown;
  diff_percent?: unknown;
}

interface Props<T extends Change> {
  firstHeading: string;
  rows: readonly T[];
  /** The text of the first cell: a category's label or a bot's name. */
  nameOf: (row: Partial<T>) => unknown;
  /** At most this many rows are drawn, followed by "… et N autres" and "Tout afficher". */
  limit?: number;
  /** Period 2's total, of which each row's share is shown. */
  total?: unknown;
  /** The names are bots': each opens its page. */
  bots?: boolean;
}

type Column = 'name' | 'period1' | 'period2' | 'diff' | 'share';

/** A detail table: one row per element, no scrolling container of its own; sorting orders every element before the first are drawn. */
export function ComparisonTable<T extends Change>({ firstHeading, rows, nameOf, limit = Infinity, total, bots = false }: Props<T>) {
  const all = useMemo(() => listOf(rows).map((element) => entryOf(element)), [rows]);
  const [expanded, setExpanded] = useState(false);
  // Built once per table: the name reader is the only part that comes from outside.
  const [columns] = useState<Record<Column, SortColumn<Partial<T>>>>(() => ({
    name: { valueOf: nameOf, firstDirection: 'ascending' },
    period1: { valueOf: (row) => row.period1, firstDirection: 'descending' },
    period2: { valueOf: (row) => row.period2, firstDirection: 'descending' },
    diff: { valueOf: (row) => row.diff, firstDirection: 'descending' },
    share: { valueOf: (row) => row.period2, firstDirection: 'descending' },
  }));
  const { sorted, order, sortBy } = useTableSort(all, columns);
  const shown = useMemo(() => sorted.slice(0, rowsShown(sorted.length, limit, expanded)), [sorted, limit, expanded]);
  const header = (label: string, column: Column, title?: string) => (
    <SortableHeader label={label} column={column} order={order} onSort={sortBy} title={title} />
  );
  return (
    <table>
      <thead>
        <tr>
          {header(firstHeading, 'name')}
          {header('Période 1', 'period1')}
          {header('Période 2', 'period2')}
          {header('Variation', 'diff')}
          {header('Part', 'share', 'Part du total de la période 2')}
        </tr>
      </thead>
      <tbody>
        {shown.map((row, i) => (
          <tr key={i}>
            <td className="name-cell">
              {bots ? (
                <BotLink name={nameOf(row)}>
                  <SiteText value={nameOf(row)} />
                </BotLink>
              ) : (
                <SiteText value={nameOf(row)} />
              )}
            </td>
            <td className="number-cell">{orNeutral(formatCount(row.period1 as number))}</td>
            <td className="number-cell">{orNeutral(formatCount(row.period2 as number))}</td>
            <td className="number-cell">
              <VariationCell diff={row.diff} diffPercent={row.diff_percent} />
            </td>
            <td className="number-cell share">{shareText(row.period2, total)}</td>
          </tr>
        ))}
        {limit !== Infinity && (
          <ShowAllRows
            hidden={all.length - shown.length}
            columns={5}
            expanded={expanded}
            onToggle={() => setExpanded((on) => !on)}
          />
        )}
      </tbody>
    </table>
  );
}
