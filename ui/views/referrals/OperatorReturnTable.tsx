import { useMemo, useState } from 'react';
import type { OperatorReturn, ReferralReport } from '../../api/records';
import { formatCount } from '../../format';
import { entryOf, finiteOrUndefined, listOf, orNeutral } from '../recordValues';
import { SiteText } from '../SiteText';
import { rowsShown, ShowAllRows } from '../tables/ShowAllRows';
import { EmptyRow } from '../tables/EmptyRow';
import { SortableHeader } from '../tables/SortableHeader';
import { useTableSort, type SortColumn } from '../tables/useTableSort';
import { NO_AI_OPERATOR, NO_REFERRAL } from './referralTexts';

const SHOWN = 20;

type Column = 'operator' | 'crawls' | 'referrals' | 'ratio';
type Row = Partial<OperatorReturn>;

const COLUMNS: Record<Column, SortColumn<Row>> = {
  operator: { valueOf: (row) => row.operator, firstDirection: 'ascending' },
  crawls: { valueOf: (row) => row.crawls, firstDirection: 'descending' },
  referrals: { valueOf: (row) => row.referrals, firstDirection: 'descending' },
  // Operators that sent nobody have no ratio and sort last either way.
  ratio: { valueOf: (row) => row.pages_per_referral, firstDirection: 'descending' },
};

/**
 * Per AI operator, the pages its crawlers took over the range against the
 * visitors its assistants sent back, and how many pages that makes per
 * visitor: what letting its crawlers in brings.
 */
export function OperatorReturnTable({ report }: { report: ReferralReport | null }) {
  const all = useMemo(() => (report ? listOf(report.by_operator).map((element) => entryOf(element)) : []), [report]);
  const [expanded, setExpanded] = useState(false);
  // A heading sorts the whole list before its first rows are taken.
  const { sorted, order, sortBy } = useTableSort(all, COLUMNS);
  const shown = useMemo(() => sorted.slice(0, rowsShown(sorted.length, SHOWN, expanded)), [sorted, expanded]);
  return (
    <table className="operator-return-table">
      <thead>
        <tr>
          <SortableHeader label="Opérateur" column="operator" order={order} onSort={sortBy} />
          <SortableHeader
            label="Pages explorées"
            column="crawls"
            order={order}
            onSort={sortBy}
            title="Visites des robots de l’opérateur sur la période"
          />
          <SortableHeader label="Visiteurs envoyés" column="referrals" order={order} onSort={sortBy} />
          <SortableHeader
            label="Pages par visiteur"
            column="ratio"
            order={order}
            onSort={sortBy}
            title="Pages explorées pour chaque visiteur envoyé"
          />
        </tr>
      </thead>
      <tbody>
        {report && all.length === 0 && <EmptyRow columns={4} text={NO_AI_OPERATOR} />}
        {shown.map(({ operator, crawls, referrals, pages_per_referral }, i) => {
          const ratio = finiteOrUndefined(pages_per_referral);
          return (
            <tr key={i}>
              <td className="name-cell">
                <SiteText value={operator} />
              </td>
              <td className="count">{orNeutral(formatCount(crawls))}</td>
              <td className="count">{orNeutral(formatCount(referrals))}</td>
              <td className="count ratio-cell" title={ratio === undefined ? NO_REFERRAL : undefined}>
                {formatCount(ratio)}
              </td>
            </tr>
          );
        })}
        <ShowAllRows hidden={all.length - shown.length} columns={4} expanded={expanded} onToggle={() => setExpanded((on) => !on)} />
      </tbody>
    </table>
  );
}
