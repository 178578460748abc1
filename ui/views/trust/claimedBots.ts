import type { MonitorStats } from '../../api/records';
import { listOf } from '../recordValues';

/** The bots impostors claimed to be over the range, most impostors first, and how many visits they made. */
export function claimedBots(stats: MonitorStats): { total: number; names: string[] } {
  const claimed = listOf(stats.by_bot)
    .filter((bot) => typeof bot?.impostor_count === 'number' && bot.impostor_count > 0 && typeof bot.bot_name === 'string')
    .sort((a, b) => (b.impostor_count ?? 0) - (a.impostor_count ?? 0));
  const summed = claimed.reduce((sum, bot) => sum + (bot.impostor_count ?? 0), 0);
  return { total: stats.impostor_visits ?? summed, names: claimed.map((bot) => bot.bot_name) };
}
