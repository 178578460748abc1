import { Database, TrendingUp } from 'lucide-react';
import { Children, memo, type CSSProperties, type ReactNode, useRef } from 'react';
import { useBalancedColumns } from './useBalancedColumns';
import type { DatabaseInfo, MonitorStats } from '../../api/records';
import { formatCount, formatRaw } from '../../format';
import { categoryHelp, knownCategoryColor } from '../categories';
import { listOf, orNeutral, textOf } from '../recordValues';
import type { VariationContent } from '../compare/variation';
import { boundedCategories } from './boundedCategories';
import { cardChange, previousCategoryCount } from './cardChange';

interface Props {
  stats: MonitorStats | null;
  databaseInfo: DatabaseInfo | null;
  /** The period of the same length just before; null leaves the changes out. */
  previous?: MonitorStats | null;
  /** Why no change can be read against that period ("Pas de données avant le …"): each card shows "—" instead. */
  noChange?: string | null;
  /** Cards of other records, after the categories'. */
  children?: ReactNode;
}

export function StatContent({
  value,
  label,
  change,
  title,
}: {
  value: string;
  label: string;
  change?: VariationContent | null;
  title?: string;
}) {
  return (
    <div className="stat-content">
      {/* The style sheet sizes a value by its length: a short count stays large in a narrow card. */}
      <span className="stat-value" style={{ '--value-length': [...value].length } as CSSProperties}>
        {value}
      </span>
      <span className="stat-label" title={title}>
        {label}
      </span>
      {change && (
        <span className={`stat-change ${change.tone}`} title={change.title ?? 'Par rapport à la période précédente de même durée'}>
          {change.text}
        </span>
      )}
    </div>
  );
}

/** "—" where a change cannot be read; the total's card says why, the others in their tooltip. */
export function unknownChange(reason: string, said: boolean): VariationContent & { title: string } {
  return { tone: 'neutral', text: said ? `—\u00a0${reason}` : '—', title: reason };
}

/** The total, one card per category in the order received (see boundedCategories), and the database card. */
export const StatCards = memo(function StatCards({ stats, databaseInfo, previous = null, noChange = null, children }: Props) {
  const total = stats ? orNeutral(formatCount(stats.total_visits)) : '-';
  const categories = stats ? boundedCategories(listOf(stats.by_category)) : [];
  const grid = useRef<HTMLDivElement>(null);
  // The style sheet's card width and gap: no card alone on a row when the rows can share.
  const columns = useBalancedColumns(grid, 1 + categories.length + Children.toArray(children).length + (databaseInfo ? 1 : 0), 136, 16);
  return (
    <div className="stats-grid" ref={grid} style={columns}>
      <div className="stat-card stat-total">
        <div className="stat-icon">
          <TrendingUp size={24} />
        </div>
        <StatContent
          value={total}
          label="Visites totales"
          change={noChange && stats ? unknownChange(noChange, true) : stats && previous ? cardChange(stats.total_visits, previous.total_visits) : null}
        />
      </div>
      {categories.map(({ category, label, count }, i) => {
          const color = knownCategoryColor(category);
          return (
            <div key={i} className="stat-card" style={color ? { borderLeftColor: color } : undefined}>
              <StatContent
                value={orNeutral(formatCount(count))}
                label={textOf(label)}
                change={noChange ? unknownChange(noChange, false) : cardChange(count, previousCategoryCount(previous, category))}
                title={categoryHelp(category)}
              />
            </div>
          );
        })}
      {children}
      {databaseInfo && (
        <div className="stat-card stat-db">
          <div className="stat-icon">
            <Database size={24} />
          </div>
          <StatContent
            value={formatRaw(databaseInfo.size_mb) + ' MB'}
            label={orNeutral(formatCount(databaseInfo.total_rows)) + ' enregistrements'}
          />
        </div>
      )}
    </div>
  );
});
