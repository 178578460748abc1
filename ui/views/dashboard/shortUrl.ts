const MAX_UNITS = 50;

/** A URL cut after 50 UTF-16 code units, with "..." to show it goes on. */
export function shortUrl(url: string): string {
  return url.length <= MAX_UNITS ? url : url.slice(0, MAX_UNITS) + '...';
}
