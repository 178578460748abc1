import type { RobotsBot, RobotsRecord } from '../../api/robots';

/** What the site's robots.txt says to one bot, as its page shows it. */
export type BotRobots =
  | { state: 'waiting' }
  /** The plugin predates robots.txt (404), or its list does not name the bot: the page says nothing of it. */
  | { state: 'none' }
  | { state: 'ready'; bot: RobotsBot }
  | { state: 'failed'; message: string };

export const ROBOTS_WAITING: BotRobots = { state: 'waiting' };

/** The bot's row of the site's robots.txt record, by its exact name. */
export function botRobotsOf(record: RobotsRecord, name: string): BotRobots {
  const bot = record.bots.find((entry) => entry.bot_name === name);
  return bot ? { state: 'ready', bot } : { state: 'none' };
}

/** A refused or failed read; a site without the route is no failure, only an older plugin. */
export function botRobotsFailure(error: unknown): BotRobots {
  if ((error as { status?: unknown } | null)?.status === 404) return { state: 'none' };
  return { state: 'failed', message: error instanceof Error ? error.message : 'Erreur inconnue' };
}
