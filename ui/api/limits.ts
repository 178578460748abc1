// Bounds on what one request may cost the page: time and answer size.

/** Every request, headers and body together, ends within this time. */
export const REQUEST_TIME_LIMIT_MS = 30_000;

/** An answer larger than this is refused unread (16 MiB). */
export const MAX_BODY_BYTES = 16 * 1024 * 1024;

/**
 * Local-storage entry through which the end-to-end tests shorten the time
 * limit, so a stalled answer can be tested in seconds. It can only shorten:
 * any other value leaves the 30 s.
 */
export const TEST_TIME_LIMIT_KEY = 'crawlwatch-test-request-time-limit-ms';

export function requestTimeLimitMs(): number {
  return shortenedByTest(TEST_TIME_LIMIT_KEY, REQUEST_TIME_LIMIT_MS);
}

/**
 * A duration the end-to-end tests may shorten through a local-storage entry:
 * a whole number of milliseconds below `normalMs` there replaces it; anything
 * else, or storage that cannot be opened, leaves `normalMs`.
 */
export function shortenedByTest(key: string, normalMs: number): number {
  let stored: string | null = null;
  try {
    stored = globalThis.localStorage?.getItem(key) ?? null;
  } catch {
    // Storage that cannot be opened keeps the normal duration.
  }
  const value = stored !== null && /^\d+$/.test(stored) ? Number(stored) : NaN;
  return value > 0 && value < normalMs ? value : normalMs;
}
