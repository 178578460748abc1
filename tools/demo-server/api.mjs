// The plugin's REST routes as plain functions: a request description in, a status
// and a body out. The HTTP plumbing (CORS, delays, recording) lives in server.mjs.

import { formatDay, parseDay } from './dates.mjs';
import { isCategory } from './data.mjs';
import { ACTIONS, FILE_REFUSAL, REMOTE_REFUSAL, UNKNOWN_ACTION, UNKNOWN_TOKEN } from './robots.mjs';
import { VERDICTS } from './trust.mjs';
import { authFailure, markup, missingRoute, reshape, transportFailure } from './failures.mjs';

export const API_PREFIX = '/wp-json/crawlwatch-monitor/v1';
export const PLUGIN_VERSION = '1.4.2';
const DEFAULT_SPAN_DAYS = 30;
const MAX_SPAN_DAYS = 1096; // three years, leap day included
const MAX_PER_PAGE = 200;
const MAX_FILTER_LENGTH = 2000;

class ApiError extends Error {
  constructor(status, code, message) {
    super(message);
    this.status = status;
    this.code = code;
  }
}

const errorBody = (status, code, message) => ({ status, json: { code, message, data: { status } } });
// Marks a handler result that is already a whole answer rather than a body to send with 200.
const WHOLE_ANSWER = Symbol('whole answer');
const invalidParam = (message) => new ApiError(400, 'rest_invalid_param', message);

const ROUTES = {
  'GET /ping': {
    keyed: false,
    run: ({ config }) => ({ site: config.siteName, version: PLUGIN_VERSION, status: 'ok', recording_since: config.data.recordingSince() }),
  },
  'POST /auth': { keyed: false, run: authenticate },
  'GET /stats': {
    keyed: true,
    run: ({ config, query, today, modes }) => {
      const [start, end] = readRange(query, 'start_date', 'end_date', today);
      return config.data.stats(start, end, today, { large: modes.has('large'), bot: readFilter(query, 'bot') });
    },
  },
  'GET /visits': { keyed: true, run: visits },
  'GET /referrals': {
    keyed: true,
    run: ({ config, query, today, modes }) => {
      const [start, end] = readRange(query, 'start_date', 'end_date', today);
      return config.data.referrals(start, end, today, { large: modes.has('large') });
    },
  },
  'GET /robots': { keyed: true, run: robots },
  'POST /robots/rules': { keyed: true, run: changeRobotsRule },
  'GET /compare': { keyed: true, run: compare },
  'GET /database': { keyed: true, run: ({ config, today }) => config.data.database(today) },
  'GET /months': { keyed: true, run: ({ config, today }) => config.data.months(today) },
  'GET /categories': { keyed: true, run: ({ config }) => config.data.categories() },
};

/**
 * Answers one API request. `route` is the path after the API prefix ("/stats"),
 * `query` a URLSearchParams, `modes` the failure modes in force, `today` a day number.
 * Returns { status, json } or { status, type, text }.
 */
export function respond({ method, route, query, headers, body, modes, today, config }) {
  const entry = missingRoute(modes, route) ? undefined : ROUTES[`${method} ${route}`];
  if (!entry) return errorBody(404, 'rest_no_route', 'Aucune route correspondante.');

  const broken = transportFailure(modes);
  if (broken) return broken;

  // Refusal messages carry the hostile markup too: the page shows them in its alert.
  const mark = (answer) => {
    if (modes.has('markup')) answer.json.message = markup(answer.json.message);
    return answer;
  };
  if (entry.keyed && headers['x-crawlwatch-api-key'] !== config.apiKey) {
    return mark(errorBody(401, 'rest_forbidden', 'Clé API invalide ou manquante.'));
  }
  config.data.anchor(today);
  try {
    const answer = entry.run({ config, query, body, modes, today });
    if (answer?.[WHOLE_ANSWER]) return answer;
    return { status: 200, json: reshape(modes, route, answer) };
  } catch (error) {
    if (!(error instanceof ApiError)) throw error;
    return mark(errorBody(error.status, error.code, error.message));
  }
}

function authenticate({ config, body, modes }) {
  const parsed = parseJsonBody(body);
  const replaced = authFailure(modes);
  if (replaced) return { ...replaced, [WHOLE_ANSWER]: true };
  return { authenticated: typeof parsed?.api_key === 'string' && parsed.api_key === config.apiKey };
}

function robots({ config, query, today, modes }) {
  const [start, end] = readRange(query, 'start_date', 'end_date', today);
  return config.data.robots(start, end, today, { rules: config.robotsRules, file: modes.has('robots-file'), large: modes.has('large') });
}

/**
 * Sets or clears the owner's rule for a token and answers the robots.txt
 * record as it now stands. Refused as the plugin refuses: the site does not
 * let the dashboard change rules (403), a robots.txt file can't take a group
 * (409, `refuse` still works), an unknown token or action (400).
 */
function changeRobotsRule({ config, query, body, today, modes }) {
  const [start, end] = readRange(query, 'start_date', 'end_date', today);
  const parsed = parseJsonBody(body);
  if (modes.has('remote-rules-off')) throw new ApiError(403, 'crawlwatch_remote_rules_off', REMOTE_REFUSAL);
  const token = typeof parsed?.token === 'string' ? config.data.canonicalToken(parsed.token) : null;
  if (token === null) throw new ApiError(400, 'crawlwatch_unknown_token', UNKNOWN_TOKEN);
  const action = parsed.action;
  if (!ACTIONS.includes(action)) throw new ApiError(400, 'crawlwatch_unknown_action', UNKNOWN_ACTION);
  const file = modes.has('robots-file');
  if (file && (action === 'block' || action === 'allow')) throw new ApiError(409, 'crawlwatch_robots_file', FILE_REFUSAL);
  if (action === 'clear') config.robotsRules.delete(token);
  else config.robotsRules.set(token, action);
  return config.data.robots(start, end, today, { rules: config.robotsRules, file });
}

function parseJsonBody(body) {
  try {
    return JSON.parse(body || 'null');
  } catch {
    throw new ApiError(400, 'rest_invalid_json', 'Le corps de la requête n’est pas du JSON valide.');
  }
}

function compare({ config, query, today, modes }) {
  // Defaults: the last 30 days against the 30 days before them.
  const second = readRange(query, 'period2_start', 'period2_end', today);
  const first = readRange(query, 'period1_start', 'period1_end', second[0] - 1);
  return config.data.compare(first, second, today, { large: modes.has('large') });
}

function visits({ config, query, today }) {
  const [start, end] = readRange(query, 'start_date', 'end_date', today);
  const page = readWhole(query, 'page', 1, 1, Infinity);
  const perPage = readWhole(query, 'per_page', 100, 1, MAX_PER_PAGE);
  const category = query.get('bot_category') || null;
  if (category !== null && !isCategory(category)) {
    throw invalidParam(`Catégorie de robot inconnue : ${category}.`);
  }
  const bot = readFilter(query, 'bot_name');
  const botContains = readFilter(query, 'bot_contains');
  const url = readFilter(query, 'url');
  const search = readFilter(query, 'search');
  const verification = readChoice(query, 'verification', VERDICTS);
  const robots = readChoice(query, 'robots', ['disallowed']);
  return config.data.visits(start, end, today, { page, perPage, category, bot, botContains, url, search, verification, robots });
}

/** One of a few words; absent or empty means none. */
function readChoice(query, name, choices) {
  const value = query.get(name);
  if (!value) return null;
  if (!choices.includes(value)) {
    const last = choices.at(-1);
    const listed = choices.length > 1 ? `${choices.slice(0, -1).join(', ')} ou ${last}` : last;
    throw invalidParam(`Le paramètre ${name} doit valoir ${listed}.`);
  }
  return value;
}

/** A text filter: absent or empty means none. */
function readFilter(query, name) {
  const text = query.get(name);
  if (!text) return null;
  if (text.length > MAX_FILTER_LENGTH) {
    throw invalidParam(`Le paramètre ${name} dépasse ${MAX_FILTER_LENGTH} caractères.`);
  }
  return text;
}

/**
 * Reads a start/end pair of date texts as day numbers. A missing or empty end is
 * `defaultEnd`; a missing or empty start makes a 30-day range ending at the end.
 */
function readRange(query, startName, endName, defaultEnd) {
  const end = readDate(query, endName) ?? defaultEnd;
  const start = readDate(query, startName) ?? end - (DEFAULT_SPAN_DAYS - 1);
  if (start > end) {
    throw invalidParam(`La date de début (${formatDay(start)}) est postérieure à la date de fin (${formatDay(end)}).`);
  }
  if (end - start + 1 > MAX_SPAN_DAYS) {
    throw invalidParam(`La période demandée est trop longue : ${MAX_SPAN_DAYS} jours au maximum.`);
  }
  return [start, end];
}

function readDate(query, name) {
  const text = query.get(name);
  if (!text) return null;
  const day = parseDay(text);
  if (day === null) throw invalidParam(`Le paramètre ${name} n’est pas une date valide (format AAAA-MM-JJ attendu).`);
  return day;
}

function readWhole(query, name, fallback, min, max) {
  const text = query.get(name);
  if (!text) return fallback;
  const value = /^\d+$/.test(text) ? Number(text) : NaN;
  if (!(value >= min && value <= max)) {
    const bounds = max === Infinity ? `supérieur ou égal à ${min}` : `entre ${min} et ${max}`;
    throw invalidParam(`Le paramètre ${name} doit être un nombre entier ${bounds}.`);
  }
  return value;
}
