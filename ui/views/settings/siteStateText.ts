import { clockTime, formatDate } from '../../format';
import type { KeyState } from '../../state/keyLoader';
import type { SiteHealth } from '../../state/siteHealth';

export type SiteStateTone = 'ok' | 'error' | 'pending';

const MINUTE = 60_000;

/** How long ago, in words: "à l’instant", "il y a 2 min", "il y a 3 h", then the day and time. */
export function agoText(at: number, now: number): string {
  const elapsed = Math.max(0, now - at);
  if (elapsed < MINUTE) return 'à l’instant';
  if (elapsed < 60 * MINUTE) return `il y a ${Math.floor(elapsed / MINUTE)}\u202Fmin`;
  if (elapsed < 24 * 60 * MINUTE) return `il y a ${Math.floor(elapsed / (60 * MINUTE))}\u202Fh`;
  return `le ${formatDate(new Date(at), 'dd/MM/yyyy')} à ${clockTime(at)}`;
}

/**
 * A site's state in the settings list, in plain words: where its key is,
 * then how the latest load of its figures since the start went, and when.
 */
export function siteStateText(
  keyState: KeyState | undefined,
  health: SiteHealth | undefined,
  now: number = Date.now(),
): { tone: SiteStateTone; text: string } {
  if (keyState === 'waiting') return { tone: 'pending', text: 'Clé dans le trousseau, pas encore chargé' };
  if (keyState === 'missing') return { tone: 'error', text: 'Clé absente du trousseau\u202F: saisissez-la avec le crayon' };
  if (keyState !== undefined) return { tone: 'error', text: 'Trousseau inaccessible\u202F: la clé n’a pas pu être lue' };
  if (!health) return { tone: 'pending', text: 'Pas encore chargé depuis le démarrage' };
  const last = health.lastLoadedAt === null ? null : agoText(health.lastLoadedAt, now);
  if (health.reachable) return { tone: 'ok', text: `À jour, ${last}` };
  return { tone: 'error', text: last ? `Injoignable, dernières données reçues ${last}` : 'Injoignable depuis le démarrage' };
}
