import type { PeriodComparison, PeriodSummary } from '../../api/records';
import { formatCount, formatDate, parseCalendarDate } from '../../format';
import { entryOf, orNeutral } from '../recordValues';
import { lengthsText, unequalLengths } from './periodLengths';
import { diffPercentText, diffValueText, toneOf } from './variation';

function periodDay(text: unknown): string {
  return formatDate(parseCalendarDate(typeof text === 'string' ? text : null), 'dd/MM/yyyy');
}

/** The period's own dates as the site reported them, not the ones asked for. */
function PeriodCard({ title, period }: { title: string; period: PeriodSummary | undefined }) {
  const { start, end, total } = entryOf(period);
  return (
    <div className="comparison-card">
      <h4>{title}</h4>
      <span className="period-dates">
        {periodDay(start)} - {periodDay(end)}
      </span>
      <span className="period-total">{orNeutral(formatCount(total))}</span>
    </div>
  );
}

export function ComparisonSummary({ comparison }: { comparison: PeriodComparison }) {
  const { diff, diff_percent } = comparison;
  const lengths = unequalLengths(entryOf(comparison.period1), entryOf(comparison.period2));
  return (
    <div className="comparison-summary">
      <PeriodCard title="Période 1" period={comparison.period1} />
      <div className="comparison-card comparison-diff">
        <h4>Variation</h4>
        <span className={`diff-value ${toneOf(diff)}`}>{diffValueText(diff)}</span>
        <span className={`diff-percent ${toneOf(diff_percent)}`}>{diffPercentText(diff_percent)}</span>
        {lengths && (
          <span className="period-lengths" title="Les totaux portent sur des durées différentes">
            sur {lengthsText(...lengths)}
          </span>
        )}
      </div>
      <PeriodCard title="Période 2" period={comparison.period2} />
    </div>
  );
}
