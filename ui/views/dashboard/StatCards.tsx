import { Database, TrendingUp } from 'lucide-react';
import type { ReactNode } from 'react';
import type { DatabaseInfo, MonitorStats } from '../../api/records';
import { formatCount, formatRaw } from '../../format';
import { knownCategoryColor } from '../categories';
import { listOf, orNeutral, textOf } from '../recordValues';
import type { VariationContent } from '../compare/variation';
import { boundedCategories } from './boundedCategories';
import { cardChange, previousCategoryCount } from './cardChange';

interface Props {
  stats: MonitorStats | null;
  databaseInfo: DatabaseInfo | null;
  /** The period of the same length just before; null leaves the changes out. */
  previous?: MonitorStats | null;
  /** Cards of other records, after the categories'. */
  children?: ReactNode;
}

export function StatContent({ value, label, change }: { value: string; label: string; change?: VariationContent | null }) {
  return (
    <div className="stat-content">
      <span className="stat-value">{value}</span>
      <span className="stat-label">{label}</span>
      {change && (
        <span className={`stat-change ${change.tone}`} title="Par rapport à la période précédente de même durée">
          {change.text}
        </span>
      )}
    </div>
  );
}

/** The total, one card per category in the order received (see boundedCategories), and the database card. */
export function StatCards({ stats, databaseInfo, previous = null, children }: Props) {
  const total = stats ? orNeutral(formatCount(stats.total_visits)) : '-';
  return (
    <div className="stats-grid">
      <div className="stat-card stat-total">
        <div className="stat-icon">
          <TrendingUp size={24} />
        </div>
        <StatContent
          value={total}
          label="Visites totales"
          change={stats && previous ? cardChange(stats.total_visits, previous.total_visits) : null}
        />
      </div>
      {stats &&
        boundedCategories(listOf(stats.by_category)).map(({ category, label, count }, i) => {
          const color = knownCategoryColor(category);
          return (
            <div key={i} className="stat-card" style={color ? { borderLeftColor: color } : undefined}>
              <StatContent
                value={orNeutral(formatCount(count))}
                label={textOf(label)}
                change={cardChange(count, previousCategoryCount(previous, category))}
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
}
