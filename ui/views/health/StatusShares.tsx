import { formatCount } from '../../format';
import { shareText } from '../tables/shareText';
import type { StatusShare } from './crawlHealth';

const NAMES: Record<StatusShare['status_class'], string> = {
  '2xx': 'Succès',
  '3xx': 'Redirections',
  '4xx': 'Erreurs client',
  '5xx': 'Erreurs serveur',
};

/**
 * The answers crawlers got, one figure per class with its share, and a bar
 * of the four. `classes` names the ones given a figure (the dashboard's card
 * leaves the successes to the bar).
 */
export function StatusShares({ shares, classes }: { shares: readonly StatusShare[]; classes: readonly StatusShare['status_class'][] }) {
  const total = shares.reduce((sum, share) => sum + share.count, 0);
  return (
    <div className="status-shares">
      <div className="status-bar" role="img" aria-label={shares.map((s) => `${s.status_class} ${shareText(s.count, total)}`).join(', ')}>
        {shares.map((share) =>
          share.count > 0 ? (
            <span key={share.status_class} className={`status-segment status-${share.status_class}`} style={{ flexGrow: share.count }} />
          ) : null,
        )}
      </div>
      <div className="status-figures">
        {shares
          .filter((share) => classes.includes(share.status_class))
          .map((share) => (
            <div key={share.status_class} className="status-figure" data-status-class={share.status_class}>
              <span className={`http-status status-${share.status_class}`}>{share.status_class}</span>
              <span className="status-share">{shareText(share.count, total)}</span>
              <span className="status-label">
                {NAMES[share.status_class]} · {formatCount(share.count)}
              </span>
            </div>
          ))}
      </div>
    </div>
  );
}
