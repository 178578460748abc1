import type { MonitorStats, ReferralReport } from '../../api/records';
import type { VariationContent } from '../compare/variation';
import { cardChange } from '../dashboard/cardChange';
import { dailyTotals } from '../dailyTotals';
import { noDataBefore } from '../dashboard/noDataBefore';
import { entryOf, finiteOrUndefined, listOf } from '../recordValues';
import { silentBots } from '../bot/seenDays';

export interface SiteSummary {
  total: number | null;
  /** Change from the previous period; `percent` null when that period had no visits. */
  change: VariationContent | null;
  /** Why there is no change to read ("Pas de données avant le …"), when the site began recording within that period. */
  noChange: string | null;
  /** Visits of each day of the range, oldest first; a day without figures counts 0. */
  daily: number[];
  topCategory: { key: string; label: string } | null;
  /** Visitors sent by AI assistants over the range; null when the site did not say. */
  referrals: number | null;
  /** The bots seen in the period before and not in the range, most visited first. */
  silent: string[];
}

/** The total a site gave, or the sum of its categories when it sent none. */
function totalOf(stats: MonitorStats): number | null {
  const total = finiteOrUndefined(stats.total_visits);
  if (total !== undefined) return total;
  const counts = listOf(stats.by_category).map((c) => finiteOrUndefined(entryOf(c).count));
  return counts.length > 0 && counts.every((n) => n !== undefined) ? counts.reduce<number>((a, b) => a + b!, 0) : null;
}

/** One overview row's figures from the range's statistics and those of the period before it. */
export function siteSummary(
  current: MonitorStats,
  previous: MonitorStats | null,
  start: string,
  end: string,
  {
    sent = null,
    recordingSince,
  }: {
    /** The range's visitors sent by AI assistants, when the site sent them. */
    sent?: ReferralReport | null;
    /** The site's first recorded day, as /database gave it. */
    recordingSince?: unknown;
  } = {},
): SiteSummary {
  const total = totalOf(current);
  const before = previous ? totalOf(previous) : null;
  const noChange = noDataBefore({ start, end }, recordingSince);
  const change = noChange ? null : cardChange(total, before);

  const daily = dailyTotals(current.by_day, start, end);

  let topCategory: SiteSummary['topCategory'] = null;
  let best = 0;
  for (const element of listOf(current.by_category)) {
    const { category, label, count } = entryOf(element);
    const value = finiteOrUndefined(count);
    if (value !== undefined && value > best && typeof category === 'string') {
      best = value;
      topCategory = { key: category, label: typeof label === 'string' ? label : category };
    }
  }
  const silent = silentBots(current, previous).map((bot) => bot.bot_name);
  return { total, change, noChange, daily, topCategory, referrals: finiteOrUndefined(sent?.total) ?? null, silent };
}
