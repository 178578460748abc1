/** What the page knows of a site since it started: never persisted. */
export interface SiteHealth {
  /** Whether the latest load of its figures succeeded. */
  reachable: boolean;
  /** When its figures last arrived (milliseconds since the epoch); null if never since the start. */
  lastLoadedAt: number | null;
}

/** The health after a load of the site ended, keeping the time of the last success across failures. */
export function afterLoad(previous: SiteHealth | undefined, succeeded: boolean, now: number): SiteHealth {
  return { reachable: succeeded, lastLoadedAt: succeeded ? now : (previous?.lastLoadedAt ?? null) };
}
