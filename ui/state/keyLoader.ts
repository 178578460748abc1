import type { KeyVault } from './keyVault';

/**
 * Where a restored site's key stands. A site absent from the store's
 * `keyStates` has its key in memory (it was added this session, or its key
 * came back).
 * - `waiting`: asked of the keychain (or about to be), no answer yet;
 * - `unavailable`: the keychain failed or gave no answer within the time limit;
 * - `missing`: the keychain answered that it holds no key for the site.
 */
export type KeyState = 'waiting' | 'unavailable' | 'missing';

/** How long the keychain gets before the user is told; a later answer is still taken. */
export const KEY_TIME_LIMIT_MS = 2000;

export interface KeyLoaderTarget {
  keyState(id: string): KeyState | undefined;
  /** The keychain's answer: the key, or null for none. */
  keyArrived(id: string, key: string | null): void;
  /** No key for now, with the reason in plain French. */
  keyFailed(id: string, reason: string): void;
  keyAskedAgain(id: string): void;
}

export function keychainReason(error: unknown): string {
  const reason = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return reason.trim() === '' ? 'erreur du trousseau' : reason.trim();
}

export const TIMED_OUT_REASON = `le trousseau ne répond pas (délai de ${KEY_TIME_LIMIT_MS / 1000} s dépassé)`;

/**
 * Asks the keychain for one site's key at a time, only when that site needs it,
 * so a long site list or a silent keychain never holds up the page. A site
 * already asked is not asked again while its call runs: asking again only
 * restarts the time limit.
 */
export function createKeyLoader(vault: KeyVault, target: KeyLoaderTarget, timeLimitMs = KEY_TIME_LIMIT_MS) {
  const running = new Map<string, Promise<void>>();

  function ask(id: string): Promise<void> {
    let call = running.get(id);
    if (!call) {
      call = vault.get(id).then(
        (key) => target.keyArrived(id, key),
        (error: unknown) => target.keyFailed(id, keychainReason(error)),
      );
      call = call.finally(() => running.delete(id));
      running.set(id, call);
    }
    return call;
  }

  /** Settles when the key is back, or the keychain failed, or the time limit passed. */
  function ensure(id: string): Promise<void> {
    const state = target.keyState(id);
    if (state === undefined || state === 'missing') return Promise.resolve();
    if (state === 'unavailable') target.keyAskedAgain(id);
    const call = ask(id);
    let timer: ReturnType<typeof setTimeout> | undefined;
    const limit = new Promise<void>((resolve) => {
      timer = setTimeout(() => {
        if (target.keyState(id) === 'waiting') target.keyFailed(id, TIMED_OUT_REASON);
        resolve();
      }, timeLimitMs);
    });
    return Promise.race([call, limit]).finally(() => clearTimeout(timer));
  }

  return { ensure };
}
