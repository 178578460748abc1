import { expect, test } from 'vitest';
import type { BotCount } from '../../api/records';
import { botDetails, botElement } from './botDetails';

const bot = (members: Record<string, unknown>) => ({ bot_name: 'GPTBot', category: 'geo_ai', category_label: 'GEO / IA', count: 3, ...members }) as BotCount;

test.each<[string, Record<string, unknown>, object]>([
  ['what an older plugin sends: the category alone', {}, { category: 'geo_ai', category_label: 'GEO / IA' }],
  [
    'operator, purpose and checked visits',
    { operator: 'OpenAI', purpose: 'ai_training', verified_count: 40, impostor_count: 2 },
    { category: 'geo_ai', category_label: 'GEO / IA', operator: 'OpenAI', purpose: 'Entraînement d’IA', verified: 40, impostors: 2 },
  ],
  // A purpose the page does not know, or "other", claims nothing; odd types are left out.
  ['an unknown purpose, odd types', { operator: 7, purpose: 'constructor', verified_count: '40' }, { category: 'geo_ai', category_label: 'GEO / IA' }],
])('%s', (_case, members, expected) => {
  expect(botDetails(bot(members))).toEqual(expected);
});

test('the bot’s element is found by its name in any case', () => {
  const stats = { by_day: [], by_category: [], top_urls: [], by_bot: [bot({ bot_name: 'Bingbot' }), bot({})] };
  expect(botElement(stats, 'gptbot').bot_name).toBe('GPTBot');
  expect(botElement(stats, 'Nobody')).toEqual({});
});
