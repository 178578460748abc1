// What a failed request tells the user beyond the client's own message: the
// HTTP status or the network failure, and when it was tried. The message
// itself stays the one the views show unchanged.
import { SiteRefusal } from './fetchWithAuth';
import { TIMED_OUT, UNREACHABLE_PREFIX } from './messages';

export interface Failure {
  /** The client's message, as the views show it. */
  message: string;
  /** What failed, in words the user can act on; null when the message already says it all. */
  cause: string | null;
  /** When the attempt was made, in milliseconds since the epoch. */
  at: number;
}

function statusCause(status: number): string {
  const hint =
    status === 401 || status === 403 ? 'clé refusée, vérifiez-la dans Paramètres'
    : status === 404 ? 'adresse introuvable, le plugin est-il installé et activé\u202F?'
    : status === 429 ? 'trop de tentatives, réessayez dans une minute'
    : status >= 500 ? 'erreur du serveur du site'
    : null;
  return `Statut HTTP ${status}${hint ? ` (${hint})` : ''}`;
}

/** Why a request failed, beyond its message; null when nothing more can be said. */
export function failureCause(error: unknown): string | null {
  if (error instanceof SiteRefusal) return statusCause(error.status);
  if (!(error instanceof Error)) return null;
  if (error.message.startsWith(UNREACHABLE_PREFIX)) return 'Échec réseau (aucune réponse du site)';
  if (error.message === TIMED_OUT) return 'Délai dépassé';
  if (error instanceof SyntaxError || error.message.startsWith('Réponse invalide du site')) {
    return 'Réponse illisible\u202F: le plugin est-il à jour\u202F?';
  }
  return null;
}

/** A failure as the views keep it: the message (or the fallback for something that is not an error) and its details. */
export function describeFailure(error: unknown, fallback: string, at: number = Date.now()): Failure {
  return { message: error instanceof Error ? error.message : fallback, cause: failureCause(error), at };
}
