import { expect, test } from 'vitest';
import type { BotCount, MonitorStats } from '../../api/records';
import { firstSeenIn, silentBots } from './seenDays';

const range = { start: '2025-06-01', end: '2025-06-14' };

test.each<[string, unknown, boolean]>([
  ['on the first day', '2025-06-01', true],
  ['on the last day', '2025-06-14', true],
  ['the day before', '2025-05-31', false],
  ['after the range (a site whose clock is ahead)', '2025-06-15', false],
  ['never seen', null, false],
  ['not a day', '2025-06-0x', false],
  ['not said', undefined, false],
])('first seen %s: « Nouveau » %s', (_case, first_seen, expected) => {
  expect(firstSeenIn({ first_seen }, range)).toBe(expected);
});

const bot = (bot_name: string, count: number): BotCount => ({ bot_name, category: 'seo', category_label: 'SEO', count });
const stats = (by_bot: BotCount[]): MonitorStats => ({ by_day: [], by_category: [], by_bot, top_urls: [] });

test('silent: seen before with visits, none now, most visited before first', () => {
  const before = stats([bot('Bingbot', 5), bot('Googlebot', 9), bot('Sogou', 2), bot('Ghost', 0)]);
  const now = stats([bot('Googlebot', 3), bot('Sogou', 0)]);
  expect(silentBots(now, before).map((b) => b.bot_name)).toEqual(['Bingbot', 'Sogou']);
  expect(silentBots(now, null)).toEqual([]);
});
