// The explorer's one record: a page of single visits from `/visits`. Read
// whole or refused, like every other answer; failures name the member at
// fault and never quote what the site sent.
import { MAX_TEXT } from './parseRecords';
import { verdictOf, type Verdict } from './trust';

/** One recorded visit. `visited_at` is "yyyy-MM-dd HH:mm:ss" in the site's own time zone. */
export interface Visit {
  visited_at: string;
  /** The same moment as "yyyy-MM-ddTHH:mm:ssZ"; absent from plugins before 1.1. */
  visited_at_utc?: string;
  bot_name: string;
  category: string;
  category_label: string;
  url: string;
  /** The HTTP status the site answered the bot with; absent when the site does not record it. */
  status?: number;
  /** The crawler's own User-Agent; '' for visits recorded before sites kept it. Always set by the reader. */
  user_agent?: string;
  /** Always set by the reader: `unverified` when the site sent none or a word the page does not know. */
  verification?: Verdict;
}

export interface VisitPage {
  items: Visit[];
  total: number;
  page: number;
  per_page: number;
  total_pages: number;
  /** Items the answer held beyond the page asked for, left unread. */
  ignored: number;
}

/** The highest page number used, whatever a site claims: a million pages of 200 is far beyond any real list. */
export const MAX_PAGE = 1_000_000;

/** The longest text kept of a visit's member, as of every other record's. */
export const MAX_VISIT_TEXT = MAX_TEXT;

/** A visit's status as an HTTP status, or null when it is none (not an integer from 100 to 599). */
export function httpStatus(value: unknown): number | null {
  return typeof value === 'number' && Number.isInteger(value) && value >= 100 && value <= 599 ? value : null;
}

/** What the explorer asks for: empty texts mean "no filter". */
export interface VisitQuery {
  start: string;
  end: string;
  page: number;
  perPage: number;
  category: string;
  /** A bot's exact name. */
  bot: string;
  /** A part of a bot's name, any case. */
  botContains: string;
  /** A page's exact address. */
  url: string;
  /** A part of the address, any case. */
  search: string;
  /** `verified`, `impostor` or `unverified`; absent or empty filters nothing. */
  verification?: string;
  /** `disallowed`: only the visits robots.txt did not allow. */
  robots?: string;
}

type JsonObject = Record<string, unknown>;

function invalid(detail: string): Error {
  return new Error(`Réponse invalide du site\u202F: ${detail}`);
}

function isObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** A whole number, at most `max`: a site may claim any count, the page never uses more. */
function wholeAt(o: JsonObject, key: string, max: number = Number.MAX_SAFE_INTEGER): number {
  const value = o[key];
  if (!Object.hasOwn(o, key)) throw invalid(`« ${key} » est absent`);
  if (typeof value !== 'number' || !Number.isInteger(value) || value < 0) {
    throw invalid(`« ${key} » doit être un nombre entier positif ou nul`);
  }
  return Math.min(value, max);
}

function textAt(o: JsonObject, key: string, path: string): string {
  if (!Object.hasOwn(o, key)) throw invalid(`« ${path}.${key} » est absent`);
  const value = o[key];
  if (typeof value !== 'string') throw invalid(`« ${path}.${key} » doit être un texte`);
  return value.length > MAX_VISIT_TEXT ? value.slice(0, MAX_VISIT_TEXT) : value;
}

function visitAt(value: unknown, path: string): Visit {
  if (!isObject(value)) throw invalid(`« ${path} » doit être un objet`);
  const status = value.status;
  if (status !== undefined && status !== null && typeof status !== 'number') {
    throw invalid(`« ${path}.status » doit être un nombre`);
  }
  const utc = value.visited_at_utc;
  if (utc !== undefined && utc !== null && typeof utc !== 'string') {
    throw invalid(`« ${path}.visited_at_utc » doit être un texte`);
  }
  const agent = value.user_agent;
  if (agent !== undefined && agent !== null && typeof agent !== 'string') {
    throw invalid(`« ${path}.user_agent » doit être un texte`);
  }
  return {
    visited_at: textAt(value, 'visited_at', path),
    ...(typeof utc === 'string' ? { visited_at_utc: utc } : {}),
    bot_name: textAt(value, 'bot_name', path),
    category: textAt(value, 'category', path),
    category_label: textAt(value, 'category_label', path),
    url: textAt(value, 'url', path),
    ...(typeof status === 'number' ? { status } : {}),
    user_agent: typeof agent === 'string' ? agent.slice(0, MAX_VISIT_TEXT) : '',
    verification: verdictOf(value.verification),
  };
}

/**
 * Reads a page of visits, keeping at most `maxItems` of them (the page size
 * asked for): a site that sends twenty thousand for a page of fifty has the
 * rest ignored unread, and the count of them told.
 */
export function parseVisitPage(answer: unknown, maxItems: number = Infinity): VisitPage {
  if (!isObject(answer)) throw invalid('la réponse n’est pas un objet JSON');
  if (!Object.hasOwn(answer, 'items')) throw invalid('« items » est absent');
  const items = answer.items;
  if (!Array.isArray(items)) throw invalid('« items » doit être une liste');
  const kept = items.length > maxItems ? items.slice(0, maxItems) : items;
  return {
    items: kept.map((item, i) => visitAt(item, `items[${i}]`)),
    total: wholeAt(answer, 'total'),
    page: wholeAt(answer, 'page', MAX_PAGE),
    per_page: wholeAt(answer, 'per_page'),
    total_pages: wholeAt(answer, 'total_pages', MAX_PAGE),
    ignored: items.length - kept.length,
  };
}

/** The query members in the order they are sent; empty ones are left out on the way. */
export function visitParams(query: VisitQuery): Array<[string, string]> {
  return [
    ['start_date', query.start],
    ['end_date', query.end],
    ['page', String(query.page)],
    ['per_page', String(query.perPage)],
    ['bot_category', query.category],
    ['bot_name', query.bot],
    ['bot_contains', query.botContains],
    ['url', query.url],
    ['search', query.search],
    ['verification', query.verification ?? ''],
    ['robots', query.robots ?? ''],
  ];
}
