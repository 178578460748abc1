/** A table's only row when it has none to show: what the reader would otherwise guess from a blank. */
export function EmptyRow({ columns, text }: { columns: number; text: string }) {
  return (
    <tr className="more-rows empty-row">
      <td colSpan={columns}>{text}</td>
    </tr>
  );
}
