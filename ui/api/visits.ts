// The explorer's one record: a page of single visits from `/visits`. Read
// whole or refused, like every other answer; failures name the member at
// fault and never quote what the site sent.

/** One recorded visit. `visited_at` is "yyyy-MM-dd HH:mm:ss" in the site's own time zone. */
export interface Visit {
  visited_at: string;
  bot_name: string;
  category: string;
  category_label: string;
  url: string;
  /** The HTTP status the site answered the bot with; absent when the site does not record it. */
  status?: number;
}

export interface VisitPage {
  items: Visit[];
  total: number;
  page: number;
  per_page: number;
  total_pages: number;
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
}

type JsonObject = Record<string, unknown>;

function invalid(detail: string): Error {
  return new Error(`Réponse invalide du site : ${detail}`);
}

function isObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function wholeAt(o: JsonObject, key: string): number {
  const value = o[key];
  if (!Object.hasOwn(o, key)) throw invalid(`« ${key} » est absent`);
  if (typeof value !== 'number' || !Number.isInteger(value) || value < 0) {
    throw invalid(`« ${key} » doit être un nombre entier positif ou nul`);
  }
  return value;
}

function textAt(o: JsonObject, key: string, path: string): string {
  if (!Object.hasOwn(o, key)) throw invalid(`« ${path}.${key} » est absent`);
  const value = o[key];
  if (typeof value !== 'string') throw invalid(`« ${path}.${key} » doit être un texte`);
  return value;
}

function visitAt(value: unknown, path: string): Visit {
  if (!isObject(value)) throw invalid(`« ${path} » doit être un objet`);
  const status = value.status;
  if (status !== undefined && status !== null && typeof status !== 'number') {
    throw invalid(`« ${path}.status » doit être un nombre`);
  }
  return {
    visited_at: textAt(value, 'visited_at', path),
    bot_name: textAt(value, 'bot_name', path),
    category: textAt(value, 'category', path),
    category_label: textAt(value, 'category_label', path),
    url: textAt(value, 'url', path),
    ...(typeof status === 'number' ? { status } : {}),
  };
}

export function parseVisitPage(answer: unknown): VisitPage {
  if (!isObject(answer)) throw invalid('la réponse n’est pas un objet JSON');
  const items = answer.items ?? [];
  if (!Array.isArray(items)) throw invalid('« items » doit être une liste');
  return {
    items: items.map((item, i) => visitAt(item, `items[${i}]`)),
    total: wholeAt(answer, 'total'),
    page: wholeAt(answer, 'page'),
    per_page: wholeAt(answer, 'per_page'),
    total_pages: wholeAt(answer, 'total_pages'),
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
  ];
}
