import { formatCount } from '../../format';

/**
 * Even "Tout afficher" draws at most this many rows: a hostile site can send
 * hundreds of thousands, and the page must stay usable. Real lists are far
 * shorter.
 */
export const SHOW_ALL_LIMIT = 1000;

interface Props {
  /** Rows the table holds but does not draw. */
  hidden: number;
  columns: number;
  expanded: boolean;
  onToggle: () => void;
}

/** The last line of a cut table: "… et N autres" with "Tout afficher", or "Réduire" once shown. */
export function ShowAllRows({ hidden, columns, expanded, onToggle }: Props) {
  if (hidden <= 0 && !expanded) return null;
  return (
    <tr className="more-rows">
      <td colSpan={columns}>
        {hidden > 0 && <span>… et {formatCount(hidden)} autres</span>}
        <button type="button" className="show-all-button" onClick={onToggle}>
          {expanded ? 'Réduire' : 'Tout afficher'}
        </button>
      </td>
    </tr>
  );
}

/** How many rows a table cut at `limit` draws. */
export function rowsShown(total: number, limit: number, expanded: boolean): number {
  return Math.min(total, expanded ? Math.max(limit, SHOW_ALL_LIMIT) : limit);
}
