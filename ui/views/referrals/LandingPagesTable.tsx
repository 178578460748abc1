import { useMemo } from 'react';
import type { ReferralReport } from '../../api/records';
import { formatCount, tooltipText } from '../../format';
import { shortUrl } from '../dashboard/shortUrl';
import { MoreRows } from '../MoreRows';
import { entryOf, listOf, orNeutral, textOf } from '../recordValues';
import { shareText } from '../tables/shareText';
import { EmptyRow } from '../tables/EmptyRow';
import { SortableHeader } from '../tables/SortableHeader';
import { URL_COUNT_COLUMNS } from '../tables/urlCountColumns';
import { useTableSort } from '../tables/useTableSort';
import { NO_REFERRAL } from './referralTexts';

const SHOWN = 10;


/** The pages the visitors sent by assistants arrived on, the ten the site lists first. */
export function LandingPagesTable({ report }: { report: ReferralReport | null }) {
  const all = useMemo(() => (report ? listOf(report.top_pages) : []), [report]);
  const pages = useMemo(() => all.slice(0, SHOWN).map((element) => entryOf(element)), [all]);
  const { sorted, order, sortBy } = useTableSort(pages, URL_COUNT_COLUMNS);
  return (
    <table>
      <thead>
        <tr>
          <SortableHeader label="Page d’arrivée" column="url" order={order} onSort={sortBy} />
          <SortableHeader label="Visiteurs" column="count" order={order} onSort={sortBy} />
          <SortableHeader label="Part" column="share" order={order} onSort={sortBy} title="Part des visiteurs envoyés par les IA" />
        </tr>
      </thead>
      <tbody>
        {report && all.length === 0 && <EmptyRow columns={3} text={NO_REFERRAL} />}
        {sorted.map(({ url, count }, i) => (
          <tr key={i}>
            <td className="url-cell" title={tooltipText(textOf(url))}>
              {shortUrl(textOf(url))}
            </td>
            <td className="count">{orNeutral(formatCount(count))}</td>
            <td className="share">{shareText(count, report?.total)}</td>
          </tr>
        ))}
        <MoreRows hidden={all.length - pages.length} columns={3} />
      </tbody>
    </table>
  );
}
