import { ChevronLeft, ChevronRight, ChevronsLeft, ChevronsRight } from 'lucide-react';
import { formatCount } from '../../format';
import { PAGE_SIZES, type PageSize } from './visitFilter';

interface Props {
  page: number;
  totalPages: number;
  total: number;
  perPage: PageSize;
  disabled: boolean;
  onPage: (page: number) => void;
  onPerPage: (size: PageSize) => void;
}

/** How many visits match, where the list stands, the moves and the page size. */
export function Pagination({ page, totalPages, total, perPage, disabled, onPage, onPerPage }: Props) {
  const last = Math.max(1, totalPages);
  const move = (label: string, target: number, Icon: typeof ChevronLeft, off: boolean) => (
    <button
      type="button"
      className="btn btn-secondary btn-icon"
      aria-label={label}
      title={label}
      disabled={disabled || off}
      onClick={() => onPage(target)}
    >
      <Icon size={16} />
    </button>
  );
  return (
    <div className="pagination">
      <span className="pagination-total">
        {formatCount(total)} {total > 1 ? 'visites' : 'visite'}
      </span>
      <div className="pagination-moves">
        {move('Première page', 1, ChevronsLeft, page <= 1)}
        {move('Page précédente', page - 1, ChevronLeft, page <= 1)}
        <span className="pagination-page" aria-live="polite">
          Page {formatCount(Math.min(page, last))} sur {formatCount(last)}
        </span>
        {move('Page suivante', page + 1, ChevronRight, page >= last)}
        {move('Dernière page', last, ChevronsRight, page >= last)}
      </div>
      <label className="pagination-size">
        Par page
        <select value={perPage} onChange={(event) => onPerPage(Number(event.target.value) as PageSize)}>
          {PAGE_SIZES.map((size) => (
            <option key={size} value={size}>
              {size}
            </option>
          ))}
        </select>
      </label>
    </div>
  );
}
