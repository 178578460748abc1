// Requests that carry the key never follow a site to another origin: the
// engine would re-send the POST body with the key, and fetch keeps a custom
// header across origins. They are sent with redirect "manual" and followed
// here, one hop at a time, only while they stay where the key belongs.
import { keyNotSentAcross, TOO_MANY_REDIRECTS } from './messages';
import { parseUrl, refusalOf } from './siteAddress';
import { discardBody, send, type FetchLike } from './transport';

const MAX_HOPS = 5;
const REDIRECT_STATUSES = new Set([301, 302, 303, 307, 308]);

/**
 * Whether a request carrying the key for `from` may be sent on to `to`: the
 * same origin (scheme, host, port), or the one upgrade worth following, an
 * http address on the default port moving to https on the same host.
 */
export function mayCarryKey(from: URL, to: URL): boolean {
  if (refusalOf(to) !== null) return false;
  if (from.origin === to.origin) return true;
  return (
    from.protocol === 'http:' && to.protocol === 'https:' && from.hostname === to.hostname && from.port === '' && to.port === ''
  );
}

function isRedirect(response: Response): boolean {
  return response.type === 'opaqueredirect' || REDIRECT_STATUSES.has(response.status);
}

/**
 * Where a redirect leads. A plain HTTP stack shows the Location header; a
 * browser engine hands back an opaque redirect with no headers at all, so the
 * target is learnt from a key-less GET that follows redirects, whose final
 * address the engine does reveal. Null when neither tells.
 */
async function targetOf(response: Response, from: URL, fetchImpl: FetchLike, signal: AbortSignal | undefined): Promise<URL | null> {
  const location = response.headers.get('Location');
  if (location !== null) {
    try {
      return new URL(location, from);
    } catch {
      return null;
    }
  }
  let probe: Response;
  try {
    probe = await send(fetchImpl, from, { method: 'GET', redirect: 'follow', signal }, '');
  } catch (error) {
    if (signal?.aborted) throw error;
    return null;
  }
  discardBody(probe);
  const landed = parseUrl(probe.url);
  return landed === null || landed.href === from.href ? null : landed;
}

/**
 * Sends a request that carries `secret` (in a header or its body) and yields
 * the first answer that is not a redirect. A redirect is followed only when
 * `mayCarryKey` allows it; otherwise the request fails naming the target's
 * origin, and nothing more is sent there.
 */
export async function sendKeyed(fetchImpl: FetchLike, url: URL, init: RequestInit, secret: string): Promise<Response> {
  let target = url;
  for (let hop = 0; hop <= MAX_HOPS; hop += 1) {
    const response = await send(fetchImpl, target, { ...init, redirect: 'manual' }, secret);
    if (!isRedirect(response)) return response;
    discardBody(response);
    const next = await targetOf(response, target, fetchImpl, init.signal ?? undefined);
    if (next === null) throw new Error(keyNotSentAcross(null));
    if (!mayCarryKey(target, next)) throw new Error(keyNotSentAcross(next.origin));
    target = next;
  }
  throw new Error(TOO_MANY_REDIRECTS);
}
