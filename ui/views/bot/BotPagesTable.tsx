import { useMemo } from 'react';
import type { MonitorStats } from '../../api/records';
import { formatCount } from '../../format';
import { mostlyNotFound } from '../health/crawlHealth';
import { NotFoundMark } from '../health/NotFoundMark';
import { entryOf, listOf, orNeutral } from '../recordValues';
import { SiteText } from '../SiteText';
import { EmptyRow } from '../tables/EmptyRow';
import { shareText } from '../tables/shareText';
import { SortableHeader } from '../tables/SortableHeader';
import { URL_COUNT_COLUMNS } from '../tables/urlCountColumns';
import { useTableSort } from '../tables/useTableSort';
import { VisitsLink } from '../visits/VisitsLink';

/** The pages one bot took most, each opening the explorer on the bot and the page. */
export function BotPagesTable({ stats, bot }: { stats: MonitorStats | null; bot: string }) {
  const urls = useMemo(() => listOf(stats?.top_urls).map((element) => entryOf(element)), [stats]);
  const missing = useMemo(() => mostlyNotFound(stats), [stats]);
  const { sorted, order, sortBy } = useTableSort(urls, URL_COUNT_COLUMNS);
  return (
    <table>
      <thead>
        <tr>
          <SortableHeader label="URL" column="url" order={order} onSort={sortBy} />
          <SortableHeader label="Visites" column="count" order={order} onSort={sortBy} />
          <SortableHeader label="Part" column="share" order={order} onSort={sortBy} title="Part des visites du robot" />
        </tr>
      </thead>
      <tbody>
        {stats && sorted.length === 0 && <EmptyRow columns={3} text="Aucune page visitée sur la période." />}
        {sorted.map(({ url, count }, i) => (
          <tr key={i}>
            <td className="url-cell">
              <div className="url-with-mark">
                <VisitsLink filter={{ bot, url: typeof url === 'string' ? url : '' }}>
                  <SiteText value={url} />
                </VisitsLink>
                {typeof url === 'string' && missing.has(url) && <NotFoundMark />}
              </div>
            </td>
            <td className="count">{orNeutral(formatCount(count))}</td>
            <td className="share">{shareText(count, stats?.total_visits)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
