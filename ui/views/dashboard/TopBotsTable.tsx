import { memo, useMemo, useState } from 'react';
import type { BotCount, MonitorStats } from '../../api/records';
import { formatCount } from '../../format';
import { CategoryBadge } from '../CategoryBadge';
import { entryOf, listOf, orNeutral } from '../recordValues';
import { SiteText } from '../SiteText';
import { shareText } from '../tables/shareText';
import { rowsShown, ShowAllRows } from '../tables/ShowAllRows';
import { SortableHeader } from '../tables/SortableHeader';
import { useTableSort, type SortColumn } from '../tables/useTableSort';
import { TrustMark } from '../trust/TrustMark';
import { botAbout } from '../trust/trustTexts';
import { EmptyRow } from '../tables/EmptyRow';
import { NO_VISITS, periodIsEmpty } from './emptyPeriod';
import { BotLink } from '../bot/BotLink';
import { firstSeenIn } from '../bot/seenDays';
import { NewBadge } from '../bot/NewBadge';

const SHOWN = 20;

type Column = 'bot' | 'category' | 'count' | 'share' | 'trust';
type Row = Partial<BotCount>;

const COLUMNS: Record<Column, SortColumn<Row>> = {
  bot: { valueOf: (row) => row.bot_name, firstDirection: 'ascending' },
  category: { valueOf: (row) => row.category_label, firstDirection: 'ascending' },
  count: { valueOf: (row) => row.count, firstDirection: 'descending' },
  share: { valueOf: (row) => row.count, firstDirection: 'descending' },
  // By the verified share; bots that could not be checked at all come last.
  trust: {
    valueOf: (row) =>
      typeof row.count === 'number' && row.count > 0 && ((row.verified_count ?? 0) > 0 || (row.impostor_count ?? 0) > 0)
        ? (row.verified_count ?? 0) / row.count
        : null,
    firstDirection: 'descending',
  },
};

/**
 * The first twenty bots ("Top 20"), or more once asked: as received, or in
 * the order chosen by a heading, which sorts the whole list before its first
 * rows are taken.
 */
export const TopBotsTable = memo(function TopBotsTable({ stats, range }: { stats: MonitorStats | null; range?: { start: string; end: string } }) {
  const all = useMemo(() => (stats ? listOf(stats.by_bot).map((element) => entryOf(element)) : []), [stats]);
  const [expanded, setExpanded] = useState(false);
  // Kept between drawings, so sorting runs only when the rows or the order change.
  const { sorted, order, sortBy } = useTableSort(all, COLUMNS);
  const shown = useMemo(() => sorted.slice(0, rowsShown(sorted.length, SHOWN, expanded)), [sorted, expanded]);
  const total = stats?.total_visits;
  return (
    <table>
      <thead>
        <tr>
          <SortableHeader label="Robot" column="bot" order={order} onSort={sortBy} />
          <SortableHeader label="Catégorie" column="category" order={order} onSort={sortBy} />
          <SortableHeader label="Visites" column="count" order={order} onSort={sortBy} />
          <SortableHeader label="Part" column="share" order={order} onSort={sortBy} title="Part des visites totales" />
          <SortableHeader label="Vérifiées" column="trust" order={order} onSort={sortBy} title="Part des visites dont l’adresse appartient bien à l’opérateur du robot" />
        </tr>
      </thead>
      <tbody>
        {stats && all.length === 0 && <EmptyRow columns={5} text={periodIsEmpty(stats) ? NO_VISITS : 'Aucun robot'} />}
        {shown.map((row, i) => {
          const { bot_name, category, category_label, count, first_seen } = row;
          return (
            <tr key={i}>
              <td className="bot-name">
                <div className="name-with-mark">
                  <BotLink name={bot_name}>
                    <SiteText value={bot_name} />
                  </BotLink>
                  {range && firstSeenIn({ first_seen }, range) && <NewBadge />}
                </div>
                <SiteText className="bot-about" value={typeof row.operator === 'string' ? row.operator : ''} title={botAbout(row.operator, row.purpose)} />
              </td>
              <td className="badge-cell">
                <CategoryBadge category={category} label={category_label} />
              </td>
              <td className="count">{orNeutral(formatCount(count))}</td>
              <td className="share">{shareText(count, total)}</td>
              <td className="trust-cell">
                <TrustMark visits={count} verified={row.verified_count} impostor={row.impostor_count} />
              </td>
            </tr>
          );
        })}
        <ShowAllRows
          hidden={all.length - shown.length}
          columns={5}
          expanded={expanded}
          onToggle={() => setExpanded((on) => !on)}
        />
      </tbody>
    </table>
  );
});
