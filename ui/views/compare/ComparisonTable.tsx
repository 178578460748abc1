import { formatCount } from '../../format';
import { entryOf, listOf, orNeutral, textOf } from '../recordValues';
import { VariationCell } from './VariationCell';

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
}

/** A detail table: one row per element, no scrolling container of its own. */
export function ComparisonTable<T extends Change>({ firstHeading, rows, nameOf }: Props<T>) {
  return (
    <table>
      <thead>
        <tr>
          <th>{firstHeading}</th>
          <th>Période 1</th>
          <th>Période 2</th>
          <th>Variation</th>
        </tr>
      </thead>
      <tbody>
        {listOf(rows).map((element, i) => {
          const row = entryOf(element);
          return (
            <tr key={i}>
              <td>{textOf(nameOf(row))}</td>
              <td>{orNeutral(formatCount(row.period1 as number))}</td>
              <td>{orNeutral(formatCount(row.period2 as number))}</td>
              <td>
                <VariationCell diff={row.diff} diffPercent={row.diff_percent} />
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
