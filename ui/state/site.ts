/** One monitored WordPress site. Member order is the order used in the persisted record. */
export interface Site {
  id: string;
  name: string;
  url: string;
  /** Secret: kept in the system keychain, never in the persisted record. */
  apiKey: string;
  type: string;
  enabled: boolean;
}

export const SITE_TYPE = 'crawlwatch-monitor';

/** Drops a single trailing "/" so the REST prefix can be appended as text; "x//" keeps one. */
export function withoutTrailingSlash(url: string): string {
  return url.endsWith('/') ? url.slice(0, -1) : url;
}

export function createSite(name: string, url: string, apiKey: string): Site {
  return {
    id: crypto.randomUUID(),
    name,
    url: withoutTrailingSlash(url),
    apiKey,
    type: SITE_TYPE,
    enabled: true,
  };
}
