import { MousePointerClick } from 'lucide-react';
import { memo, useMemo } from 'react';
import { formatCount } from '../../format';
import { useDashboardStore } from '../../state/store';
import { cardChange } from '../dashboard/cardChange';
import { StatContent, unknownChange } from '../dashboard/StatCards';
import { dailyTotals } from '../dailyTotals';
import { Sparkline } from '../overview/Sparkline';
import { orNeutral } from '../recordValues';
import { rangeLength } from '../../format/periods';
import { NOT_PUBLISHED } from './referralTexts';
import type { ReferralFigures } from './loadReferrals';

export const REFERRAL_CARD_LABEL = 'Visiteurs envoyés par les IA';

/**
 * The visitors AI assistants sent over the range, the change from the period
 * before, and a small line of their days. "-" while they are asked for, and
 * for a site that does not publish them (its title says why). Like the other
 * cards, "—" for the change when the period before lies before the recording
 * began (`noChange` says why). Until they arrive, the card keeps the place
 * of its change and its line, so that the tables under the cards do not move
 * when they do (a press aimed at a row would land beside it).
 */
export const ReferralCard = memo(function ReferralCard({ figures, noChange = null }: { figures: ReferralFigures; noChange?: string | null }) {
  const range = useDashboardStore((state) => state.dateRange);
  const report = figures.state === 'ready' ? figures.report : null;
  const previous = figures.state === 'ready' ? figures.previous : null;
  const daily = useMemo(() => (report ? dailyTotals(report.by_day, range.start, range.end) : []), [report, range]);
  const title = figures.state === 'unsupported' ? NOT_PUBLISHED : figures.state === 'failed' ? figures.message : undefined;
  const waiting = figures.state === 'waiting';
  const change = report && noChange ? unknownChange(noChange, false) : report && previous ? cardChange(report.total, previous.total) : null;
  // The period before comes after the range's own figures, or not at all.
  const changeAwaited = change === null && (waiting || figures.state === 'ready');
  return (
    <div className={changeAwaited ? 'stat-card stat-referrals awaiting' : 'stat-card stat-referrals'} title={title}>
      <div className="stat-icon">
        <MousePointerClick size={24} />
      </div>
      <StatContent
        value={report ? orNeutral(formatCount(report.total)) : '-'}
        label={REFERRAL_CARD_LABEL}
        change={changeAwaited ? { tone: 'neutral', text: '…' } : change}
      />
      {daily.length > 1 && <Sparkline values={daily} />}
      {waiting && (rangeLength(range) ?? 0) > 1 && <Sparkline values={[]} />}
    </div>
  );
});
