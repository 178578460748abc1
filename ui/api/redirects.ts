// Requests that carry the key never follow a site to another origin: the
// engine would re-send the POST body with the key, and fetch keeps a custom
// header across origins. They are sent with redirect "manual" and followed
// here, one hop at a time, only while they stay where the key belongs.
import { keyNotSentAcross, REDIRECT_LOOP, REDIRECT_UNREACHABLE, TOO_MANY_REDIRECTS } from './messages';
import { parseUrl, refusalOf } from './siteAddress';
import { API_PREFIX, discardBody, send, type FetchLike } from './transport';

const MAX_HOPS = 5;
const REDIRECT_STATUSES = new Set([301, 302, 303, 307, 308]);

/**
 * Why a site's redirects were refused, learnt once per site and kept for a
 * while: a site that redirects every request in a loop or elsewhere then
 * costs one request per call, not a probe (which the engine follows twenty
 * times) for each. A site whose redirects are allowed is never listed. A
 * site is its address before the plugin's path: two sites of one origin
 * (example.com/blog and example.com/shop) are learnt apart.
 */
const refusedRedirects = new Map<string, { message: string; until: number }>();
const REMEMBERED_MS = 60_000;

function siteOf(url: URL): string {
  const at = url.href.indexOf(API_PREFIX + '/');
  return at < 0 ? url.origin : url.href.slice(0, at);
}

function rememberedRefusal(url: URL): string | null {
  const known = refusedRedirects.get(siteOf(url));
  if (!known) return null;
  if (known.until > Date.now()) return known.message;
  refusedRedirects.delete(siteOf(url));
  return null;
}

function refuse(url: URL, message: string): never {
  refusedRedirects.set(siteOf(url), { message, until: Date.now() + REMEMBERED_MS });
  throw new Error(message);
}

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
 * address the engine does reveal. The probe goes without the query string
 * (the dates and the filters typed are nobody else's business); the query is
 * put back on where it lands. `unreachable` when the engine could not follow
 * (a loop, whose hops it hides, or a dead address); null when nothing tells.
 */
async function targetOf(
  response: Response,
  from: URL,
  fetchImpl: FetchLike,
  signal: AbortSignal | undefined,
): Promise<URL | 'unreachable' | null> {
  const location = response.headers.get('Location');
  if (location !== null) {
    try {
      return new URL(location, from);
    } catch {
      return null;
    }
  }
  const bare = new URL(from);
  bare.search = '';
  let probe: Response;
  try {
    probe = await send(fetchImpl, bare, { method: 'GET', redirect: 'follow', signal }, '');
  } catch (error) {
    if (signal?.aborted) throw error;
    return 'unreachable';
  }
  discardBody(probe);
  const landed = parseUrl(probe.url);
  if (landed === null || landed.href === bare.href) return null;
  if (landed.search === '') landed.search = from.search;
  return landed;
}

/**
 * Sends a request that carries `secret` (in a header or its body) and yields
 * the first answer that is not a redirect. A redirect is followed only when
 * `mayCarryKey` allows it; otherwise the request fails naming the target's
 * origin, and nothing more is sent there.
 */
export async function sendKeyed(fetchImpl: FetchLike, url: URL, init: RequestInit, secret: string): Promise<Response> {
  let target = url;
  const visited = new Set([url.href]);
  for (let hop = 0; hop <= MAX_HOPS; hop += 1) {
    const response = await send(fetchImpl, target, { ...init, redirect: 'manual' }, secret);
    if (!isRedirect(response)) return response;
    discardBody(response);
    const known = rememberedRefusal(url);
    if (known !== null) throw new Error(known);
    const next = await targetOf(response, target, fetchImpl, init.signal ?? undefined);
    if (next === 'unreachable') refuse(url, REDIRECT_UNREACHABLE);
    if (next === null) refuse(url, keyNotSentAcross(null));
    if (visited.has(next.href)) refuse(url, REDIRECT_LOOP);
    if (!mayCarryKey(target, next)) refuse(url, keyNotSentAcross(next.origin));
    visited.add(next.href);
    target = next;
  }
  throw new Error(TOO_MANY_REDIRECTS);
}

/** Forgets what was learnt of the sites' redirects (the tests start each case afresh). */
export function forgetRedirects(): void {
  refusedRedirects.clear();
}
