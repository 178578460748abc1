import { CircleAlert, RefreshCw } from 'lucide-react';
import { clockTime, truncateForDisplay } from '../format';
import type { FailureDetails } from '../state/dashboardStore';

interface Props {
  message: string | null;
  /** The status or network failure and the time of the attempt, shown under the message. */
  details?: FailureDetails | null;
  /** "Réessayer": the same request again. */
  onRetry?: () => void;
  /** The retry cannot be pressed now (a load is under way). */
  retrying?: boolean;
}

/**
 * A failure under a view's header: the client's message as it was worded,
 * then what the user can act on and "Réessayer". An empty or absent message
 * shows nothing.
 */
export function ErrorAlert({ message, details, onRetry, retrying = false }: Props) {
  if (typeof message !== 'string' || message === '') return null;
  const said = details ? [details.cause, `tentative à ${clockTime(details.at, true)}`].filter(Boolean).join(' · ') : null;
  return (
    <div className="alert alert-error" role="alert">
      <CircleAlert size={18} className="icon-fixed" />
      <div className="alert-body">
        {/* A site's message can be of any length; it is cut like every text from a site. */}
        <span className="alert-message">{truncateForDisplay(message)}</span>
        {said && <span className="alert-details">{said.charAt(0).toUpperCase() + said.slice(1)}</span>}
      </div>
      {onRetry && (
        <button type="button" className="btn btn-secondary btn-small" onClick={onRetry} disabled={retrying}>
          <RefreshCw size={14} className={retrying ? 'spinning' : undefined} />
          Réessayer
        </button>
      )}
    </div>
  );
}
