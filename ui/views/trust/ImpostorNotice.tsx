import { ShieldX } from 'lucide-react';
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
