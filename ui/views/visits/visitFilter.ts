import type { VisitQuery } from '../../api/visits';

/** What narrows the explorer's list; an empty text filters nothing. */
export interface VisitFilter {
  category: string;
  bot: string;
  url: string;
  search: string;
  /** `verified`, `impostor` or `unverified`. */
  verification: string;
  /** `disallowed`: the visits robots.txt did not allow. */
  robots: string;
}

/** The longest name or address the plugin filters on; a site's longer text is shown but not offered as a filter. */
export const MAX_FILTER_TEXT = 2000;

export function isFilterText(value: unknown): value is string {
  return typeof value === 'string' && value !== '' && value.length <= MAX_FILTER_TEXT;
}

export const NO_FILTER: VisitFilter = { category: '', bot: '', url: '', search: '', verification: '', robots: '' };

export const PAGE_SIZES = [50, 100, 200] as const;
export type PageSize = (typeof PAGE_SIZES)[number];
export const DEFAULT_PAGE_SIZE: PageSize = 50;

/** The category keys the plugin filters on, with the names the explorer's list gives them. */
export const CATEGORY_CHOICES: ReadonlyArray<readonly [key: string, label: string]> = [
  ['seo', 'SEO'],
  ['geo_ai', 'GEO / IA'],
  ['social', 'Réseaux sociaux'],
  ['other', 'Autres'],
];

export function hasFilter(filter: VisitFilter): boolean {
  return Object.values(filter).some((value) => value !== '');
}

/** Texts typed by hand lose surrounding spaces, which no bot name or address has. */
export function cleanFilter(filter: VisitFilter): VisitFilter {
  return { ...filter, bot: filter.bot.trim(), search: filter.search.trim() };
}

export function visitQuery(range: { start: string; end: string }, filter: VisitFilter, page: number, perPage: number): VisitQuery {
  return { start: range.start, end: range.end, page, perPage, ...filter };
}
