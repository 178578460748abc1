import { ShieldX } from 'lucide-react';
import type { MonitorStats } from '../../api/records';
import { listOf } from '../recordValues';
import { VisitsLink } from '../visits/VisitsLink';
import { isFilterText } from '../visits/visitFilter';
import { impostorNotice } from './trustTexts';

/** The bots impostors claimed to be over the range, most impostors first, and how many visits they made. */
export function claimedBots(stats: MonitorStats): { total: number; names: string[] } {
  const claimed = listOf(stats.by_bot)
    .filter((bot) => typeof bot?.impostor_count === 'number' && bot.impostor_count > 0 && typeof bot.bot_name === 'string')
    .sort((a, b) => (b.impostor_count ?? 0) - (a.impostor_count ?? 0));
  const summed = claimed.reduce((sum, bot) => sum + (bot.impostor_count ?? 0), 0);
  return { total: stats.impostor_visits ?? summed, names: claimed.map((bot) => bot.bot_name) };
}

/**
 * Under the cards when the range holds visits from impostors: how many, and
 * which bots they claimed to be. It opens the explorer on those visits (on
 * the one bot's, when they all claimed the same).
 */
export function ImpostorNotice({ stats }: { stats: MonitorStats }) {
  const { total, names } = claimedBots(stats);
  if (!(total > 0)) return null;
  const filter = names.length === 1 && isFilterText(names[0]) ? { verification: 'impostor', bot: names[0] } : { verification: 'impostor' };
  return (
    <div className="impostor-notice" role="note">
      <ShieldX size={20} aria-hidden="true" />
      <VisitsLink filter={filter}>
        <span className="site-text" title="Voir ces visites dans l’explorateur">
          {impostorNotice(total, names)}
        </span>
      </VisitsLink>
    </div>
  );
}
