// The pieces every request shares: address joining and checking, the
// platform's fetch, the time limit, bounded body reading, and keeping the key
// out of any message that leaves the client.
import { ABORTED, TIMED_OUT, TOO_LARGE, unreachable } from './messages';
import { ADDRESS_MESSAGES, parseUrl, refusalOf } from './siteAddress';

export const API_PREFIX = '/wp-json/crawlwatch-monitor/v1';
export const API_KEY_HEADER = 'X-Crawlwatch-API-Key';

export type FetchLike = (input: string | URL, init: RequestInit) => Promise<Response>;

/** Calls the global fetch late and unbound from any object (WebKit refuses a fetch called on another `this`). */
export const platformFetch: FetchLike = (input, init) => globalThis.fetch(input, init);

/** Plain text join: a base address ending in "/" gives "//wp-json", which is left as is. */
export function apiAddress(baseUrl: string, path: string): string {
  return baseUrl + API_PREFIX + path;
}

/**
 * Parses the address of a request and refuses, before anything is sent, one
 * that is not absolute (the page would resolve it against its own origin and
 * ask itself), not http(s), or that carries a user name or password.
 */
export function requestUrl(address: string): URL {
  const url = parseUrl(address);
  if (url === null) throw new Error(ADDRESS_MESSAGES.notAnAddress);
  const refusal = refusalOf(url);
  if (refusal !== null) throw new Error(refusal);
  return url;
}

function masked(text: string, secret: string): string {
  return secret === '' ? text : text.split(secret).join('•••');
}

/** Any failure as an Error whose message cannot carry the key (a platform or server text might echo it). */
export function toSafeError(error: unknown, secret: string): Error {
  if (error instanceof Error) {
    const message = masked(error.message, secret);
    return message === error.message ? error : new Error(message);
  }
  return new Error(masked(String(error), secret));
}

export function safeMessage(text: string, secret: string): string {
  return masked(text, secret);
}

/**
 * Runs one exchange, from sending to the last byte read, under its own time
 * limit. The signal aborts the engine's work; the race makes sure the caller
 * hears of the time-out even if some step ignores the signal.
 */
export async function withTimeLimit<T>(
  limitMs: number,
  work: (signal: AbortSignal) => Promise<T>,
  outer?: AbortSignal,
): Promise<T> {
  const controller = new AbortController();
  let timer: ReturnType<typeof setTimeout> | undefined;
  let abandon: (() => void) | undefined;
  const expired = new Promise<never>((_, reject) => {
    timer = setTimeout(() => {
      controller.abort();
      reject(new Error(TIMED_OUT));
    }, limitMs);
    // Abandoned by its caller: the engine's work stops too.
    abandon = () => {
      controller.abort();
      reject(new Error(ABORTED));
    };
    if (outer?.aborted) abandon();
    else outer?.addEventListener('abort', abandon, { once: true });
  });
  const running = work(controller.signal);
  // Whatever the abandoned work ends with later is of no interest.
  running.catch(() => undefined);
  try {
    return await Promise.race([running, expired]);
  } catch (error) {
    if (outer?.aborted) throw new Error(ABORTED);
    throw controller.signal.aborted ? new Error(TIMED_OUT) : error;
  } finally {
    clearTimeout(timer);
    if (abandon) outer?.removeEventListener('abort', abandon);
  }
}

/** One fetch; a failure of the engine becomes a French explanation with the engine's words after it. */
export async function send(fetchImpl: FetchLike, url: URL, init: RequestInit, secret: string): Promise<Response> {
  try {
    return await fetchImpl(url, { ...init, credentials: 'omit' });
  } catch (error) {
    if (init.signal?.aborted) throw error;
    // Also a key the platform refuses as a header value, whose message may quote it.
    const detail = error instanceof Error ? error.message : String(error);
    throw new Error(unreachable(masked(detail, secret)));
  }
}

/**
 * Reads the whole body as text, refusing one larger than `maxBytes`: first by
 * its announced length, then while it streams in, so a huge or endless answer
 * never sits whole in memory.
 */
export async function readText(response: Response, maxBytes: number): Promise<string> {
  const announced = response.headers.get('Content-Length');
  if (announced !== null && /^\s*\d+\s*$/.test(announced) && Number(announced) > maxBytes) {
    discardBody(response);
    throw new Error(TOO_LARGE);
  }
  if (response.body === null) return '';
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.byteLength;
    if (size > maxBytes) {
      reader.cancel().catch(() => undefined);
      throw new Error(TOO_LARGE);
    }
    chunks.push(value);
  }
  const whole = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    whole.set(chunk, at);
    at += chunk.byteLength;
  }
  return new TextDecoder().decode(whole);
}

/** Reads the body as JSON; a body that is not JSON fails with the parser's own description. */
export async function readJson(response: Response, secret: string, maxBytes: number): Promise<unknown> {
  const text = await readText(response, maxBytes);
  try {
    return JSON.parse(text);
  } catch (error) {
    throw toSafeError(error, secret);
  }
}

/** Lets go of a body we will not read, so the connection is freed. */
export function discardBody(response: Response): void {
  response.body?.cancel().catch(() => undefined);
}
