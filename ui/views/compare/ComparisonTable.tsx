import { formatCount } from '../../format';
import { MoreRows } from '../MoreRows';
import { entryOf, listOf, orNeutral } from '../recordValues';
import { SiteText } from '../SiteText';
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
  /** At most this many rows are drawn, followed by "… et N autres". */
  limit?: number;
}

/** A detail table: one row per element, no scrolling container of its own. */
export function ComparisonTable<T extends Change>({ firstHeading, rows, nameOf, limit = Infinity }: Props<T>) {
  const all = listOf(rows);
  const shown = all.slice(0, limit);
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
        {shown.map((element, i) => {
          const row = entryOf(element);
          return (
            <tr key={i}>
              <td className="name-cell">
                <SiteText value={nameOf(row)} />
              </td>
              <td className="number-cell">{orNeutral(formatCount(row.period1 as number))}</td>
              <td className="number-cell">{orNeutral(formatCount(row.period2 as number))}</td>
              <td className="number-cell">
                <VariationCell diff={row.diff} diffPercent={row.diff_percent} />
              </td>
            </tr>
          );
        })}
        <MoreRows hidden={all.length - shown.length} columns={4} />
      </tbody>
    </table>
  );
}
