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

/** Keychain reads under way at once; the shell runs as many at a time. */
export const KEY_READS_AT_ONCE = 4;
/** Pauses before asking again after the shell said its line was full. */
const RETRY_DELAYS_MS = [250, 1000, 3000];

/** The shell's refusal when too many reads wait: worth asking again a moment later. */
function worthRetrying(reason: string): boolean {
  return reason.includes('réessayez');
}

/**
 * Asks the keychain for a site's key only when a view needs it, so a long
 * site list or a silent keychain never holds up the page. Reads go out a few
 * at a time, in the order asked, and every site asked for is read in the end,
 * however many there are. A site already asked is not asked again while its
 * call runs: asking again only restarts the time limit, which counts from
 * the moment the call is sent.
 */
export function createKeyLoader(vault: KeyVault, target: KeyLoaderTarget, timeLimitMs = KEY_TIME_LIMIT_MS) {
  // Reads sent and not answered yet, and sites waiting for their turn.
  const running = new Map<string, Promise<void>>();
  const queued = new Map<string, Promise<void>>();
  const line: Array<() => void> = [];
  let sent = 0;

  function nextInLine(): void {
    while (sent < KEY_READS_AT_ONCE && line.length > 0) line.shift()?.();
  }

  /** One read of the key; rejects with the keychain's reason. */
  function read(id: string, attempt = 0): Promise<string | null> {
    return vault.get(id).catch(async (error: unknown) => {
      const reason = keychainReason(error);
      if (attempt >= RETRY_DELAYS_MS.length || !worthRetrying(reason)) throw error;
      await new Promise((resolve) => setTimeout(resolve, RETRY_DELAYS_MS[attempt]));
      return read(id, attempt + 1);
    });
  }

  /** A time limit over a call already sent: the site is said unavailable if no answer comes within it. */
  function limited(id: string, call: Promise<void>): Promise<void> {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const limit = new Promise<void>((resolve) => {
      timer = setTimeout(() => {
        if (target.keyState(id) === 'waiting') target.keyFailed(id, TIMED_OUT_REASON);
        resolve();
      }, timeLimitMs);
    });
    return Promise.race([call, limit]).finally(() => clearTimeout(timer));
  }

  /** Settles when the key is back, the keychain failed, or the time limit passed since the call was sent. */
  function ask(id: string): Promise<void> {
    const call = running.get(id);
    // Asked again while its call runs: only the time limit starts again.
    if (call) return limited(id, call);
    const waiting = queued.get(id);
    if (waiting) return waiting;
    const turn = new Promise<void>((settled) => {
      line.push(() => {
        queued.delete(id);
        sent += 1;
        const answered = read(id).then(
          (key) => target.keyArrived(id, key),
          (error: unknown) => target.keyFailed(id, keychainReason(error)),
        );
        running.set(id, answered);
        // A silent keychain keeps the call, not the place in the line.
        void limited(id, answered).then(() => {
          sent -= 1;
          nextInLine();
          settled();
        });
        void answered.finally(() => running.delete(id));
      });
    });
    queued.set(id, turn);
    nextInLine();
    return turn;
  }

  /** Settles when the key is back, or the keychain failed, or the time limit passed. */
  function ensure(id: string): Promise<void> {
    const state = target.keyState(id);
    if (state === undefined || state === 'missing') return Promise.resolve();
    if (state === 'unavailable') target.keyAskedAgain(id);
    return ask(id);
  }

  return { ensure };
}
