import type { BotCount, MonitorStats } from '../../api/records';
import { entryOf, finiteOrUndefined, listOf } from '../recordValues';

const DAY = /^\d{4}-\d{2}-\d{2}$/;

/** Whether a bot was first seen within the range ("yyyy-MM-dd" texts compare as days). */
export function firstSeenIn(bot: { first_seen?: unknown }, range: { start: string; end: string }): boolean {
  const first = bot.first_seen;
  return typeof first === 'string' && DAY.test(first) && DAY.test(range.start) && first >= range.start && (range.end === '' || first <= range.end);
}

/**
 * The bots that went silent: seen in the period before, with no visit in
 * this one, most visited before first.
 */
export function silentBots(current: MonitorStats | null, previous: MonitorStats | null): BotCount[] {
  if (!current || !previous) return [];
  const present = new Set<string>();
  for (const element of listOf(current.by_bot)) {
    const { bot_name, count } = entryOf(element);
    if (typeof bot_name === 'string' && (finiteOrUndefined(count) ?? 0) > 0) present.add(bot_name);
  }
  return listOf(previous.by_bot)
    .map((element) => entryOf(element))
    .filter((bot): bot is BotCount => typeof bot.bot_name === 'string' && (finiteOrUndefined(bot.count) ?? 0) > 0 && !present.has(bot.bot_name))
    .sort((a, b) => b.count - a.count);
}
