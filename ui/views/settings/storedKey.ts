import type { StoreApi } from 'zustand';
import type { Checked } from '../../api/siteAddress';
import type { DashboardState } from '../../state/dashboardStore';

export const NO_STORED_KEY = "Aucune clé API n'est enregistrée pour ce site\u202F: saisissez-la.";

export function unreadableKeyMessage(reason: string | null): string {
  return `La clé API enregistrée n'a pas pu être lue${reason ? ` (${reason})` : ''}\u202F: saisissez-la ou réessayez.`;
}

type KeyStore = Pick<StoreApi<DashboardState>, 'getState' | 'subscribe'>;

function settled(state: DashboardState, id: string): Checked | null {
  const keyState = state.keyStates[id];
  if (keyState === 'waiting') return null;
  if (keyState === 'unavailable') return { ok: false, message: unreadableKeyMessage(state.keychainProblem) };
  const key = keyState === undefined ? (state.sites.find((site) => site.id === id)?.apiKey ?? '') : '';
  return key === '' ? { ok: false, message: NO_STORED_KEY } : { ok: true, value: key };
}

/**
 * A registered site's key: the one in memory, or the keychain's once it
 * answered (it is asked now if it was not yet, or failed before). Settles
 * within the keychain's time limit; never rejects.
 */
export function storedKey(store: KeyStore, id: string): Promise<Checked> {
  store.getState().requestKey(id);
  const now = settled(store.getState(), id);
  if (now) return Promise.resolve(now);
  return new Promise((resolve) => {
    const stop = store.subscribe((state) => {
      const outcome = settled(state, id);
      if (!outcome) return;
      stop();
      resolve(outcome);
    });
  });
}
