import type { VisitQuery } from '../../api/visits';
import { truncateForDisplay } from '../../format';
import { readableAddress } from '../readableAddress';

/** What narrows the explorer's list; an empty text filters nothing. */
export interface VisitFilter {
  category: string;
  /** A bot's exact name, as a link from another view gives it. */
  bot: string;
  /** A part of a bot's name, any case, as typed. */
  botContains: string;
  url: string;
  search: string;
}

/** The longest name or address the plugin filters on; a site's longer text is shown but not offered as a filter. */
export const MAX_FILTER_TEXT = 2000;

export function isFilterText(value: unknown): value is string {
  return typeof value === 'string' && value !== '' && value.length <= MAX_FILTER_TEXT;
}

export const NO_FILTER: VisitFilter = { category: '', bot: '', botContains: '', url: '', search: '' };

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
  return { ...filter, botContains: filter.botContains.trim(), search: filter.search.trim() };
}

const quoted = (text: string): string => `«\u202F${truncateForDisplay(text, 60)}\u202F»`;

/** What the list says when no visit passes the filter: the filters in words, so an empty list explains itself. */
export function noVisitsText(filter: VisitFilter): string {
  const category = CATEGORY_CHOICES.find(([key]) => key === filter.category)?.[1];
  const parts = [
    filter.bot && `de ${quoted(filter.bot)}`,
    filter.botContains && `d’un robot dont le nom contient ${quoted(filter.botContains)}`,
    category && `de la catégorie ${category}`,
    filter.url && `sur la page ${quoted(readableAddress(filter.url))}`,
    filter.search && `sur une adresse contenant ${quoted(filter.search)}`,
  ].filter(Boolean);
  return parts.length === 0 ? 'Aucune visite sur cette période.' : `Aucune visite ${parts.join(', ')} sur cette période.`;
}

/**
 * Whether the site answered a search by part of a bot's name with visits of
 * other bots: a plugin from before that search ignores it and lists them all.
 */
export function ignoresBotContains(filter: VisitFilter, visits: readonly { bot_name?: unknown }[]): boolean {
  const part = filter.botContains.toLocaleLowerCase('fr');
  return part !== '' && visits.some(({ bot_name }) => typeof bot_name === 'string' && !bot_name.toLocaleLowerCase('fr').includes(part));
}

export function visitQuery(range: { start: string; end: string }, filter: VisitFilter, page: number, perPage: number): VisitQuery {
  return { start: range.start, end: range.end, page, perPage, ...filter };
}
