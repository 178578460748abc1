import type { Site } from '../state/site';
import { apiErrorMessage } from './parseRecords';
import { API_KEY_HEADER, apiAddress, platformFetch, readJson, safeMessage, toSafeError, type FetchLike } from './transport';

/** What an authenticated request needs from a site. */
export type SiteAccess = Pick<Site, 'url' | 'apiKey'>;

/** Query parameters in the order they are sent; empty values are left out. */
export type QueryParams = ReadonlyArray<readonly [name: string, value: string]>;

async function refusalMessage(response: Response, apiKey: string): Promise<string> {
  let body: unknown;
  try {
    body = JSON.parse(await response.text());
  } catch {
    return 'Erreur inconnue';
  }
  const message = apiErrorMessage(body);
  return message === null ? `HTTP ${response.status}` : safeMessage(message, apiKey);
}

/**
 * GETs one API path with the site's key in its header and yields the parsed
 * JSON answer. The key never goes into the address, and no cookies are sent.
 */
export async function fetchWithAuth(
  site: SiteAccess,
  path: string,
  params: QueryParams = [],
  fetchImpl: FetchLike = platformFetch,
): Promise<unknown> {
  const url = new URL(apiAddress(site.url, path));
  for (const [name, value] of params) {
    if (value !== '') url.searchParams.append(name, value);
  }
  let response: Response;
  try {
    response = await fetchImpl(url, {
      method: 'GET',
      headers: { [API_KEY_HEADER]: site.apiKey },
      credentials: 'omit',
    });
  } catch (error) {
    // Also catches a key the platform refuses as a header value, whose message may quote it.
    throw toSafeError(error, site.apiKey);
  }
  if (!response.ok) throw new Error(await refusalMessage(response, site.apiKey));
  return readJson(response, site.apiKey);
}
