import { memo, useMemo } from 'react';
import type { MonitorStats } from '../../api/records';
import { formatCount, tooltipText, truncateForDisplay } from '../../format';
import { MoreRows } from '../MoreRows';
import { entryOf, finiteOrUndefined, listOf, orNeutral, textOf } from '../recordValues';
import { shareText } from '../tables/shareText';
import { SortableHeader } from '../tables/SortableHeader';
import { URL_COUNT_COLUMNS } from '../tables/urlCountColumns';
import { useTableSort } from '../tables/useTableSort';
import { readableAddress } from '../readableAddress';
import { VisitsLink } from '../visits/VisitsLink';
import { EmptyRow } from '../tables/EmptyRow';
import { NO_VISITS, periodIsEmpty } from './emptyPeriod';
import { mostlyNotFound } from '../health/crawlHealth';
import { NotFoundMark } from '../health/NotFoundMark';

const SHOWN = 10;

/**
 * The first ten addresses, as the heading announces, and how many more there
 * are: as received, or in the order chosen by a heading, which sorts the
 * whole list before its first rows are taken. On a bot's page (`bot`) they
 * are its pages, each opening the explorer on the bot and the page.
 */
export const TopUrlsTable = memo(function TopUrlsTable({ stats, bot }: { stats: MonitorStats | null; bot?: string }) {
  const all = useMemo(() => (stats ? listOf(stats.top_urls).map((element) => entryOf(element)) : []), [stats]);
  const { sorted, order, sortBy } = useTableSort(all, URL_COUNT_COLUMNS);
  const urls = useMemo(() => sorted.slice(0, SHOWN), [sorted]);
  const total = stats?.total_visits;
  const missing = useMemo(() => mostlyNotFound(stats), [stats]);
  return (
    <table>
      <thead>
        <tr>
          <SortableHeader label="URL" column="url" order={order} onSort={sortBy} />
          <SortableHeader label="Visites" column="count" order={order} onSort={sortBy} />
          <SortableHeader label="Part" column="share" order={order} onSort={sortBy} title={bot === undefined ? 'Part des visites totales' : 'Part des visites du robot'} />
        </tr>
      </thead>
      <tbody>
        {stats && all.length === 0 && <EmptyRow columns={3} text={periodIsEmpty(stats) ? NO_VISITS : 'Aucune page'} />}
        {urls.map(({ url, count }, i) => {
          const text = readableAddress(textOf(url));
          return (
            <tr key={i}>
              <td className="url-cell" title={tooltipText(text)}>
                <div className="url-with-mark">
                  <VisitsLink filter={{ ...(bot === undefined ? {} : { bot }), url: typeof url === 'string' ? url : '' }}>
                    {truncateForDisplay(text)}
                  </VisitsLink>
                  {typeof url === 'string' && missing.has(url) && <NotFoundMark />}
                </div>
              </td>
              <td className="count">{orNeutral(formatCount(count))}</td>
              <td className="share">{shareText(count, total)}</td>
            </tr>
          );
        })}
        <MoreRows hidden={(finiteOrUndefined(stats?.top_urls_sent) ?? all.length) - urls.length} columns={3} />
      </tbody>
    </table>
  );
});
