// The client's own failure texts, in the words the views show unchanged.

export const TIMED_OUT = 'Le site ne répond pas (délai de 30 s dépassé)';
export const TOO_LARGE = 'Réponse trop volumineuse (plus de 16 Mo)';
export const ABORTED = 'Requête abandonnée';
export const TOO_MANY_REDIRECTS = 'Le site redirige trop de fois\u202F: la requête est abandonnée.';
export const REDIRECT_LOOP = 'Le site redirige en boucle\u202F: la requête est abandonnée.';
/** A redirect whose target the engine could not reach: a loop (the engine hides which) or a dead address. */
export const REDIRECT_UNREACHABLE = "Le site redirige en boucle ou vers une adresse injoignable\u202F: la clé n'y est pas envoyée.";

/**
 * A request the engine could not complete: no connection, a refused
 * cross-origin read, a broken TLS set-up. The engine's own words ("Load
 * failed") explain nothing to a French user, so they follow in parentheses.
 */
export const UNREACHABLE_PREFIX = 'Impossible de joindre le site';

export function unreachable(engineText: string): string {
  const base = `${UNREACHABLE_PREFIX}\u202F: vérifiez l'adresse, la connexion, et que le plugin autorise l'application (CORS).`;
  return engineText === '' ? base : `${base} (${engineText})`;
}

/** A key-bearing request the site sent elsewhere; `origin` is null when the target could not be learnt. */
export function keyNotSentAcross(origin: string | null): string {
  return `Le site redirige vers ${origin ?? 'une autre adresse'} : la clé n'y est pas envoyée.`;
}
