import { useMemo, useState } from 'react';
import type { ReferralReport, SourceCount } from '../../api/records';
import { formatCount } from '../../format';
import type { CalendarRange } from '../../format/periods';
import { dailyTotalsBy } from '../dailyTotals';
import { Sparkline } from '../overview/Sparkline';
import { entryOf, listOf, orNeutral } from '../recordValues';
import { SiteText } from '../SiteText';
import { shareText } from '../tables/shareText';
import { rowsShown, ShowAllRows } from '../tables/ShowAllRows';
import { EmptyRow } from '../tables/EmptyRow';
import { SortableHeader } from '../tables/SortableHeader';
import { useTableSort, type SortColumn } from '../tables/useTableSort';
import { NO_REFERRAL } from './referralTexts';

const SHOWN = 10;

type Column = 'source' | 'count' | 'share';
type Row = Partial<SourceCount>;

const COLUMNS: Record<Column, SortColumn<Row>> = {
  source: { valueOf: (row) => row.source, firstDirection: 'ascending' },
  count: { valueOf: (row) => row.count, firstDirection: 'descending' },
  share: { valueOf: (row) => row.count, firstDirection: 'descending' },
};

/**
 * The assistants that sent visitors, most first as the site lists them, each
 * with its share of all visitors sent and a small line of its days over the
 * range. Their operators are in the table of pages per visitor (and the CSV).
 */
export function SourcesTable({ report, range }: { report: ReferralReport | null; range: CalendarRange }) {
  const all = useMemo(() => (report ? listOf(report.by_source).map((element) => entryOf(element)) : []), [report]);
  const [expanded, setExpanded] = useState(false);
  // A heading sorts the whole list before its first rows are taken.
  const { sorted, order, sortBy } = useTableSort(all, COLUMNS);
  const shown = useMemo(() => sorted.slice(0, rowsShown(sorted.length, SHOWN, expanded)), [sorted, expanded]);
  // Only the rows drawn get their line: a hostile list may hold thousands.
  const lines = useMemo(
    () => dailyTotalsBy(report?.by_day, range.start, range.end, (day) => day.source, new Set(shown.map((row) => row.source))),
    [shown, report, range],
  );
  return (
    <table className="sources-table">
      <thead>
        <tr>
          <SortableHeader label="Source" column="source" order={order} onSort={sortBy} />
          <SortableHeader label="Visiteurs" column="count" order={order} onSort={sortBy} />
          <SortableHeader label="Part" column="share" order={order} onSort={sortBy} title="Part des visiteurs envoyés par les IA" />
          <th>Par jour</th>
        </tr>
      </thead>
      <tbody>
        {report && all.length === 0 && <EmptyRow columns={4} text={NO_REFERRAL} />}
        {shown.map((row, i) => (
          <tr key={i}>
            <td className="name-cell">
              <SiteText value={row.source} />
            </td>
            <td className="count">{orNeutral(formatCount(row.count))}</td>
            <td className="share">{shareText(row.count, report?.total)}</td>
            <td className="sparkline-cell">{(lines.get(row.source)?.length ?? 0) > 1 && <Sparkline values={lines.get(row.source)!} />}</td>
          </tr>
        ))}
        <ShowAllRows hidden={all.length - shown.length} columns={4} expanded={expanded} onToggle={() => setExpanded((on) => !on)} />
      </tbody>
    </table>
  );
}
