import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { BOTS } from './catalogue.mjs';
import { HOSTILE_MARKUP } from './failures.mjs';
import { DEFAULT_API_KEY, startDemoServer } from './server.mjs';

const PREFIX = '/wp-json/crawlwatch-monitor/v1';
const TODAY = '2025-06-15';
const KEYED_ROUTES = ['/stats', '/visits', '/referrals', '/robots', '/compare', '/database', '/months', '/categories'];
const sum = (list, pick = (x) => x.count) => list.reduce((total, item) => total + pick(item), 0);

let server;
let fixedOrigin; // a second instance: same data, a configured CORS origin

before(async () => {
  server = await startDemoServer({ today: TODAY });
  fixedOrigin = await startDemoServer({ today: TODAY, origin: 'crawlwatch://localhost' });
});
after(() => Promise.all([server.close(), fixedOrigin.close()]));

/** One request to the API; `key: null` sends no key header. */
async function call(path, { key = DEFAULT_API_KEY, method = 'GET', body, headers = {}, base = server.url, prefix = PREFIX } = {}) {
  const res = await fetch(`${base}${prefix}${path}`, {
    method,
    body,
    headers: { ...(key === null ? {} : { 'X-Crawlwatch-API-Key': key }), ...headers },
    signal: AbortSignal.timeout(5000),
  });
  const text = await res.text();
  let json;
  try {
    json = JSON.parse(text);
  } catch {
    json = undefined;
  }
  return { status: res.status, headers: res.headers, text, json };
}

describe('statistics', () => {
  test('totals agree across by_day, by_category and by_bot, and answers repeat', async () => {
    const path = '/stats?start_date=2025-01-01&end_date=2025-03-31';
    const { status, json: stats } = await call(path);
    assert.equal(status, 200);
    assert.ok(stats.total_visits > 0);
    assert.equal(sum(stats.by_day), stats.total_visits);
    assert.equal(sum(stats.by_category), stats.total_visits);
    assert.equal(sum(stats.by_bot), stats.total_visits);

    assert.deepEqual(
      stats.by_category.map((c) => [c.category, c.label]),
      [['seo', 'SEO'], ['geo_ai', 'GEO / IA'], ['social', 'Réseaux sociaux'], ['other', 'Autres']],
    );
    const pairs = new Set(stats.by_day.map((d) => `${d.date}|${d.category}`));
    assert.equal(pairs.size, stats.by_day.length, 'one element per day and category');
    assert.ok(stats.by_day.every((d) => d.count > 0 && d.date >= '2025-01-01' && d.date <= '2025-03-31'));
    assert.ok(stats.by_bot.length >= 30);
    for (const list of [stats.by_bot, stats.top_urls]) {
      assert.ok(list.every((item, i) => i === 0 || list[i - 1].count >= item.count), 'most visited first');
    }
    assert.equal(stats.top_urls.length, 10);
    assert.ok(sum(stats.top_urls) <= stats.total_visits);

    // Bots crawl less at weekends: the daily mean must show it.
    const daily = new Map();
    for (const d of stats.by_day) daily.set(d.date, (daily.get(d.date) ?? 0) + d.count);
    const mean = (weekend) => {
      const days = [...daily].filter(([date]) => [0, 6].includes(new Date(date).getUTCDay()) === weekend);
      return sum(days, ([, count]) => count) / days.length;
    };
    assert.ok(mean(true) < mean(false));

    assert.deepEqual((await call(path)).json, stats, 'same request, same answer');
    assert.deepEqual((await call(path, { base: fixedOrigin.url })).json, stats, 'same answer from another instance');
  });

  test('date parameters: defaults and refusals', async () => {
    const lastThirtyDays = { start_date: '2025-05-17', end_date: TODAY };
    const defaults = [
      ['', lastThirtyDays],
      ['?start_date=&end_date=', lastThirtyDays],
      ['?end_date=2025-02-10', { start_date: '2025-01-12', end_date: '2025-02-10' }],
      ['?start_date=2025-06-01', { start_date: '2025-06-01', end_date: TODAY }],
    ];
    for (const [query, expected] of defaults) {
      const { status, json } = await call(`/stats${query}`);
      assert.equal(status, 200, query);
      assert.deepEqual({ start_date: json.start_date, end_date: json.end_date }, expected, query);
    }

    const refused = [
      '/stats?start_date=2025-02-30',
      '/stats?start_date=15/06/2025',
      '/stats?start_date=2025-03-01&end_date=2025-02-01',
      '/stats?start_date=2020-01-01&end_date=2025-01-01',
      '/compare?period1_start=2025-13-01',
      '/visits?per_page=0',
      '/visits?bot_category=robots',
    ];
    for (const path of refused) {
      const { status, json } = await call(path);
      assert.equal(status, 400, path);
      assert.equal(json.data.status, 400, path);
      assert.match(json.message, /date|période|paramètre|catégorie/i, path);
    }
  });

  test('visits pages through the same visits that /stats counts', async () => {
    const range = 'start_date=2025-06-10&end_date=2025-06-11';
    const { json: stats } = await call(`/stats?${range}`);
    const first = (await call(`/visits?${range}&page=1&per_page=100`)).json;
    const second = (await call(`/visits?${range}&page=2&per_page=100`)).json;
    assert.equal(first.total, stats.total_visits);
    assert.equal(first.items.length, 100);
    assert.equal(first.items[0].date, '2025-06-11', 'newest day first');
    assert.ok(first.items[0].visited_at >= first.items[99].visited_at, 'newest first');
    assert.equal(first.items[0].visited_at_utc, first.items[0].visited_at.replace(' ', 'T') + 'Z', 'the demo site is on UTC');
    assert.ok(first.items[99].visited_at >= second.items[0].visited_at, 'pages follow each other');

    const social = (await call(`/visits?${range}&bot_category=social&per_page=5`)).json;
    assert.equal(social.total, stats.by_category.find((c) => c.category === 'social').count);
    assert.ok(social.items.every((v) => v.category === 'social' && v.url.startsWith('/')));
  });

  test('visits filtered by bot, page and address search agree with the unfiltered list', async () => {
    const range = 'start_date=2025-06-10&end_date=2025-06-11';
    const { json: stats } = await call(`/stats?${range}`);
    const bot = stats.by_bot[3];
    const byBot = (await call(`/visits?${range}&bot_name=${encodeURIComponent(bot.bot_name)}&per_page=200`)).json;
    assert.equal(byBot.total, bot.count);
    assert.ok(byBot.items.length > 0 && byBot.items.every((v) => v.bot_name === bot.bot_name));

    const all = (await call(`/visits?${range}&per_page=200&page=1`)).json;
    assert.equal(all.items.length, 200);
    const url = all.items[0].url;
    const exact = (await call(`/visits?${range}&url=${encodeURIComponent(url)}&per_page=200`)).json;
    assert.ok(exact.total > 0 && exact.items.every((v) => v.url === url));
    // Upper case in the search still finds the lower-case addresses, page 2 follows page 1.
    const needle = url.slice(1, 5).toUpperCase();
    const first = (await call(`/visits?${range}&search=${encodeURIComponent(needle)}&per_page=50`)).json;
    const second = (await call(`/visits?${range}&search=${encodeURIComponent(needle)}&per_page=50&page=2`)).json;
    assert.ok(first.total >= exact.total);
    assert.ok([...first.items, ...second.items].every((v) => v.url.toLowerCase().includes(needle.toLowerCase())));
    assert.ok(first.items[49].visited_at >= second.items[0].visited_at);
    assert.equal(first.total_pages, Math.ceil(first.total / 50));
    assert.ok(all.items.every((v) => [200, 301, 304, 404, 500].includes(v.status)));
    assert.equal((await call(`/visits?${range}&per_page=201`)).status, 400);
  });

  test('answers by status class and error pages agree with the single visits', async () => {
    const range = 'start_date=2025-06-10&end_date=2025-06-11';
    const { json: stats } = await call(`/stats?${range}`);
    assert.deepEqual(stats.by_status.map((s) => s.status_class), ['2xx', '3xx', '4xx', '5xx']);
    assert.equal(sum(stats.by_status), stats.total_visits);
    assert.ok(stats.top_errors.every((e, i) => e.status >= 400 && (i === 0 || stats.top_errors[i - 1].count >= e.count)));
    // The removed page leads the errors, and is answered 404 most of the time.
    const gone = stats.top_errors[0];
    assert.equal(gone.status, 404);
    const taken = [];
    for (let page = 1; page === 1 || taken.length % 200 === 0; page++) {
      const { items } = (await call(`/visits?${range}&url=${encodeURIComponent(gone.url)}&per_page=200&page=${page}`)).json;
      if (items.length === 0) break;
      taken.push(...items);
    }
    assert.equal(taken.filter((v) => v.status === 404).length, gone.count);
    assert.ok(gone.count > taken.length / 2);
    const all = [];
    for (let page = 1; all.length < stats.total_visits; page++) {
      all.push(...(await call(`/visits?${range}&per_page=200&page=${page}`)).json.items);
    }
    const classOf = (status) => `${String(status)[0]}xx`;
    for (const { status_class, count } of stats.by_status) {
      assert.equal(all.filter((v) => classOf(v.status) === status_class).length, count, status_class);
    }
  });

  test('one bot’s record: its days, pages, answers, and first and last day over the whole history', async () => {
    const range = 'start_date=2025-05-01&end_date=2025-05-31';
    const { json: stats } = await call(`/stats?${range}`);
    const { json: gpt } = await call(`/stats?${range}&bot=GPTBot`);
    const listed = stats.by_bot.find((b) => b.bot_name === 'GPTBot');
    assert.equal(gpt.total_visits, listed.count);
    assert.equal(sum(gpt.by_day), gpt.total_visits);
    assert.equal(sum(gpt.by_status), gpt.total_visits);
    assert.ok(gpt.by_day.every((d) => d.category === 'geo_ai'));
    assert.deepEqual(gpt.by_bot, [listed]);
    assert.deepEqual([gpt.first_seen, gpt.last_seen], ['2023-03-01', TODAY]);
    assert.deepEqual([listed.first_seen, listed.last_seen], [gpt.first_seen, gpt.last_seen]);
    const page = gpt.top_urls[0];
    const visits = (await call(`/visits?${range}&bot_name=GPTBot&url=${encodeURIComponent(page.url)}&per_page=1`)).json;
    assert.equal(visits.total, page.count);
    assert.deepEqual((await call(`/stats?${range}&bot=gptbot`)).json, gpt, 'a name in any case');

    const unknown = (await call(`/stats?${range}&bot=NoSuchBot`)).json;
    assert.equal(unknown.total_visits, 0);
    assert.deepEqual([unknown.by_bot, unknown.top_urls, unknown.top_errors], [[], [], []]);
    assert.deepEqual([unknown.first_seen, unknown.last_seen], [null, null]);
    assert.equal((await call(`/stats?bot=${'x'.repeat(2001)}`)).status, 400);

    // The large answers' synthetic bots have a record too: a real one's over their 365 days, under their name.
    const synthetic = (await call('/stats?bot=AIAgent-001&_fail=large')).json;
    assert.deepEqual(synthetic.by_bot.map((b) => [b.bot_name, b.category]), [['AIAgent-001', 'geo_ai']]);
    assert.equal(synthetic.by_day.length, 365);
  });

  test('a crawler new in the last 30 days, and one silent since the 30 before', async () => {
    const current = (await call('/stats')).json;
    const previous = (await call('/stats?start_date=2025-04-17&end_date=2025-05-16')).json;
    const fresh = current.by_bot.find((b) => b.bot_name === 'DeepSeekBot');
    assert.ok(fresh.first_seen >= current.start_date, 'first seen in the range');
    assert.ok(!previous.by_bot.some((b) => b.bot_name === 'DeepSeekBot'));
    const silent = previous.by_bot.find((b) => b.bot_name === 'SeekportBot');
    assert.ok(silent.count > 0 && silent.last_seen < current.start_date);
    assert.ok(!current.by_bot.some((b) => b.bot_name === 'SeekportBot'));
  });

  test('hours come with ranges of one or two days, drawn from the same visits', async () => {
    for (const range of ['start_date=2025-06-14&end_date=2025-06-15', 'start_date=2025-06-15&end_date=2025-06-15']) {
      const { json: stats } = await call(`/stats?${range}`);
      assert.ok(stats.by_hour.length > 24, range);
      assert.ok(stats.by_hour.every((h) => /^2025-06-1[45] \d\d:00$/.test(h.hour) && h.count > 0), range);
      // Each day's hours add up to its count per category in by_day.
      const days = new Map();
      for (const h of stats.by_hour) days.set(`${h.hour.slice(0, 10)}|${h.category}`, (days.get(`${h.hour.slice(0, 10)}|${h.category}`) ?? 0) + h.count);
      assert.deepEqual(days, new Map(stats.by_day.map((d) => [`${d.date}|${d.category}`, d.count])), range);
      const hours = stats.by_hour.map((h) => `${h.hour}|${h.category}`);
      assert.equal(new Set(hours).size, hours.length, 'one element per hour and category');
    }
    assert.equal((await call('/stats?start_date=2025-06-13&end_date=2025-06-15')).json.by_hour, undefined);
    // Before the history's first day there is nothing, by hour as by day.
    assert.deepEqual((await call('/stats?start_date=2023-02-27&end_date=2023-02-28')).json.by_hour, []);
  });

  test('bot_contains finds every bot whose name holds the text, in any case', async () => {
    const range = 'start_date=2025-06-10&end_date=2025-06-11';
    const { json: stats } = await call(`/stats?${range}`);
    const gpt = (await call(`/visits?${range}&bot_contains=gpt&per_page=200`)).json;
    const expected = stats.by_bot.filter((b) => b.bot_name.toLowerCase().includes('gpt'));
    assert.ok(expected.length >= 2, 'GPTBot and ChatGPT-User at least');
    assert.equal(gpt.total, sum(expected));
    assert.deepEqual(new Set(gpt.items.map((v) => v.bot_name)), new Set(expected.map((b) => b.bot_name)));
    // Joined with the exact name, both must hold.
    const both = (await call(`/visits?${range}&bot_contains=GPT&bot_name=GPTBot`)).json;
    assert.equal(both.total, expected.find((b) => b.bot_name === 'GPTBot').count);
    assert.equal((await call(`/visits?${range}&bot_contains=${'x'.repeat(2001)}`)).status, 400);
  });

  test('database size, months and categories describe the whole history', async () => {
    const { json: db } = await call('/database');
    const { json: months } = await call('/months');
    const { json: categories } = await call('/categories');
    assert.equal(sum(months), db.total_rows);
    assert.equal(db.newest_date, TODAY);
    assert.equal(db.recording_since, '2023-03-01');
    assert.equal(months[0].month, '2025-06', 'newest month first');
    assert.equal(Math.round(db.size_mb * 100) / 100, db.size_mb);
    assert.ok(db.size_mb > 0);
    assert.deepEqual(categories.map((c) => c.key), ['seo', 'geo_ai', 'social', 'other']);
    assert.ok(sum(categories, (c) => c.bot_count) >= 30);
  });
});

test('referrals: sums agree, and each operator’s crawls are its bots’ visits in /stats', async () => {
  const range = 'start_date=2025-01-01&end_date=2025-03-31';
  const { status, json: sent } = await call(`/referrals?${range}`);
  assert.equal(status, 200);
  const { json: stats } = await call(`/stats?${range}`);
  assert.ok(sent.total > 0);
  assert.equal(sum(sent.by_source), sent.total);
  assert.equal(sum(sent.by_day), sent.total);
  assert.ok(sum(sent.top_pages) <= sent.total && sent.top_pages.length === 10);
  assert.ok(sent.top_pages.every((p) => !/robots\.txt|sitemap|\/feed\//.test(p.url)), 'people land on pages, not feeds');
  assert.ok(sent.by_day.every((d) => d.date >= '2025-01-01' && d.date <= '2025-03-31' && d.count > 0));

  const operatorOf = new Map(BOTS.map((bot) => [bot.name, bot.operator]));
  for (const row of sent.by_operator) {
    const crawls = sum(stats.by_bot.filter((bot) => operatorOf.get(bot.bot_name) === row.operator));
    const referrals = sum(sent.by_source.filter((s) => s.operator === row.operator));
    assert.deepEqual(
      row,
      { operator: row.operator, crawls, referrals, pages_per_referral: referrals > 0 ? Math.round((crawls / referrals) * 10) / 10 : null },
      row.operator,
    );
  }
  const listed = sent.by_operator.map((row) => row.operator);
  // AI crawlers that sent nobody back are listed too: that is what the owner weighs.
  assert.ok(['OpenAI', 'Anthropic', 'ByteDance', 'Common Crawl'].every((operator) => listed.includes(operator)), listed.join());
  assert.ok(!listed.includes('Ahrefs') && !listed.includes(''), 'no operator without AI crawler nor assistant');
  assert.equal(sent.by_operator.find((row) => row.operator === 'ByteDance').pages_per_referral, null);

  // Before the history began, nothing was sent, but the shape stays whole.
  const { json: before } = await call('/referrals?start_date=2020-01-01&end_date=2020-01-31');
  assert.deepEqual(before, { start_date: '2020-01-01', end_date: '2020-01-31', total: 0, by_source: [], by_day: [], top_pages: [], by_operator: [] });
  assert.equal((await call('/referrals?start_date=2025-03-01&end_date=2025-02-01')).status, 400);
});

describe('trust and robots.txt', () => {
  const range = 'start_date=2025-06-01&end_date=2025-06-15';
  const post = (body, query = '') =>
    call(`/robots/rules?${range}${query}`, { method: 'POST', body: JSON.stringify(body), headers: { 'Content-Type': 'application/json' } });

  test('each bot’s verified and impostor counts are the visits /visits lists under that verdict', async () => {
    const { json: stats } = await call(`/stats?${range}`);
    assert.equal(stats.impostor_visits, sum(stats.by_bot, (b) => b.impostor_count));
    assert.ok(stats.impostor_visits > 0, 'some impostors');
    const claimed = stats.by_bot.filter((b) => b.impostor_count > 0).map((b) => b.bot_name);
    assert.ok(claimed.includes('Googlebot') && claimed.includes('GPTBot'));
    assert.ok(stats.by_bot.every((b) => typeof b.operator === 'string' && typeof b.purpose === 'string'));
    assert.ok(stats.by_bot.every((b) => b.verified_count + b.impostor_count <= b.count));

    const googlebot = stats.by_bot.find((b) => b.bot_name === 'Googlebot');
    for (const [verdict, expected] of [
      ['impostor', googlebot.impostor_count],
      ['verified', googlebot.verified_count],
      ['unverified', googlebot.count - googlebot.verified_count - googlebot.impostor_count],
    ]) {
      const page = (await call(`/visits?${range}&bot_name=Googlebot&verification=${verdict}&per_page=200`)).json;
      assert.equal(page.total, expected, verdict);
      assert.ok(page.items.every((v) => v.verification === verdict && v.user_agent.includes('Googlebot/2.1')), verdict);
    }
    const everyImpostor = (await call(`/visits?${range}&verification=impostor&per_page=10`)).json;
    assert.equal(everyImpostor.total, stats.impostor_visits);
    assert.equal((await call(`/visits?${range}&verification=fake`)).status, 400);
  });

  test('disallowed visits: /visits lists what /robots counts, and a page filter draws the same visits', async () => {
    const { json: robots } = await call(`/robots?${range}`);
    assert.equal(robots.source, 'virtual');
    assert.equal(robots.editable, true);
    const bytespider = robots.bots.find((b) => b.bot_name === 'Bytespider');
    assert.deepEqual([bytespider.root, bytespider.disallowed_visits], ['blocked', bytespider.visits], 'its own group disallows it all');
    const gptbot = robots.bots.find((b) => b.bot_name === 'GPTBot');
    assert.equal(gptbot.root, 'partial');
    assert.equal(gptbot.last_seen, TODAY);
    assert.ok(robots.bots.some((b) => b.bot_name === 'Claude-User' && b.visits === 0 && b.last_seen === null), 'main crawlers even unseen');
    assert.ok(robots.bots.every((b, i) => i === 0 || robots.bots[i - 1].visits >= b.visits));

    const disallowed = (await call(`/visits?${range}&robots=disallowed&per_page=200`)).json;
    assert.equal(disallowed.total, sum(robots.bots, (b) => b.disallowed_visits));
    const rude = (await call(`/visits?${range}&robots=disallowed&bot_name=python-requests&per_page=200`)).json;
    assert.ok(rude.total > 0 && rude.items.every((v) => v.url.startsWith('/wp-admin/') || v.url.startsWith('/brouillons/')));
    // Two checks at once are drawn visit by visit: the same answer as counting them.
    const both = (await call(`/visits?${range}&robots=disallowed&verification=impostor&per_page=200`)).json;
    assert.ok(both.total > 0 && both.items.every((v) => v.verification === 'impostor'));
    assert.equal((await call(`/visits?${range}&robots=allowed`)).status, 400);
  });

  test('rules change the robots.txt served and each crawler’s status, and clear takes them back', async () => {
    server.clearRobotsRules();
    const before = (await call(`/robots?${range}`)).json;
    const blocked = await post({ token: 'gptbot', action: 'block' });
    assert.equal(blocked.status, 200);
    assert.match(blocked.json.content, /^# Crawlwatch Monitor\nUser-agent: GPTBot\nDisallow: \/\n/);
    assert.ok(blocked.json.content.endsWith(before.content), 'the site’s own lines stay, after ours');
    const gptbot = blocked.json.bots.find((b) => b.bot_name === 'GPTBot');
    assert.deepEqual([gptbot.root, gptbot.rule], ['blocked', 'block']);

    const allowed = (await post({ token: 'Bytespider', action: 'allow' })).json.bots.find((b) => b.bot_name === 'Bytespider');
    assert.deepEqual([allowed.root, allowed.rule], ['allowed', 'allow'], 'its own Allow: / ties the Disallow: / and wins');
    await post({ token: 'GPTBot', action: 'clear' });
    const cleared = await post({ token: 'Bytespider', action: 'clear' });
    assert.equal(cleared.json.content, before.content);
    assert.deepEqual(cleared.json.bots, before.bots);
  });

  test('refusals: remote changes off, a robots.txt file, unknown token or action, a body that is not JSON', async () => {
    server.clearRobotsRules();
    const cases = [
      [{ token: 'GPTBot', action: 'block' }, '&_fail=remote-rules-off', 403, /Autoriser le tableau de bord à modifier les règles robots\.txt/],
      [{ token: 'GPTBot', action: 'block' }, '&_fail=robots-file', 409, /^robots\.txt est un fichier du site : modifiez-le sur le serveur$/],
      [{ token: 'GPTBot', action: 'allow' }, '&_fail=robots-file', 409, /fichier du site/],
      [{ token: 'NoSuchBot', action: 'block' }, '', 400, /jeton robots\.txt/],
      [{ token: 'GPTBot', action: 'forbid' }, '', 400, /block, allow, refuse ou clear/],
      [{ action: 'block' }, '', 400, /jeton/],
    ];
    for (const [body, query, status, message] of cases) {
      const answer = await post(body, query);
      assert.equal(answer.status, status, JSON.stringify(body) + query);
      assert.match(answer.json.message, message);
    }
    const notJson = await call(`/robots/rules?${range}`, { method: 'POST', body: '{token' });
    assert.equal(notJson.status, 400);
    assert.equal((await call(`/robots?${range}`)).json.bots.find((b) => b.bot_name === 'GPTBot').rule, null, 'nothing changed');

    // Refusing needs no file: it still works on a site that has one, whose text stays as it is.
    const refused = await post({ token: 'GPTBot', action: 'refuse' }, '&_fail=robots-file');
    assert.equal(refused.status, 200);
    assert.deepEqual([refused.json.source, refused.json.editable], ['file', false]);
    assert.doesNotMatch(refused.json.content, /Crawlwatch Monitor/);
    assert.equal(refused.json.bots.find((b) => b.bot_name === 'GPTBot').rule, 'refuse');
    assert.equal((await call(`/robots/rules?${range}`, { key: 'wrong', method: 'POST', body: '{}' })).status, 401);
    server.clearRobotsRules();
  });
});

test('comparison: totals, differences and percentages', async () => {
  const periods = 'period1_start=2025-01-01&period1_end=2025-01-31&period2_start=2025-02-01&period2_end=2025-02-28';
  const { json: cmp } = await call(`/compare?${periods}`);
  const { json: january } = await call('/stats?start_date=2025-01-01&end_date=2025-01-31');
  const { json: february } = await call('/stats?start_date=2025-02-01&end_date=2025-02-28');

  assert.deepEqual(cmp.period1, { start: '2025-01-01', end: '2025-01-31', total: january.total_visits });
  assert.deepEqual(cmp.period2, { start: '2025-02-01', end: '2025-02-28', total: february.total_visits });
  const percent = (p1, p2) => Math.round(((p2 - p1) / p1) * 1000) / 10;
  assert.equal(cmp.diff, february.total_visits - january.total_visits);
  assert.equal(cmp.diff_percent, percent(january.total_visits, february.total_visits));
  for (const rows of [cmp.by_category, cmp.by_bot]) {
    assert.equal(sum(rows, (r) => r.period1), cmp.period1.total);
    assert.equal(sum(rows, (r) => r.period2), cmp.period2.total);
    for (const r of rows) {
      assert.equal(r.diff, r.period2 - r.period1);
      assert.equal(r.diff_percent, r.period1 === 0 ? null : percent(r.period1, r.period2));
    }
  }
  assert.deepEqual(cmp.by_category.map((c) => c.label), ['SEO', 'GEO / IA', 'Réseaux sociaux', 'Autres']);
  assert.ok(cmp.by_bot.every((b, i) => i === 0 || cmp.by_bot[i - 1].period2 >= b.period2), 'sorted by period 2');

  // Before the plugin recorded anything: nothing to compare against.
  const { json: fromNothing } = await call('/compare?period1_start=2020-01-01&period1_end=2020-01-31&period2_start=2025-01-01&period2_end=2025-01-31');
  assert.equal(fromNothing.period1.total, 0);
  assert.equal(fromNothing.diff, january.total_visits);
  assert.equal(fromNothing.diff_percent, null);
  assert.ok(fromNothing.by_category.every((c) => c.diff_percent === null));

  const { json: defaults } = await call('/compare');
  assert.deepEqual(
    [defaults.period1.start, defaults.period1.end, defaults.period2.start, defaults.period2.end],
    ['2025-04-17', '2025-05-16', '2025-05-17', TODAY],
  );
});

describe('access', () => {
  test('data routes need the key; ping and auth do not', async () => {
    const refusal = { code: 'rest_forbidden', message: 'Clé API invalide ou manquante.', data: { status: 401 } };
    for (const route of KEYED_ROUTES) {
      for (const key of [null, '', 'cwm_wrong', DEFAULT_API_KEY.toUpperCase()]) {
        const { status, json } = await call(route, { key });
        assert.equal(status, 401, `${route} with key ${JSON.stringify(key)}`);
        assert.deepEqual(json, refusal);
      }
      assert.equal((await call(route)).status, 200, route);
    }
    const ping = await call('/ping', { key: null });
    assert.deepEqual(ping.json, { site: 'Blog de démonstration', version: ping.json.version, status: 'ok', recording_since: '2023-03-01' });
  });

  test('auth answers true only for the right key', async () => {
    const auth = (body) =>
      call('/auth', { key: null, method: 'POST', body, headers: { 'Content-Type': 'application/json' } });
    const cases = [
      [JSON.stringify({ api_key: DEFAULT_API_KEY }), 200, { authenticated: true }],
      [JSON.stringify({ api_key: 'cwm_wrong' }), 200, { authenticated: false }],
      [JSON.stringify({}), 200, { authenticated: false }],
      ['{not json', 400, undefined],
    ];
    for (const [body, status, expected] of cases) {
      const answer = await auth(body);
      assert.equal(answer.status, status, body);
      if (expected) assert.deepEqual(answer.json, expected, body);
      else assert.ok(answer.json.message, body);
    }
  });

  test('cross-origin headers on pre-flights, answers and errors', async () => {
    const origin = 'crawlwatch://localhost';
    const preflight = await fetch(`${server.url}${PREFIX}/stats`, {
      method: 'OPTIONS',
      headers: { Origin: origin, 'Access-Control-Request-Method': 'GET', 'Access-Control-Request-Headers': 'x-crawlwatch-api-key' },
    });
    assert.equal(preflight.status, 204);
    assert.equal(preflight.headers.get('access-control-allow-origin'), origin);
    assert.equal(preflight.headers.get('access-control-allow-methods'), 'GET, POST, OPTIONS');
    assert.equal(preflight.headers.get('access-control-allow-headers'), 'X-Crawlwatch-API-Key, Content-Type');
    assert.ok(Number(preflight.headers.get('access-control-max-age')) > 0);

    const answers = [
      ['/stats', null, 401],
      ['/ping', null, 200],
      ['/ping?_fail=html500', null, 500],
      ['/no-such-route', DEFAULT_API_KEY, 404],
    ];
    for (const [path, key, status] of answers) {
      const withOrigin = await call(path, { key, headers: { Origin: origin } });
      assert.equal(withOrigin.status, status, path);
      assert.equal(withOrigin.headers.get('access-control-allow-origin'), origin, path);
      assert.equal((await call(path, { key })).headers.get('access-control-allow-origin'), '*', path);
      const configured = await call(path, { key, base: fixedOrigin.url, headers: { Origin: 'http://evil.example' } });
      assert.equal(configured.headers.get('access-control-allow-origin'), origin, path);
    }

    const outside = await call('/wp-json/wp/v2/posts', { prefix: '' });
    assert.deepEqual(outside.json, { code: 'rest_no_route', message: 'Aucune route correspondante.', data: { status: 404 } });
  });
});

describe('failure modes', () => {
  const isHostile = (text) => typeof text === 'string' && text.includes(HOSTILE_MARKUP) && text.includes('<b>');
  const cases = [
    ['html500', '/stats', (r) => r.status === 500 && r.headers.get('content-type').startsWith('text/html') && r.text.includes('<html')],
    ['html200', '/ping', (r) => r.status === 200 && r.json === undefined && r.text.includes('<html')],
    ['notjson', '/database', (r) => r.status === 200 && r.json === undefined],
    ['empty-message', '/stats', (r) => r.status === 401 && r.json.message === ''],
    ['no-message', '/compare', (r) => r.status === 403 && !('message' in r.json)],
    ['wrong-types', '/stats', (r) => typeof r.json.total_visits === 'string' && !Array.isArray(r.json.by_day)],
    ['wrong-types', '/database', (r) => typeof r.json.total_rows === 'string'],
    ['missing', '/stats', (r) => r.json.by_bot.length > 0 && r.json.by_bot.every((b) => !('count' in b))],
    ['missing', '/compare', (r) => !('period2' in r.json) && 'period1' in r.json],
    ['missing', '/database', (r) => !('total_rows' in r.json)],
    ['missing', '/ping', (r) => r.status === 200 && !('site' in r.json)],
    ['markup', '/ping', (r) => isHostile(r.json.site)],
    ['markup', '/stats', (r) => [...r.json.by_bot.map((b) => b.bot_name), ...r.json.top_urls.map((u) => u.url), r.json.by_category[0].label].every(isHostile)],
    ['null-lists', '/stats', (r) => ['by_day', 'by_category', 'by_bot', 'top_urls'].every((k) => r.json[k] === null) && r.json.total_visits > 0],
    ['markup', '/referrals', (r) => [...r.json.by_source.flatMap((s) => [s.source, s.operator]), ...r.json.top_pages.map((p) => p.url)].every(isHostile)],
    ['missing', '/referrals', (r) => !('total' in r.json) && r.json.by_operator.every((o) => !('operator' in o))],
    ['wrong-types', '/referrals', (r) => typeof r.json.total === 'string' && !Array.isArray(r.json.by_source)],
    ['null-lists', '/referrals', (r) => ['by_source', 'by_day', 'top_pages', 'by_operator'].every((k) => r.json[k] === null) && r.json.total > 0],
    ['large', '/referrals', (r) => r.json.by_source.length === 1000 && r.json.by_operator.length === 1000 && sum(r.json.by_source) === r.json.total],
    ['large', '/stats', (r) => r.json.by_day.length === 365 * 4 && r.json.by_bot.length === 1000 && r.json.top_urls.length === 10 && sum(r.json.by_bot) === r.json.total_visits],
    ['auth-true-string', '/auth', (r) => r.json.authenticated === 'true'],
    ['auth-one', '/auth', (r) => r.json.authenticated === 1],
    ['auth-403', '/auth', (r) => r.status === 403],
    ['no-referrals', '/referrals', (r) => r.status === 404 && r.json.code === 'rest_no_route'],
    ['no-referrals', '/stats', (r) => r.status === 200],
    ['no-robots', '/robots', (r) => r.status === 404 && r.json.code === 'rest_no_route'],
    ['no-robots', '/stats', (r) => r.status === 200],
    ['markup', '/robots', (r) => isHostile(r.json.content) && r.json.bots.every((b) => isHostile(b.bot_name) && isHostile(b.operator))],
    ['markup', '/visits', (r) => r.json.items.every((v) => isHostile(v.user_agent))],
    ['wrong-types', '/robots', (r) => r.json.editable === 'true' && r.json.bots.every((b) => typeof b.visits === 'string')],
    ['null-lists', '/robots', (r) => r.json.bots === null && r.json.source === 'virtual'],
    ['large', '/robots', (r) => r.json.bots.length > 1000 && r.json.bots[0].visits >= 10_000_000 && r.json.bots[0].bot_name.length > 100],
    ['large', '/stats', (r) => r.json.impostor_visits === sum(r.json.by_bot, (b) => b.impostor_count) && r.json.by_bot.some((b) => b.operator.length > 60)],
  ];
  for (const [mode, route, check] of cases) {
    test(`${mode} on ${route}`, async () => {
      const method = route === '/auth' ? 'POST' : 'GET';
      const body = method === 'POST' ? JSON.stringify({ api_key: DEFAULT_API_KEY }) : undefined;
      const answer = await call(`${route}?_fail=${mode}`, { method, body });
      assert.ok(check(answer), `${answer.status} ${answer.text.slice(0, 300)}`);
    });
  }

  test('modes chosen globally, by path prefix or per request, and refused when unknown', async () => {
    server.setFailMode('html500');
    try {
      assert.equal((await call('/ping')).status, 500);
      assert.equal((await call('/ping?_fail=none')).status, 200, 'the request overrides the server');
    } finally {
      server.setFailMode(null);
    }
    assert.equal((await call('/ping')).status, 200);
    const prefixed = await call('/stats', { prefix: `/_fail/no-message${PREFIX}` });
    assert.equal(prefixed.status, 403);
    const combined = await call('/ping?_fail=markup,missing');
    assert.deepEqual(Object.keys(combined.json), ['version', 'status', 'recording_since']);
    for (const refused of ['explode', 'missing,null-lists']) {
      assert.equal((await call(`/ping?_fail=${refused}`)).status, 400, refused);
    }
    assert.throws(() => server.setFailMode('explode'));
  });

  test('slow answers late, and closing does not wait for it', async () => {
    let started = Date.now();
    assert.equal((await call('/ping?_fail=slow&_delay=150')).status, 200);
    assert.ok(Date.now() - started >= 140);

    const doomed = await startDemoServer({ failMode: 'slow', delayMs: 10_000 });
    const pending = fetch(`${doomed.url}${PREFIX}/ping`).catch((error) => error);
    await new Promise((resolve) => setTimeout(resolve, 50));
    started = Date.now();
    await doomed.close();
    assert.ok(await pending instanceof Error, 'the hanging request is cut');
    assert.ok(Date.now() - started < 2000);
  });
});

test('requests are recorded with their ordered query and headers', async () => {
  server.clearRequests();
  await call('/visits?start_date=2025-06-01&end_date=2025-06-02&page=1&per_page=100');
  await call('/auth', { key: null, method: 'POST', body: '{"api_key":"k"}' });
  const [visits, auth] = server.requests;
  assert.equal(server.requests.length, 2);
  assert.equal(visits.method, 'GET');
  assert.equal(visits.path, `${PREFIX}/visits`);
  assert.deepEqual(visits.query, [['start_date', '2025-06-01'], ['end_date', '2025-06-02'], ['page', '1'], ['per_page', '100']]);
  assert.equal(visits.headers['x-crawlwatch-api-key'], DEFAULT_API_KEY);
  assert.equal(auth.body, '{"api_key":"k"}');
  assert.equal(auth.headers['x-crawlwatch-api-key'], undefined);
  server.clearRequests();
  assert.equal(server.requests.length, 0);
});
