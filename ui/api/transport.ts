// The pieces every request shares: address joining, the platform's fetch, JSON
// reading and keeping the key out of any message that leaves the client.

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
 * Refuses an address that is not absolute before anything is sent: the page
 * would otherwise resolve it against its own origin and ask itself.
 */
export function assertAbsolute(address: string): void {
  new URL(address);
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

/** Reads the body as JSON; a body that is not JSON fails with the parser's own description. */
export async function readJson(response: Response, secret: string): Promise<unknown> {
  try {
    return JSON.parse(await response.text());
  } catch (error) {
    throw toSafeError(error, secret);
  }
}

/** Lets go of a body we will not read, so the connection is freed. */
export function discardBody(response: Response): void {
  response.body?.cancel().catch(() => undefined);
}
