// Turns a parsed JSON answer into a record, whole or not at all. Failures name
// the offending member by its path; they never quote the server's values, so
// nothing from the answer (nor the key) ends up in the message.
import type {
  BotComparison,
  BotCount,
  CategoryComparison,
  CategoryCount,
  DatabaseInfo,
  DayCategoryCount,
  DaySourceCount,
  ErrorPage,
  HourCategoryCount,
  MonitorStats,
  OperatorReturn,
  PeriodComparison,
  PeriodSummary,
  PingResult,
  ReferralReport,
  SeenDays,
  SourceCount,
  StatusClassCount,
  UrlCount,
} from './records';
import { purposeOf } from './trust';

type JsonObject = Record<string, unknown>;
/**
 * Where a member sits, written out only when a message needs it: an answer
 * may hold a hundred thousand elements, and building every path up front
 * costs more than reading them.
 */
type Path = () => string;
type Reader<T> = (value: unknown, path: Path) => T;

const ROOT: Path = () => '';

function invalid(detail: string): Error {
  return new Error(`Réponse invalide du site\u202F: ${detail}`);
}

function isObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function pathOf(parent: Path, key: string): Path {
  return () => {
    const above = parent();
    return above === '' ? key : `${above}.${key}`;
  };
}

function typed<T>(check: (value: unknown) => value is T, expected: string): Reader<T> {
  return (value, path) => {
    if (!check(value)) throw invalid(`« ${path()} » doit être ${expected}`);
    return value;
  };
}

/**
 * The longest text kept of any member: more than any real name or address
 * (tooltips show up to 2,048 characters), and a megabyte-long one costs no
 * more than that to hold, hand over, draw or export.
 */
export const MAX_TEXT = 2049;

const checkedText = typed((v): v is string => typeof v === 'string', 'un texte');
const text: Reader<string> = (value, path) => {
  const read = checkedText(value, path);
  return read.length > MAX_TEXT ? read.slice(0, MAX_TEXT) : read;
};
const number = typed((v): v is number => typeof v === 'number', 'un nombre');
/**
 * A count, as a whole number from 0 to `max`: a site may send 1e308, -5 or
 * 2.5, and the page must neither draw it nor add it up into nonsense.
 */
export function boundedCount(value: number, max: number = Number.MAX_SAFE_INTEGER): number {
  if (!Number.isFinite(value) || value <= 0) return 0;
  return Math.min(Math.floor(value), Math.max(0, Math.floor(max)));
}

const numberOrText = typed(
  (v): v is number | string => typeof v === 'number' || typeof v === 'string',
  'un nombre ou un texte',
);

function objectAt(value: unknown, path: Path): JsonObject {
  if (!isObject(value)) throw invalid(`« ${path()} » doit être un objet`);
  return value;
}

function answerObject(value: unknown): JsonObject {
  if (!isObject(value)) throw invalid('la réponse n’est pas un objet JSON');
  return value;
}

function present(o: JsonObject, key: string): boolean {
  return Object.hasOwn(o, key) && o[key] !== undefined && o[key] !== null;
}

function required<T>(o: JsonObject, key: string, parent: Path, read: Reader<T>): T {
  const path = pathOf(parent, key);
  if (!Object.hasOwn(o, key)) throw invalid(`« ${path()} » est absent`);
  return read(o[key], path);
}

/** An optional member sent as null reads as absent, like an absent list. */
function optional<T>(o: JsonObject, key: string, parent: Path, read: Reader<T>): T | undefined {
  return present(o, key) ? read(o[key], pathOf(parent, key)) : undefined;
}

/**
 * Most entries of a ranking kept (top pages, top errors): the plugin ranks
 * ten, and the views show ten. A site sending thousands of long addresses
 * would otherwise have them all built into objects on the page's thread at
 * every refresh, where only the first ten are ever drawn.
 */
export const MAX_RANKED = 100;

/** `{ [name]: n }` when the site sent n entries under `key`, more than MAX_RANKED; else nothing. */
function rankedSent(o: JsonObject, key: string, name: string): Record<string, number> {
  const value = o[key];
  return Array.isArray(value) && value.length > MAX_RANKED ? { [name]: value.length } : {};
}

function list<T>(o: JsonObject, key: string, parent: Path, read: Reader<T>, max = Infinity): T[] {
  if (!present(o, key)) return [];
  const path = pathOf(parent, key);
  const value = o[key];
  if (!Array.isArray(value)) throw invalid(`« ${path()} » doit être une liste`);
  return value.slice(0, max).map((element, i) => read(element, () => `${path()}[${i}]`));
}

/** The category and count of an element of a series by day or by hour. */
function categoryAndCount(o: JsonObject, path: Path) {
  return { category: required(o, 'category', path, text), count: required(o, 'count', path, number) };
}

const dayCategoryCount: Reader<DayCategoryCount> = (value, path) => {
  const o = objectAt(value, path);
  return { date: required(o, 'date', path, text), ...categoryAndCount(o, path) };
};

const hourCategoryCount: Reader<HourCategoryCount> = (value, path) => {
  const o = objectAt(value, path);
  return { hour: required(o, 'hour', path, text), ...categoryAndCount(o, path) };
};

const categoryCount: Reader<CategoryCount> = (value, path) => {
  const o = objectAt(value, path);
  return {
    category: required(o, 'category', path, text),
    label: required(o, 'label', path, text),
    count: required(o, 'count', path, number),
  };
};

const day = typed((v): v is string => typeof v === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(v), 'une date AAAA-MM-JJ');

/** Absent stays absent (a site that does not say); null is a bot never seen. */
function seenDays(o: JsonObject, path: Path): SeenDays {
  const days: SeenDays = {};
  for (const key of ['first_seen', 'last_seen'] as const) {
    if (Object.hasOwn(o, key) && o[key] !== undefined) days[key] = o[key] === null ? null : day(o[key], pathOf(path, key));
  }
  return days;
}

const botCount: Reader<BotCount> = (value, path) => {
  const o = objectAt(value, path);
  const count = required(o, 'count', path, number);
  // The trust members came later: a plugin without them counts nothing verified.
  const checked = (key: string) => boundedCount(optional(o, key, path, number) ?? 0, count);
  return {
    bot_name: required(o, 'bot_name', path, text),
    category: required(o, 'category', path, text),
    category_label: required(o, 'category_label', path, text),
    count,
    operator: optional(o, 'operator', path, text) ?? '',
    purpose: purposeOf(o.purpose),
    verified_count: checked('verified_count'),
    impostor_count: checked('impostor_count'),
    ...seenDays(o, path),
  };
};

const statusClassCount: Reader<StatusClassCount> = (value, path) => {
  const o = objectAt(value, path);
  return { status_class: required(o, 'status_class', path, text), count: required(o, 'count', path, number) };
};

const errorPage: Reader<ErrorPage> = (value, path) => {
  const o = objectAt(value, path);
  return {
    url: required(o, 'url', path, text),
    status: required(o, 'status', path, number),
    count: required(o, 'count', path, number),
  };
};

const urlCount: Reader<UrlCount> = (value, path) => {
  const o = objectAt(value, path);
  return { url: required(o, 'url', path, text), count: required(o, 'count', path, number) };
};

const sourceCount: Reader<SourceCount> = (value, path) => {
  const o = objectAt(value, path);
  return {
    source: required(o, 'source', path, text),
    operator: required(o, 'operator', path, text),
    count: required(o, 'count', path, number),
  };
};

const daySourceCount: Reader<DaySourceCount> = (value, path) => {
  const o = objectAt(value, path);
  return {
    date: required(o, 'date', path, text),
    source: required(o, 'source', path, text),
    count: required(o, 'count', path, number),
  };
};

const operatorReturn: Reader<OperatorReturn> = (value, path) => {
  const o = objectAt(value, path);
  return {
    operator: required(o, 'operator', path, text),
    crawls: required(o, 'crawls', path, number),
    referrals: required(o, 'referrals', path, number),
    pages_per_referral: optional(o, 'pages_per_referral', path, number) ?? null,
  };
};

const periodSummary: Reader<PeriodSummary> = (value, path) => {
  const o = objectAt(value, path);
  return {
    start: required(o, 'start', path, text),
    end: required(o, 'end', path, text),
    total: required(o, 'total', path, number),
  };
};

function changes(o: JsonObject, path: Path) {
  return {
    period1: required(o, 'period1', path, number),
    period2: required(o, 'period2', path, number),
    diff: required(o, 'diff', path, number),
    diff_percent: optional(o, 'diff_percent', path, number) ?? null,
  };
}

const categoryComparison: Reader<CategoryComparison> = (value, path) => {
  const o = objectAt(value, path);
  return { label: required(o, 'label', path, text), ...changes(o, path) };
};

const botComparison: Reader<BotComparison> = (value, path) => {
  const o = objectAt(value, path);
  return { bot_name: required(o, 'bot_name', path, text), ...changes(o, path) };
};

export function parseMonitorStats(answer: unknown): MonitorStats {
  const o = answerObject(answer);
  const totalVisits = optional(o, 'total_visits', ROOT, number);
  const impostors = optional(o, 'impostor_visits', ROOT, number);
  return {
    ...(totalVisits === undefined ? {} : { total_visits: totalVisits }),
    ...(impostors === undefined ? {} : { impostor_visits: boundedCount(impostors, totalVisits) }),
    by_day: list(o, 'by_day', ROOT, dayCategoryCount),
    // Absent and present-but-empty differ here: an older plugin sends no hours at all.
    ...(present(o, 'by_hour') ? { by_hour: list(o, 'by_hour', ROOT, hourCategoryCount) } : {}),
    by_category: list(o, 'by_category', ROOT, categoryCount),
    by_bot: list(o, 'by_bot', ROOT, botCount),
    top_urls: list(o, 'top_urls', ROOT, urlCount, MAX_RANKED),
    ...rankedSent(o, 'top_urls', 'top_urls_sent'),
    by_status: list(o, 'by_status', ROOT, statusClassCount),
    top_errors: list(o, 'top_errors', ROOT, errorPage, MAX_RANKED),
    ...seenDays(o, ROOT),
  };
}

export function parseReferralReport(answer: unknown): ReferralReport {
  const o = answerObject(answer);
  const total = optional(o, 'total', ROOT, number);
  return {
    ...(total === undefined ? {} : { total }),
    by_source: list(o, 'by_source', ROOT, sourceCount),
    by_day: list(o, 'by_day', ROOT, daySourceCount),
    top_pages: list(o, 'top_pages', ROOT, urlCount, MAX_RANKED),
    ...rankedSent(o, 'top_pages', 'top_pages_sent'),
    by_operator: list(o, 'by_operator', ROOT, operatorReturn),
  };
}

export function parsePeriodComparison(answer: unknown): PeriodComparison {
  const o = answerObject(answer);
  return {
    period1: required(o, 'period1', ROOT, periodSummary),
    period2: required(o, 'period2', ROOT, periodSummary),
    diff: required(o, 'diff', ROOT, number),
    diff_percent: optional(o, 'diff_percent', ROOT, number) ?? null,
    by_category: list(o, 'by_category', ROOT, categoryComparison),
    by_bot: list(o, 'by_bot', ROOT, botComparison),
  };
}

export function parseDatabaseInfo(answer: unknown): DatabaseInfo {
  const o = answerObject(answer);
  const sizeMb = optional(o, 'size_mb', ROOT, numberOrText);
  // Only a help to read the changes: a value the page cannot read is left out rather than refusing the answer.
  const since = o.recording_since;
  return {
    ...(sizeMb === undefined ? {} : { size_mb: sizeMb }),
    total_rows: required(o, 'total_rows', ROOT, number),
    ...(typeof since === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(since) ? { recording_since: since } : {}),
  };
}

export function parsePingResult(answer: unknown): PingResult {
  return { site: required(answerObject(answer), 'site', ROOT, text) };
}

/** Only the JSON value true counts as accepted; any other answer is a refusal. */
export function isAuthenticated(answer: unknown): boolean {
  return isObject(answer) && answer.authenticated === true;
}

/** The server's explanation of a refusal, when it gave a non-empty one. */
export function apiErrorMessage(answer: unknown): string | null {
  return isObject(answer) && typeof answer.message === 'string' && answer.message !== '' ? answer.message : null;
}
