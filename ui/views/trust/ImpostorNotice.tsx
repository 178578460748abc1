import { memo } from 'react';
import { ShieldCheck, ShieldX } from 'lucide-react';
import type { MonitorStats } from '../../api/records';
import { VisitsLink } from '../visits/VisitsLink';
import { isFilterText } from '../visits/visitFilter';
import { claimedBots } from './claimedBots';
import { impostorNotice } from './trustTexts';

/**
 * Under the cards when the range holds visits from impostors: how many, and
 * which bots they claimed to be. It opens the explorer on those visits (on
 * the one bot's, when they all claimed the same).
 */
export function ImpostorNotice({ stats }: { stats: MonitorStats }) {
  const { total, names } = claimedBots(stats);
  if (!(total > 0)) return null;
  const filter = names.length === 1 && isFilterText(names[0]) ? { verification: 'impostor', bot: names[0] } : { verification: 'impostor' };
  const text = impostorNotice(total, names);
  return (
    <div className="impostor-notice" role="note">
      <ShieldX size={20} aria-hidden="true" />
      <VisitsLink filter={filter}>
        {/* One line whatever the names, cut with the whole text in the tooltip, so its height never changes. */}
        <span className="site-text" title={`${text}\nVoir ces visites dans l’explorateur`}>
          {text}
        </span>
      </VisitsLink>
    </div>
  );
}

/** Whether the site checks its visitors at all: plugins before verification send no impostor figure. */
const checksVisitors = (stats: MonitorStats): boolean =>
  typeof stats.impostor_visits === 'number' || (Array.isArray(stats.by_bot) && stats.by_bot.some((bot) => typeof bot?.impostor_count === 'number'));

/**
 * The notice's place under the cards, held from the first draw whatever the
 * figures say: a notice that came (or went) with the figures or a refresh
 * would move the tables below it, and a click aimed at one bot would land on
 * another. Without impostors the place says so.
 */
export const ImpostorSlot = memo(function ImpostorSlot({ stats }: { stats: MonitorStats | null }) {
  const none = stats !== null && checksVisitors(stats) && !(claimedBots(stats).total > 0);
  return (
    <div className="impostor-slot">
      {stats && <ImpostorNotice stats={stats} />}
      {none && (
        <p className="impostor-clear">
          <ShieldCheck size={18} aria-hidden="true" />
          Aucune visite d’imposteur sur la période
        </p>
      )}
    </div>
  );
});
