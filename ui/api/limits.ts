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
  let stored: string | null = null;
  try {
    stored = globalThis.localStorage?.getItem(TEST_TIME_LIMIT_KEY) ?? null;
  } catch {
    // Storage that cannot be opened keeps the normal limit.
  }
  const value = stored !== null && /^\d+$/.test(stored) ? Number(stored) : NaN;
  return value > 0 && value < REQUEST_TIME_LIMIT_MS ? value : REQUEST_TIME_LIMIT_MS;
}
