// Export file names say what they hold: the site, what was exported and the
// range, e.g. "blog-exemple_top-robots_2026-11-15_2026-12-15.csv".

const MAX_SLUG = 40;

/**
 * The site's name as a file-name part: no accents, lower case, letters and
 * digits joined by "-". A name with nothing left (only symbols, or another
 * script) falls back to the address's host, then to "site".
 */
export function siteSlug(name: string, url = ''): string {
  const slug = (text: string) =>
    text
      .normalize('NFD')
      .replace(/[\u0300-\u036f]/g, '')
      .toLowerCase()
      .replace(/[^a-z0-9]+/g, '-')
      .slice(0, MAX_SLUG)
      .replace(/^-+|-+$/g, '');
  const fromName = slug(name);
  if (fromName) return fromName;
  let host = '';
  try {
    host = new URL(url).hostname;
  } catch {
    host = '';
  }
  return slug(host) || 'site';
}

/** A "yyyy-MM-dd" day as is; anything else (a site's odd answer) as "inconnu". */
function day(text: string): string {
  return /^\d{4}-\d{2}-\d{2}$/.test(text) ? text : 'inconnu';
}

export function exportFileName(
  site: { name: string; url?: string },
  what: string,
  range: { start: string; end: string },
  extension: 'csv' | 'png',
): string {
  return `${siteSlug(site.name, site.url)}_${what}_${day(range.start)}_${day(range.end)}.${extension}`;
}
