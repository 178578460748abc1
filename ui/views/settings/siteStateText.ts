import { formatDate } from '../../format';
import type { KeyState } from '../../state/keyLoader';
import type { SiteHealth } from '../../state/siteHealth';

export type SiteStateTone = 'ok' | 'error' | 'pending';

const pad = (n: number) => String(n).padStart(2, '0');

function when(at: number): string {
  const date = new Date(at);
  return `${formatDate(date, 'dd/MM/yyyy')} à ${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

/** A site's line in the settings list: its key, then how its latest load since the start went. */
export function siteStateText(keyState: KeyState | undefined, health: SiteHealth | undefined): { tone: SiteStateTone; text: string } {
  if (keyState === 'waiting') return { tone: 'pending', text: 'Trousseau en attente' };
  if (keyState === 'missing') return { tone: 'error', text: 'Clé absente du trousseau' };
  if (keyState !== undefined) return { tone: 'error', text: 'Clé indisponible dans le trousseau' };
  if (!health) return { tone: 'pending', text: 'Pas encore chargé depuis le démarrage' };
  const last = health.lastLoadedAt === null ? null : `dernier chargement réussi le ${when(health.lastLoadedAt)}`;
  if (health.reachable) return { tone: 'ok', text: `Joignable · ${last}` };
  return { tone: 'error', text: last ? `Injoignable · ${last}` : 'Injoignable' };
}
