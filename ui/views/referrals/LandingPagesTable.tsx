import { useMemo } from 'react';
import type { ReferralReport } from '../../api/records';
import { formatCount, tooltipText, truncateForDisplay } from '../../format';
import { MoreRows } from '../MoreRows';
import { readableAddress } from '../readableAddress';
import { entryOf, finiteOrUndefined, listOf, orNeutral, textOf } from '../recordValues';
import { shareText } from '../tables/shareText';
import { EmptyRow } from '../tables/EmptyRow';
import { SortableHeader } from '../tables/SortableHeader';
import { URL_COUNT_COLUMNS } from '../tables/urlCountColumns';
import { useTableSort } from '../tables/useTableSort';
import { NO_REFERRAL } from './referralTexts';

const SHOWN = 10;

/**
 * The pages the visitors sent by assistants arrived on: the first ten, as
 * the site lists them or in the order chosen by a heading, which sorts the
 * whole list before its first rows are taken.
 */
export function LandingPagesTable({ report }: { report: ReferralReport | null }) {
  const all = useMemo(() => (report ? listOf(report.top_pages).map((element) => entryOf(element)) : []), [report]);
  const { sorted, order, sortBy } = useTableSort(all, URL_COUNT_COLUMNS);
  const pages = useMemo(() => sorted.slice(0, SHOWN), [sorted]);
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
        {pages.map(({ url, count }, i) => {
          const text = readableAddress(textOf(url));
          return (
            <tr key={i}>
              <td className="url-cell" title={tooltipText(text)}>
                {truncateForDisplay(text)}
              </td>
              <td className="count">{orNeutral(formatCount(count))}</td>
              <td className="share">{shareText(count, report?.total)}</td>
            </tr>
          );
        })}
        <MoreRows hidden={(finiteOrUndefined(report?.top_pages_sent) ?? all.length) - pages.length} columns={3} />
      </tbody>
    </table>
  );
}
