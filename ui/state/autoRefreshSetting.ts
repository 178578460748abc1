// The automatic refresh's interval, kept per installation under a small key
// of its own: the site list's record stays as older builds read it.
import { shortenedByTest } from '../api/limits';

export type AutoRefreshChoice = 'off' | '1' | '5' | '15';

export const AUTO_REFRESH_CHOICES: readonly { value: AutoRefreshChoice; label: string }[] = [
  { value: 'off', label: 'Désactivée' },
  { value: '1', label: '1 min' },
  { value: '5', label: '5 min' },
  { value: '15', label: '15 min' },
];

export const AUTO_REFRESH_KEY = 'crawlwatch-auto-refresh';

/**
 * Local-storage entry through which the end-to-end tests shorten the
 * interval to seconds. Read only when present, and it can only shorten.
 */
export const TEST_AUTO_REFRESH_KEY = 'crawlwatch-test-auto-refresh-ms';

/** A stored value this build did not write (or none) turns the refresh off. */
export function parseAutoRefresh(text: string | null): AutoRefreshChoice {
  return AUTO_REFRESH_CHOICES.find(({ value }) => value === text)?.value ?? 'off';
}

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function readAutoRefresh(): AutoRefreshChoice {
  try {
    return parseAutoRefresh(storage()?.getItem(AUTO_REFRESH_KEY) ?? null);
  } catch {
    return 'off';
  }
}

/** Keeps the choice; false when the storage refused it (the choice then lasts until the page closes). */
export function writeAutoRefresh(choice: AutoRefreshChoice): boolean {
  try {
    const local = storage();
    if (!local) return false;
    local.setItem(AUTO_REFRESH_KEY, choice);
    return true;
  } catch {
    return false;
  }
}

/** Milliseconds between two automatic reloads, or null when they are off. */
export function autoRefreshIntervalMs(choice: AutoRefreshChoice): number | null {
  return choice === 'off' ? null : shortenedByTest(TEST_AUTO_REFRESH_KEY, Number(choice) * 60_000);
}
