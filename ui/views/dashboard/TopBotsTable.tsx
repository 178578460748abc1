import { useMemo, useState } from 'react';
import type { BotCount, MonitorStats } from '../../api/records';
import { formatCount } from '../../format';
import { categoryColor } from '../categories';
import { entryOf, listOf, orNeutral } from '../recordValues';
import { SiteText } from '../SiteText';
import { shareText } from '../tables/shareText';
import { rowsShown, ShowAllRows } from '../tables/ShowAllRows';
import { SortableHeader } from '../tables/SortableHeader';
import { useTableSort, type SortColumn } from '../tables/useTableSort';
import { BotLink } from '../bot/BotLink';
import { firstSeenIn } from '../bot/seenDays';
import { NewBadge } from '../bot/NewBadge';

const SHOWN = 20;

type Column = 'bot' | 'category' | 'count' | 'share';
type Row = Partial<BotCount>;

const COLUMNS: Record<Column, SortColumn<Row>> = {
  bot: { valueOf: (row) => row.bot_name, firstDirection: 'ascending' },
  category: { valueOf: (row) => row.category_label, firstDirection: 'ascending' },
  count: { valueOf: (row) => row.count, firstDirection: 'descending' },
  share: { valueOf: (row) => row.count, firstDirection: 'descending' },
};

/**
 * The first twenty bots as received ("Top 20"), or all of them once asked;
 * sorting orders the rows drawn, so the heading stays true.
 */
export function TopBotsTable({ stats, range }: { stats: MonitorStats | null; range?: { start: string; end: string } }) {
  const all = useMemo(() => (stats ? listOf(stats.by_bot) : []), [stats]);
  const [expanded, setExpanded] = useState(false);
  // Kept between drawings, so sorting runs only when the rows or the order change.
  const shown = useMemo(() => all.slice(0, rowsShown(all.length, SHOWN, expanded)).map((element) => entryOf(element)), [all, expanded]);
  const { sorted, order, sortBy } = useTableSort(shown, COLUMNS);
  const total = stats?.total_visits;
  return (
    <table>
      <thead>
        <tr>
          <SortableHeader label="Robot" column="bot" order={order} onSort={sortBy} />
          <SortableHeader label="Catégorie" column="category" order={order} onSort={sortBy} />
          <SortableHeader label="Visites" column="count" order={order} onSort={sortBy} />
          <SortableHeader label="Part" column="share" order={order} onSort={sortBy} title="Part des visites totales" />
        </tr>
      </thead>
      <tbody>
        {sorted.map(({ bot_name, category, category_label, count, first_seen }, i) => (
          <tr key={i}>
            <td className="bot-name">
              <div className="name-with-mark">
                <BotLink name={bot_name}>
                  <SiteText value={bot_name} />
                </BotLink>
                {range && firstSeenIn({ first_seen }, range) && <NewBadge />}
              </div>
            </td>
            <td className="badge-cell">
              <SiteText className="category-badge" value={category_label} style={{ background: categoryColor(category) }} />
            </td>
            <td className="count">{orNeutral(formatCount(count))}</td>
            <td className="share">{shareText(count, total)}</td>
          </tr>
        ))}
        <ShowAllRows
          hidden={all.length - shown.length}
          columns={4}
          expanded={expanded}
          onToggle={() => setExpanded((on) => !on)}
        />
      </tbody>
    </table>
  );
}
