import { describe, expect, test } from 'vitest';
import type { BotCount, MonitorStats } from '../../api/records';
import { NO_ALERTS, type Alert, type AlertKind } from '../../state/alerts';
import { alertsOf, median, type SiteCheck } from './alertRules';

const TODAY = '2025-06-15';
const NOW = Date.UTC(2025, 5, 15, 9, 35);
const site = { id: 's1', name: 'Mon blog' };
const only = (kind: AlertKind) => ({ ...NO_ALERTS, [kind]: true });

/** The 28 days before today (17 May to 14 June), each with `daily[i]` visits; a missing day has none. */
function past(daily: (number | null)[], fiveHundreds = 0, by_bot: BotCount[] = []): MonitorStats {
  const by_day = daily.flatMap((count, i) => {
    if (count === null) return [];
    const date = new Date(Date.UTC(2025, 4, 18 + i)).toISOString().slice(0, 10);
    return [{ date, category: 'seo', count }];
  });
  return { by_day, by_category: [], by_bot, top_urls: [], by_status: [{ status_class: '5xx', count: fiveHundreds }] };
}
function today(visits: number, fiveHundreds = 0, by_bot: BotCount[] = []): MonitorStats {
  return { total_visits: visits, by_day: [], by_category: [], by_bot, top_urls: [], by_status: [{ status_class: '5xx', count: fiveHundreds }] };
}
const ok = (p: MonitorStats, t: MonitorStats): SiteCheck => ({ state: 'ok', figures: { past: p, today: t } });
const check = (c: SiteCheck, kind: AlertKind, known: Alert[] = []) =>
  alertsOf(c, { site, today: TODAY, now: NOW, settings: only(kind), known });
const bot = (bot_name: string, category: string, first_seen: string | null): BotCount => ({ bot_name, category, category_label: '', count: 3, first_seen });
/** Today's visits with `claimed` impostor visits per bot name, and the site's own total of them when it sends one. */
function impostors(claimed: Record<string, number>, impostor_visits?: number): MonitorStats {
  const by_bot = Object.entries(claimed).map(([name, impostor_count]) => ({ ...bot(name, 'seo', '2024-01-01'), count: 50, impostor_count }));
  return { ...today(200, 0, by_bot), ...(impostor_visits === undefined ? {} : { impostor_visits }) };
}

const steady = new Array<number>(28).fill(10);
const halfMissing = [...new Array<number | null>(14).fill(null), ...new Array<number>(14).fill(10)];

test.each<[string, SiteCheck, AlertKind, string[]]>([
  // Twice the median of the four weeks before, and enough visits to mean something.
  ['spike above twice the median', ok(past(steady), today(21)), 'spike', ['s1|spike|2025-06-15']],
  ['exactly twice the median is no spike', ok(past(steady), today(20)), 'spike', []],
  ['days without figures count 0 in the median', ok(past(halfMissing), today(20)), 'spike', ['s1|spike|2025-06-15']],
  ['a handful of visits on a quiet site is no spike', ok(past(new Array(28).fill(1)), today(19)), 'spike', []],
  // 5xx: above three times the past's daily mean, and at least ten.
  ['burst of 5xx', ok(past(steady, 28), today(50, 10)), 'errors', ['s1|errors|2025-06-15']],
  ['nine 5xx are no burst', ok(past(steady, 0), today(50, 9)), 'errors', []],
  ['usual 5xx are no burst', ok(past(steady, 140), today(50, 15)), 'errors', []],
  ['5xx above three times the usual', ok(past(steady, 140), today(50, 16)), 'errors', ['s1|errors|2025-06-15']],
  // A new AI crawler: first seen in the past fourteen days, once per bot.
  ['AI crawler first seen fourteen days ago', ok(past(steady), today(30, 0, [bot('NovaBot', 'geo_ai', '2025-06-01')])), 'new_ai', ['s1|new_ai|NovaBot']],
  ['AI crawler first seen fifteen days ago', ok(past(steady, 0, [bot('NovaBot', 'geo_ai', '2025-05-31')]), today(30)), 'new_ai', []],
  ['a new search crawler is not an AI one', ok(past(steady), today(30, 0, [bot('Seekport', 'seo', TODAY)])), 'new_ai', []],
  ['a site that does not say when it first saw a bot', ok(past(steady), today(30, 0, [bot('NovaBot', 'geo_ai', null)])), 'new_ai', []],
  // Impostors today: at least ten visits, whatever bots they claimed.
  ['ten impostor visits claiming Googlebot', ok(past(steady), impostors({ Googlebot: 10 })), 'impostors', ['s1|impostors|2025-06-15']],
  ['nine impostor visits over two claimed bots', ok(past(steady), impostors({ Googlebot: 5, Bingbot: 4 })), 'impostors', []],
  ['the site’s own total counts, beyond the bots it lists', ok(past(steady), impostors({ Googlebot: 4 }, 10)), 'impostors', ['s1|impostors|2025-06-15']],
  ['impostors in the past weeks are not today’s', ok(past(steady, 0, [{ ...bot('Googlebot', 'seo', null), impostor_count: 40 }]), today(30)), 'impostors', []],
  ['a plugin without the checks', ok(past(steady), today(300, 0, [bot('Googlebot', 'seo', null)])), 'impostors', []],
  // Failures: the site's state in the alert.
  ['an unreachable site', { state: 'failed', refused: false }, 'unreachable', [`s1|unreachable|${NOW}`]],
])('%s', (_case, siteCheck, kind, ids) => {
  expect(check(siteCheck, kind).map((alert) => alert.id)).toEqual(ids);
  // A kind turned off raises nothing.
  expect(alertsOf(siteCheck, { site, today: TODAY, now: NOW, settings: NO_ALERTS, known: [] })).toEqual([]);
});

describe('once per occurrence', () => {
  test('the same spike, burst or new bot found again at the next refresh is not raised again', () => {
    const siteCheck = ok(past(steady, 0, [bot('NovaBot', 'geo_ai', TODAY)]), today(40, 12));
    const settings = { ...NO_ALERTS, spike: true, errors: true, new_ai: true };
    const first = alertsOf(siteCheck, { site, today: TODAY, now: NOW, settings, known: [] });
    expect(first.map((a) => a.kind)).toEqual(['spike', 'errors', 'new_ai']);
    expect(alertsOf(siteCheck, { site, today: TODAY, now: NOW + 60_000, settings, known: first })).toEqual([]);
    // The next day's spike is another occurrence.
    expect(alertsOf(siteCheck, { site, today: '2025-06-16', now: NOW + 86_400_000, settings, known: first }).map((a) => a.id)).toEqual([
      's1|spike|2025-06-16',
      's1|errors|2025-06-16',
    ]);
  });

  test('a failure is alerted once until the site answers; a key refused leads to the settings', () => {
    const [refused] = check({ state: 'failed', refused: true }, 'unreachable');
    expect(refused).toMatchObject({
      kind: 'unreachable',
      title: '«\u202FMon blog\u202F» refuse la clé API',
      target: { siteId: 's1', view: 'settings' },
      ongoing: true,
      at: NOW,
    });
    expect(check({ state: 'failed', refused: false }, 'unreachable', [refused])).toEqual([]);
    // Once it has answered (the store ends the occurrence), a new failure is a new alert.
    const later = { site, today: TODAY, now: NOW + 60_000, settings: only('unreachable'), known: [{ ...refused, ongoing: false }] };
    expect(alertsOf({ state: 'failed', refused: false }, later)).toHaveLength(1);
  });

  test('impostors are raised once a day, naming the bots claimed, and lead to the explorer on them', () => {
    const [alert] = check(ok(past(steady), impostors({ Bingbot: 3, Googlebot: 9 })), 'impostors');
    expect(alert).toMatchObject({
      title: 'Imposteurs sur «\u202FMon blog\u202F»',
      body: '12\u00a0visites d’imposteurs se disant Googlebot et Bingbot sur «\u202FMon blog\u202F» aujourd’hui.',
      target: { siteId: 's1', view: 'visits', verification: 'impostor' },
    });
    // More of them later that day, claiming another bot too, is the same occurrence.
    expect(check(ok(past(steady), impostors({ Bingbot: 3, Googlebot: 20, GPTBot: 5 })), 'impostors', [alert])).toEqual([]);
    const tomorrow = { site, today: '2025-06-16', now: NOW + 86_400_000, settings: only('impostors'), known: [alert] };
    expect(alertsOf(ok(past(steady), impostors({ Googlebot: 10 })), tomorrow).map((a) => a.id)).toEqual(['s1|impostors|2025-06-16']);
  });

  test('a new AI crawler leads to its page, its name and first day in the text', () => {
    const [alert] = check(ok(past(steady), today(30, 0, [bot('NovaBot', 'geo_ai', '2025-06-10')])), 'new_ai');
    expect(alert.target).toEqual({ siteId: 's1', view: 'bot', bot: 'NovaBot' });
    expect(alert.body).toBe('NovaBot est venu pour la première fois le 10/06/2025.');
  });
});

test.each([
  [[], 0],
  [[3], 3],
  [[5, 1, 3], 3],
  [[4, 1, 3, 2], 2.5],
])('median of %j is %d', (values, expected) => {
  expect(median(values)).toBe(expected);
});
