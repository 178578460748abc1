// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import { SiteRefusal } from './fetchWithAuth';
import { MonitorClient } from './monitorClient';
import { startTestSiteServer, type Answer, type TestSiteServer } from './testSiteServer';
import { MAX_RANKED, parseMonitorStats, parseReferralReport } from './parseRecords';

const KEY = 'cle-secrete-0123456789';
const PREFIX = '/wp-json/crawlwatch-monitor/v1';
const OWN_MESSAGES = ['Erreur inconnue', 'Site non accessible'];

const client = new MonitorClient();
let server: TestSiteServer;
let site: { url: string; apiKey: string };

// Well-formed answers for each path, so that every operation can succeed.
const validAnswers: Record<string, unknown> = {
  '/stats': { total_visits: 0 },
  '/referrals': { total: 0 },
  '/visits': { items: [] },
  '/compare': {
    period1: { start: '2024-05-01', end: '2024-05-31', total: 10 },
    period2: { start: '2024-06-01', end: '2024-06-30', total: 15 },
    diff: 5,
  },
  '/database': { total_rows: 3 },
  '/months': ['2024-05'],
  '/categories': [],
  '/ping': { site: 'Mon blog' },
  '/auth': { authenticated: true },
};

function answerFor(url: string): Answer {
  const path = url.split('?')[0].replace(/^\/+/, '/').slice(PREFIX.length);
  return path in validAnswers ? { json: validAnswers[path] } : { status: 404, json: { message: 'Introuvable' } };
}

/** Status and body for every request, whatever its path. */
function answerAll(answer: Answer): void {
  server.respond(() => answer);
}

beforeAll(async () => {
  server = await startTestSiteServer();
  site = { url: server.baseUrl, apiKey: KEY };
});

afterAll(() => server.close());

beforeEach(() => {
  server.requests.length = 0;
  server.respond((request) => answerFor(request.url));
});

describe('authenticated requests', () => {
  test.each([
    ['getStats', () => client.getStats(site, '2024-05-01', '2024-05-31'), '/stats?start_date=2024-05-01&end_date=2024-05-31'],
    // Empty dates are left out entirely, not sent as "name=".
    ['getStats without dates', () => client.getStats(site, '', ''), '/stats'],
    ['getStats without end', () => client.getStats(site, '2024-05-01', ''), '/stats?start_date=2024-05-01'],
    ['getStats for one bot', () => client.getStats(site, '2024-05-01', '2024-05-31', undefined, 'Meta-ExternalAgent/1.1 & co'), '/stats?start_date=2024-05-01&end_date=2024-05-31&bot=Meta-ExternalAgent%2F1.1+%26+co'],
    ['getReferrals', () => client.getReferrals(site, '2024-05-01', '2024-05-31'), '/referrals?start_date=2024-05-01&end_date=2024-05-31'],
    ['getVisits defaults', () => client.getVisits(site, '2024-05-01', '2024-05-31'), '/visits?start_date=2024-05-01&end_date=2024-05-31&page=1&per_page=100'],
    [
      'getVisits with a category needing encoding',
      () => client.getVisits(site, '2024-05-01', '2024-05-31', 3, 20, 'a b&c=d'),
      '/visits?start_date=2024-05-01&end_date=2024-05-31&page=3&per_page=20&bot_category=a+b%26c%3Dd',
    ],
    [
      'getComparison',
      () => client.getComparison(site, '2024-05-01', '2024-05-31', '2024-06-01', '2024-06-30'),
      '/compare?period1_start=2024-05-01&period1_end=2024-05-31&period2_start=2024-06-01&period2_end=2024-06-30',
    ],
    ['getDatabaseInfo', () => client.getDatabaseInfo(site), '/database'],
    ['getMonths', () => client.getMonths(site), '/months'],
    ['getCategories', () => client.getCategories(site), '/categories'],
  ])('%s sends GET %s with the key in its header only', async (_name, call, pathAndQuery) => {
    await call();
    expect(server.requests).toHaveLength(1);
    const [request] = server.requests;
    expect(request.method).toBe('GET');
    expect(request.url).toBe(PREFIX + pathAndQuery);
    expect(request.headers['x-crawlwatch-api-key']).toBe(KEY);
    expect(request.url).not.toContain(KEY);
    expect(request.headers.cookie).toBeUndefined();
  });

  test('a base address ending in "/" is not corrected', async () => {
    await client.getDatabaseInfo({ url: server.baseUrl + '/', apiKey: KEY });
    expect(server.requests[0].url).toBe('/' + PREFIX + '/database');
  });

  test('a cookie set by the site is never sent back', async () => {
    server.respond((request) => ({ ...answerFor(request.url), headers: { 'Set-Cookie': 'session=abc; Path=/' } }));
    await client.getDatabaseInfo(site);
    await client.getDatabaseInfo(site);
    expect(server.requests.map((r) => r.headers.cookie)).toEqual([undefined, undefined]);
  });

  test('getVisits, getMonths and getCategories yield the parsed answer as is', async () => {
    await expect(client.getVisits(site, '', '')).resolves.toEqual({ items: [] });
    await expect(client.getMonths(site)).resolves.toEqual(['2024-05']);
    await expect(client.getCategories(site)).resolves.toEqual([]);
  });

  test.each<[string, Answer, string]>([
    ['an HTML error page', { status: 500, text: '<html><body>Erreur fatale</body></html>' }, 'Erreur inconnue'],
    ['an empty body', { status: 502, text: '' }, 'Erreur inconnue'],
    ['a JSON message', { status: 401, json: { code: 'rest_forbidden', message: 'Clé API invalide' } }, 'Clé API invalide'],
    ['an empty message', { status: 401, json: { message: '' } }, 'HTTP 401'],
    ['a message that is not text', { status: 404, json: { message: 7 } }, 'HTTP 404'],
    ['JSON null', { status: 403, json: null }, 'HTTP 403'],
    ['a JSON number', { status: 403, json: 42 }, 'HTTP 403'],
    ['a JSON array', { status: 500, json: ['message'] }, 'HTTP 500'],
  ])('a refusal with %s fails with %j', async (_case, answer, message) => {
    answerAll(answer);
    // The status goes with the message, so a view can tell a refused key from a broken site.
    await expect(client.getStats(site, '2024-05-01', '2024-05-31')).rejects.toThrow(new SiteRefusal(message, answer.status ?? 200));
  });

  test('a successful answer that is not JSON fails with the parser’s description', async () => {
    answerAll({ status: 200, text: '<html>WordPress</html>' });
    const error = await client.getStats(site, '', '').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).toMatch(/JSON/);
    expect(OWN_MESSAGES).not.toContain((error as Error).message);
  });

  test('a server message echoing the key is shown with the key masked', async () => {
    answerAll({ status: 401, json: { message: `Clé ${KEY} refusée` } });
    await expect(client.getStats(site, '', '')).rejects.toThrow(new SiteRefusal('Clé ••• refusée', 401));
  });

  test('a key the platform refuses as a header value fails without quoting the key', async () => {
    const badKey = 'cle\nsecrete';
    const error = await client.getDatabaseInfo({ url: server.baseUrl, apiKey: badKey }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).not.toContain(badKey);
    expect((error as Error).message).not.toContain('secrete');
    expect(server.requests).toHaveLength(0);
  });
});

describe('ping', () => {
  test('GETs /ping without any key and yields the site name', async () => {
    await expect(client.ping(server.baseUrl)).resolves.toEqual({ site: 'Mon blog', origin: server.baseUrl });
    expect(server.requests[0]).toMatchObject({ method: 'GET', url: PREFIX + '/ping' });
    expect(server.requests[0].headers['x-crawlwatch-api-key']).toBeUndefined();
  });

  test.each<[string, Answer]>([
    ['404 from a site without the plugin', { status: 404, text: 'Not found' }],
    ['500 with a JSON message', { status: 500, json: { message: 'Erreur interne' } }],
  ])('fails with "Site non accessible" on %s', async (_case, answer) => {
    answerAll(answer);
    await expect(client.ping(server.baseUrl)).rejects.toThrow(new Error('Site non accessible'));
  });

  test('a successful answer that is not JSON fails with the parser’s description', async () => {
    answerAll({ status: 200, text: '<!doctype html>' });
    await expect(client.ping(server.baseUrl)).rejects.toThrow(/JSON/);
  });
});

describe('authenticate', () => {
  test('POSTs the key as a JSON body, never in a header or the address', async () => {
    await client.authenticate(server.baseUrl, KEY);
    const [request] = server.requests;
    expect(request).toMatchObject({ method: 'POST', url: PREFIX + '/auth', body: `{"api_key":"${KEY}"}` });
    expect(request.headers['content-type']).toBe('application/json');
    expect(request.headers['x-crawlwatch-api-key']).toBeUndefined();
    expect(request.headers.cookie).toBeUndefined();
  });

  test.each<[string, boolean, Answer]>([
    ['authenticated true', true, { json: { authenticated: true } }],
    ['authenticated false', false, { json: { authenticated: false } }],
    ['the string "true"', false, { json: { authenticated: 'true' } }],
    ['the number 1', false, { json: { authenticated: 1 } }],
    ['no member', false, { json: {} }],
    ['JSON null', false, { json: null }],
    ['JSON true alone', false, { json: true }],
    ['a 403 refusal', false, { status: 403, json: { message: 'Clé invalide' } }],
    // A refusal's body is not read, so even an "accepted" body there is a refusal.
    ['a 401 claiming success', false, { status: 401, json: { authenticated: true } }],
    ['a 500 HTML page', false, { status: 500, text: '<html></html>' }],
  ])('%s yields %s', async (_case, accepted, answer) => {
    answerAll(answer);
    await expect(client.authenticate(server.baseUrl, KEY)).resolves.toBe(accepted);
  });

  test('a successful answer that is not JSON fails', async () => {
    answerAll({ status: 200, text: 'OK' });
    await expect(client.authenticate(server.baseUrl, KEY)).rejects.toThrow(/JSON/);
  });
});

describe('requests that cannot be sent', () => {
  const calls = {
    getStats: (url: string) => client.getStats({ url, apiKey: KEY }, '2024-05-01', '2024-05-31'),
    ping: (url: string) => client.ping(url),
    authenticate: (url: string) => client.authenticate(url, KEY),
  };

  test.each(Object.entries(calls))('%s with an address that is not absolute fails before any request', async (_name, call) => {
    const error = await call('monsite.fr').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(Error);
    expect(server.requests).toHaveLength(0);
  });

  test.each(
    Object.entries(calls).flatMap(([name, call]) =>
      ['data:application/json,{"site":"x","authenticated":true}#', 'file:///etc/hosts', 'URL_WITH_PASSWORD'].map(
        (address) => [name, address, call] as const,
      ),
    ),
  )('%s refuses %s before any request', async (_name, address, call) => {
    const target = address === 'URL_WITH_PASSWORD' ? server.baseUrl.replace('//', '//user:secretpw@') : address;
    const error = await call(target).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).not.toContain('secretpw');
    expect(server.requests).toHaveLength(0);
  });

  test.each(Object.entries(calls))('%s to a closed port fails with the platform’s message', async (_name, call) => {
    const closed = await startTestSiteServer();
    await closed.close();
    const error = await call(closed.baseUrl).catch((e: unknown) => e);
    // authenticate must fail too, not yield false.
    expect(error).toBeInstanceOf(Error);
    const message = (error as Error).message;
    expect(message).not.toBe('');
    expect(OWN_MESSAGES).not.toContain(message);
    expect(message).not.toContain(KEY);
  });
});

describe('reading records', () => {
  test('stats: absent or null lists become empty, unknown members are dropped', async () => {
    answerAll({ json: { by_day: null, by_category: [{ category: 'crawler_x', label: 'Autre', count: 4, share: 1 }], extra: true } });
    await expect(client.getStats(site, '', '')).resolves.toEqual({
      by_day: [],
      by_category: [{ category: 'crawler_x', label: 'Autre', count: 4 }],
      by_bot: [],
      top_urls: [],
      by_status: [],
      top_errors: [],
    });
  });

  test('stats: answers by status, error pages and seen days; absent days stay absent, null ones mean never seen', async () => {
    const bots = [
      { bot_name: 'GPTBot', category: 'geo_ai', category_label: 'GEO / IA', count: 5, first_seen: '2024-05-20', last_seen: '2024-05-31' },
      { bot_name: 'Bingbot', category: 'seo', category_label: 'SEO', count: 2 },
    ];
    const statuses = [{ status_class: '2xx', count: 6 }, { status_class: '4xx', count: 1 }];
    const errors = [{ url: '/ancien/', status: 404, count: 1 }];
    answerAll({ json: { by_bot: bots, by_status: statuses, top_errors: errors, first_seen: null, last_seen: null } });
    await expect(client.getStats(site, '', '')).resolves.toEqual({
      by_day: [],
      by_category: [],
      // A plugin that does not check its crawlers: nothing verified, no operator.
      by_bot: bots.map((bot) => ({ ...bot, operator: '', purpose: 'other', verified_count: 0, impostor_count: 0 })),
      top_urls: [],
      by_status: statuses,
      top_errors: errors,
      first_seen: null,
      last_seen: null,
    });
  });

  test('comparison: diff_percent is kept as sent, and absent or null reads as null', async () => {
    const summary = { start: '2024-05-01', end: '2024-05-31', total: 8 };
    answerAll({
      json: {
        period1: summary,
        period2: summary,
        diff: 0,
        diff_percent: 12.5,
        by_category: [{ label: 'SEO', category: 'seo', period1: 1, period2: 2, diff: 1 }],
        by_bot: [{ bot_name: 'Googlebot', period1: 2, period2: 1, diff: -1, diff_percent: null }],
      },
    });
    await expect(client.getComparison(site, '', '', '', '')).resolves.toEqual({
      period1: summary,
      period2: summary,
      diff: 0,
      diff_percent: 12.5,
      by_category: [{ label: 'SEO', period1: 1, period2: 2, diff: 1, diff_percent: null }],
      by_bot: [{ bot_name: 'Googlebot', period1: 2, period2: 1, diff: -1, diff_percent: null }],
    });
  });

  test('referrals: a missing or null ratio reads as null, lists as sent', async () => {
    const sources = [{ source: 'ChatGPT', operator: 'OpenAI', count: 3 }];
    answerAll({
      json: {
        total: 3,
        by_source: sources,
        by_day: null,
        by_operator: [
          { operator: 'OpenAI', crawls: 30, referrals: 3, pages_per_referral: 10 },
          { operator: 'Amazon', crawls: 12, referrals: 0, pages_per_referral: null },
          { operator: 'Common Crawl', crawls: 5, referrals: 0 },
        ],
      },
    });
    await expect(client.getReferrals(site, '', '')).resolves.toEqual({
      total: 3,
      by_source: sources,
      by_day: [],
      top_pages: [],
      by_operator: [
        { operator: 'OpenAI', crawls: 30, referrals: 3, pages_per_referral: 10 },
        { operator: 'Amazon', crawls: 12, referrals: 0, pages_per_referral: null },
        { operator: 'Common Crawl', crawls: 5, referrals: 0, pages_per_referral: null },
      ],
    });
  });

  test.each([
    ['a number', 12.5],
    ['a text', '12.50'],
  ])('database size given as %s is kept as sent', async (_case, size) => {
    answerAll({ json: { size_mb: size, total_rows: 9 } });
    await expect(client.getDatabaseInfo(site)).resolves.toEqual({ size_mb: size, total_rows: 9 });
  });

  const period = { start: '2024-05-01', end: '2024-05-31', total: 1 };
  const read: Record<string, () => Promise<unknown>> = {
    stats: () => client.getStats(site, '', ''),
    referrals: () => client.getReferrals(site, '', ''),
    comparison: () => client.getComparison(site, '', '', '', ''),
    database: () => client.getDatabaseInfo(site),
    ping: () => client.ping(site.url),
  };
  test.each<[string, unknown, string]>([
    ['stats', [], 'la réponse n’est pas un objet JSON'],
    ['stats', null, 'la réponse n’est pas un objet JSON'],
    ['stats', 'ok', 'la réponse n’est pas un objet JSON'],
    ['stats', { total_visits: '12' }, '« total_visits » doit être un nombre'],
    ['stats', { by_day: {} }, '« by_day » doit être une liste'],
    ['stats', { by_day: [{ date: '2024-05-01', category: 'seo' }] }, '« by_day[0].count » est absent'],
    [
      'stats',
      { by_bot: [{ bot_name: 'Bingbot', category: 'seo', category_label: 'SEO', count: 1 }, 5] },
      '« by_bot[1] » doit être un objet',
    ],
    ['stats', { top_urls: [{ url: null, count: 1 }] }, '« top_urls[0].url » doit être un texte'],
    ['stats', { by_status: [{ status_class: '4xx', count: '1' }] }, '« by_status[0].count » doit être un nombre'],
    ['stats', { top_errors: [{ url: '/a', count: 1 }] }, '« top_errors[0].status » est absent'],
    ['stats', { first_seen: '<img src=x onerror=alert(1)>' }, '« first_seen » doit être une date AAAA-MM-JJ'],
    [
      'stats',
      { by_bot: [{ bot_name: 'Bingbot', category: 'seo', category_label: 'SEO', count: 1, last_seen: 20240501 }] },
      '« by_bot[0].last_seen » doit être une date AAAA-MM-JJ',
    ],
    ['referrals', { total: '3' }, '« total » doit être un nombre'],
    ['referrals', { by_source: { ChatGPT: 3 } }, '« by_source » doit être une liste'],
    ['referrals', { by_day: [{ source: 'Claude', count: 1 }] }, '« by_day[0].date » est absent'],
    [
      'referrals',
      { by_operator: [{ operator: 'OpenAI', crawls: 30, referrals: 3, pages_per_referral: '10,0' }] },
      '« by_operator[0].pages_per_referral » doit être un nombre',
    ],
    ['comparison', { period2: period, diff: 0 }, '« period1 » est absent'],
    ['comparison', { period1: period, period2: { ...period, total: '1' }, diff: 0 }, '« period2.total » doit être un nombre'],
    ['comparison', { period1: period, period2: period, diff: 0, diff_percent: '12 %' }, '« diff_percent » doit être un nombre'],
    [
      'comparison',
      { period1: period, period2: period, diff: 0, by_bot: [{ period1: 1, period2: 1, diff: 0 }] },
      '« by_bot[0].bot_name » est absent',
    ],
    ['database', { size_mb: 1 }, '« total_rows » est absent'],
    ['database', { size_mb: true, total_rows: 1 }, '« size_mb » doit être un nombre ou un texte'],
    ['ping', { name: 'Mon blog' }, '« site » est absent'],
  ])('malformed %s answer %j fails with one clear message', async (record, json, detail) => {
    answerAll({ json });
    await expect(read[record]()).rejects.toThrow(new Error(`Réponse invalide du site\u202F: ${detail}`));
  });
});

// A hostile site's rankings of thousands of long addresses: the page builds only what a view can show.
test('rankings keep their first entries only, in the site’s order', () => {
  const ranked = Array.from({ length: 4_000 }, (_, i) => ({ url: `/${i}`, count: 4_000 - i }));
  const errors = ranked.map((page) => ({ ...page, status: 404 }));
  const stats = parseMonitorStats({ top_urls: ranked, top_errors: errors });
  const referrals = parseReferralReport({ top_pages: ranked });
  for (const list of [stats.top_urls, stats.top_errors, referrals.top_pages]) {
    expect(list?.map((page) => page.url)).toEqual(ranked.slice(0, MAX_RANKED).map((page) => page.url));
  }
  // How many there were stays known, for the tables' « … et N autres ».
  expect([stats.top_urls_sent, referrals.top_pages_sent]).toEqual([4_000, 4_000]);
  expect(parseMonitorStats({ top_urls: ranked.slice(0, MAX_RANKED) })).not.toHaveProperty('top_urls_sent');
  // A bad entry beyond the kept ones refuses nothing: it is never read.
  expect(() => parseMonitorStats({ top_urls: [...ranked.slice(0, MAX_RANKED), { url: null }] })).not.toThrow();
});
