import type { UrlCount } from '../../api/records';
import type { SortColumn } from './useTableSort';

export type UrlCountColumn = 'url' | 'count' | 'share';

/** How a table of addresses with their counts and shares sorts. */
export const URL_COUNT_COLUMNS: Record<UrlCountColumn, SortColumn<Partial<UrlCount>>> = {
  url: { valueOf: (row) => row.url, firstDirection: 'ascending' },
  count: { valueOf: (row) => row.count, firstDirection: 'descending' },
  share: { valueOf: (row) => row.count, firstDirection: 'descending' },
};
