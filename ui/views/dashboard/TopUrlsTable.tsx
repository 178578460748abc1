import { useMemo } from 'react';
import type { MonitorStats } from '../../api/records';
import { formatCount, tooltipText, truncateForDisplay } from '../../format';
import { MoreRows } from '../MoreRows';
import { entryOf, listOf, orNeutral, textOf } from '../recordValues';
import { shareText } from '../tables/shareText';
import { SortableHeader } from '../tables/SortableHeader';
import { URL_COUNT_COLUMNS } from '../tables/urlCountColumns';
import { useTableSort } from '../tables/useTableSort';
import { readableAddress } from '../readableAddress';
import { VisitsLink } from '../visits/VisitsLink';
import { EmptyRow } from '../tables/EmptyRow';
import { NO_VISITS, periodIsEmpty } from './emptyPeriod';

const SHOWN = 10;

/**
 * The first ten addresses, as the heading announces, and how many more there
 * are: as received, or in the order chosen by a heading, which sorts the
 * whole list before its first rows are taken.
 */
export function TopUrlsTable({ stats }: { stats: MonitorStats | null }) {
  const all = useMemo(() => (stats ? listOf(stats.top_urls).map((element) => entryOf(element)) : []), [stats]);
  const { sorted, order, sortBy } = useTableSort(all, URL_COUNT_COLUMNS);
  const urls = useMemo(() => sorted.slice(0, SHOWN), [sorted]);
  const total = stats?.total_visits;
  return (
    <table>
      <thead>
        <tr>
          <SortableHeader label="URL" column="url" order={order} onSort={sortBy} />
          <SortableHeader label="Visites" column="count" order={order} onSort={sortBy} />
          <SortableHeader label="Part" column="share" order={order} onSort={sortBy} title="Part des visites totales" />
        </tr>
      </thead>
      <tbody>
        {stats && all.length === 0 && <EmptyRow columns={3} text={periodIsEmpty(stats) ? NO_VISITS : 'Aucune page'} />}
        {urls.map(({ url, count }, i) => {
          const text = readableAddress(textOf(url));
          return (
            <tr key={i}>
              <td className="url-cell" title={tooltipText(text)}>
                <VisitsLink filter={{ url: typeof url === 'string' ? url : '' }}>
                  {truncateForDisplay(text)}
                </VisitsLink>
              </td>
              <td className="count">{orNeutral(formatCount(count))}</td>
              <td className="share">{shareText(count, total)}</td>
            </tr>
          );
        })}
        <MoreRows hidden={all.length - urls.length} columns={3} />
      </tbody>
    </table>
  );
}
