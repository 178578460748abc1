import { ArrowRight, FileText } from 'lucide-react';
import { formatCount, truncateForDisplay } from '../../format';
import { DISALLOWED_HINT, RULE_HINT, RULE_LABELS } from '../robots/robotsChanges';
import { RootStatus } from '../robots/RootStatus';
import { VisitsLink } from '../visits/VisitsLink';
import type { BotRobots as BotRobotsState } from './botRobots';

interface Props {
  name: string;
  robots: BotRobotsState;
  /** Opens the Robots.txt view; without it the link is left out. */
  onOpen?: () => void;
}

/**
 * What the site's robots.txt says to the bot, its visits over the range to
 * addresses it forbade (opening the explorer on them), and the owner's rule.
 * Nothing while it loads or when the site does not say; a failure is a line.
 */
export function BotRobots({ name, robots, onOpen }: Props) {
  if (robots.state === 'waiting' || robots.state === 'none') return null;
  if (robots.state === 'failed') {
    return <p className="card-note bot-robots-failed">{`robots.txt indisponible\u202F: ${truncateForDisplay(robots.message, 200)}`}</p>;
  }
  const { root, disallowed_visits: disallowed, rule } = robots.bot;
  const visits = `${formatCount(disallowed)}\u00a0${disallowed > 1 ? 'visites' : 'visite'} hors règles`;
  return (
    <section className="bot-robots" aria-label="robots.txt">
      <FileText size={18} aria-hidden="true" />
      <span className="bot-robots-title">robots.txt</span>
      <RootStatus root={root} />
      <span className="bot-robots-disallowed" title={DISALLOWED_HINT}>
        {disallowed > 0 ? (
          <span className="robots-disobeyed">
            <VisitsLink filter={{ bot: name, robots: 'disallowed' }}>{visits}</VisitsLink>
          </span>
        ) : (
          'aucune visite hors règles'
        )}
      </span>
      {rule !== null && (
        <span className="bot-robots-rule" title={RULE_HINT}>
          {'Notre règle\u202F: '}
          <strong>{RULE_LABELS[rule]}</strong>
        </span>
      )}
      {onOpen && (
        <button type="button" className="link-button bot-robots-open" onClick={onOpen}>
          Voir dans Robots.txt
          <ArrowRight size={14} aria-hidden="true" />
        </button>
      )}
    </section>
  );
}
