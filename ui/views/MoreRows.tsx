import { formatCount } from '../format';

/** The last line of a table that shows only its first rows: "… et N autres". */
export function MoreRows({ hidden, columns }: { hidden: number; columns: number }) {
  if (hidden <= 0) return null;
  return (
    <tr className="more-rows">
      <td colSpan={columns}>… et {formatCount(hidden)} autres</td>
    </tr>
  );
}
