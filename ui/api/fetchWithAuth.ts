import type { Site } from '../state/site';
import { MAX_BODY_BYTES, requestTimeLimitMs } from './limits';
import { apiErrorMessage } from './parseRecords';
import { sendKeyed } from './redirects';
import {
  API_KEY_HEADER,
  apiAddress,
  platformFetch,
  readJson,
  readText,
  requestUrl,
  safeMessage,
  withTimeLimit,
  type FetchLike,
} from './transport';

/** A site's refusal of a request: its message, with the HTTP status it came with. */
export class SiteRefusal extends Error {
  readonly status: number;

  constructor(message: string, status: number) {
    super(message);
    this.name = 'SiteRefusal';
    this.status = status;
  }
}

/** What an authenticated request needs from a site. */
export type SiteAccess = Pick<Site, 'url' | 'apiKey'>;

/** Query parameters in the order they are sent; empty values are left out. */
export type QueryParams = ReadonlyArray<readonly [name: string, value: string]>;

/** How long one request may take and how large its answer may be; the tests shorten both. */
export interface RequestLimits {
  timeLimitMs: () => number;
  maxBodyBytes: number;
}

export const DEFAULT_LIMITS: RequestLimits = { timeLimitMs: requestTimeLimitMs, maxBodyBytes: MAX_BODY_BYTES };

async function refusalMessage(response: Response, apiKey: string, limits: RequestLimits, signal: AbortSignal): Promise<string> {
  let body: unknown;
  try {
    body = JSON.parse(await readText(response, limits.maxBodyBytes));
  } catch (error) {
    if (signal.aborted) throw error;
    return 'Erreur inconnue';
  }
  const message = apiErrorMessage(body);
  return message === null ? `HTTP ${response.status}` : safeMessage(message, apiKey);
}

/**
 * GETs one API path with the site's key in its header and yields the parsed
 * JSON answer; with a `body`, POSTs it as JSON instead. The key never goes
 * into the address, no cookies are sent, and the request never follows the
 * site to another origin.
 */
export async function fetchWithAuth(
  site: SiteAccess,
  path: string,
  params: QueryParams = [],
  fetchImpl: FetchLike = platformFetch,
  limits: RequestLimits = DEFAULT_LIMITS,
  abandon?: AbortSignal,
  body?: string,
): Promise<unknown> {
  const url = requestUrl(apiAddress(site.url, path));
  for (const [name, value] of params) {
    if (value !== '') url.searchParams.append(name, value);
  }
  return withTimeLimit(limits.timeLimitMs(), async (signal) => {
    const response = await sendKeyed(
      fetchImpl,
      url,
      body === undefined
        ? { method: 'GET', headers: { [API_KEY_HEADER]: site.apiKey }, signal }
        : { method: 'POST', headers: { [API_KEY_HEADER]: site.apiKey, 'Content-Type': 'application/json' }, body, signal },
      site.apiKey,
    );
    if (!response.ok) throw new SiteRefusal(await refusalMessage(response, site.apiKey, limits, signal), response.status);
    return readJson(response, site.apiKey, limits.maxBodyBytes);
  }, abandon);
}
