// The robots.txt record of a site (`/robots`, and the answer of a rule
// changed through `/robots/rules`). Read whole or refused like every other
// answer; words the page does not know fall back to what claims nothing.
import { boundedCount, MAX_TEXT } from './parseRecords';
import { purposeOf, type Purpose } from './trust';

export type RootStatus = 'allowed' | 'blocked' | 'partial';
export type RobotsRule = 'block' | 'allow' | 'refuse';
export type RobotsAction = RobotsRule | 'clear';

export interface RobotsBot {
  bot_name: string;
  /** Its robots.txt product token; '' for a bot that has none and obeys the "*" group. */
  token: string;
  operator: string;
  category: string;
  purpose: Purpose;
  /** What the rules say of the site as a whole; null when the site sent a word the page does not know. */
  root: RootStatus | null;
  visits: number;
  /** Visits to paths the rules did not allow that bot; at most `visits`. */
  disallowed_visits: number;
  /** The day of its last visit in the range, "yyyy-MM-dd"; null when it did not come. */
  last_seen: string | null;
  /** The owner's own rule for its token, if any. */
  rule: RobotsRule | null;
}

export interface RobotsRecord {
  source: 'file' | 'virtual';
  /** Whether the plugin can add its groups to the robots.txt served (not to a file). */
  editable: boolean;
  content: string;
  bots: RobotsBot[];
}

/** The plugin reads 500 KiB of a robots.txt; a site sending more has the rest left out. */
export const MAX_ROBOTS_CONTENT = 512 * 1024;

type JsonObject = Record<string, unknown>;

function invalid(detail: string): Error {
  return new Error(`Réponse invalide du site\u202F: ${detail}`);
}

function isObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function textAt(o: JsonObject, key: string, path: string, { max = MAX_TEXT, fallback }: { max?: number; fallback?: string } = {}): string {
  const value = o[key];
  if (value === undefined || value === null) {
    if (fallback !== undefined) return fallback;
    throw invalid(`« ${path}${key} » est absent`);
  }
  if (typeof value !== 'string') throw invalid(`« ${path}${key} » doit être un texte`);
  return value.length > max ? value.slice(0, max) : value;
}

function countAt(o: JsonObject, key: string, path: string, max?: number): number {
  const value = o[key] ?? 0;
  if (typeof value !== 'number') throw invalid(`« ${path}${key} » doit être un nombre`);
  return boundedCount(value, max);
}

function wordOf<T extends string>(value: unknown, words: readonly T[]): T | null {
  return typeof value === 'string' && (words as readonly string[]).includes(value) ? (value as T) : null;
}

const ROOTS: readonly RootStatus[] = ['allowed', 'blocked', 'partial'];
const RULES: readonly RobotsRule[] = ['block', 'allow', 'refuse'];
const DAY = /^\d{4}-\d{2}-\d{2}$/;

function botAt(value: unknown, path: string): RobotsBot {
  if (!isObject(value)) throw invalid(`« ${path} » doit être un objet`);
  const at = `${path}.`;
  const visits = countAt(value, 'visits', at);
  const lastSeen = value.last_seen;
  return {
    bot_name: textAt(value, 'bot_name', at),
    token: textAt(value, 'token', at, { fallback: '' }),
    operator: textAt(value, 'operator', at, { fallback: '' }),
    category: textAt(value, 'category', at, { fallback: 'other' }),
    purpose: purposeOf(value.purpose),
    root: wordOf(value.root, ROOTS),
    visits,
    disallowed_visits: countAt(value, 'disallowed_visits', at, visits),
    last_seen: typeof lastSeen === 'string' && DAY.test(lastSeen) ? lastSeen : null,
    rule: wordOf(value.rule, RULES),
  };
}

export function parseRobotsRecord(answer: unknown): RobotsRecord {
  if (!isObject(answer)) throw invalid('la réponse n’est pas un objet JSON');
  const bots = answer.bots ?? [];
  if (!Array.isArray(bots)) throw invalid('« bots » doit être une liste');
  return {
    source: answer.source === 'file' ? 'file' : 'virtual',
    // Only a plain true lets the page offer changes to the text.
    editable: answer.editable === true,
    content: textAt(answer, 'content', '', { max: MAX_ROBOTS_CONTENT, fallback: '' }),
    bots: bots.map((bot, i) => botAt(bot, `bots[${i}]`)),
  };
}
