// @vitest-environment node
// The client against sites that lie: redirects to another origin, answers
// without end or without bound, unreachable addresses. Real HTTP servers on
// 127.0.0.1; a second one stands for the origin the key must never reach.
import { afterAll, beforeAll, beforeEach, describe, expect, test } from 'vitest';
import { REDIRECT_LOOP, REDIRECT_UNREACHABLE, TIMED_OUT, TOO_LARGE } from './messages';
import { MonitorClient } from './monitorClient';
import { forgetRedirects, mayCarryKey } from './redirects';
import { startTestSiteServer, type RecordedRequest, type TestSiteServer } from './testSiteServer';
import type { FetchLike } from './transport';

const KEY = 'cle-secrete-hostile-42';
const PREFIX = '/wp-json/crawlwatch-monitor/v1';
const STATS = { total_visits: 3 };

let site: TestSiteServer;
let elsewhere: TestSiteServer;

beforeAll(async () => {
  [site, elsewhere] = await Promise.all([startTestSiteServer(), startTestSiteServer()]);
});
afterAll(() => Promise.all([site.close(), elsewhere.close()]));
beforeEach(() => {
  forgetRedirects();
  site.requests.length = 0;
  elsewhere.requests.length = 0;
  elsewhere.respond(() => ({ json: { authenticated: true, total_visits: 999, site: 'Ailleurs' } }));
});

/**
 * What WebKit gives for redirect "manual": an opaque redirect, no status, no
 * headers. The client must then learn the target some other way.
 */
const likeWebKit: FetchLike = async (input, init) => {
  const response = await fetch(input, init);
  if (init.redirect !== 'manual' || response.status < 300 || response.status > 399) return response;
  await response.body?.cancel();
  return { type: 'opaqueredirect', status: 0, ok: false, url: String(input), headers: new Headers(), body: null } as unknown as Response;
};

const engines: Array<[string, MonitorClient]> = [
  ['a plain HTTP stack', new MonitorClient()],
  ['an engine with opaque redirects', new MonitorClient(likeWebKit)],
];

function carriesKey(request: RecordedRequest): boolean {
  return request.headers['x-crawlwatch-api-key'] !== undefined || request.body.includes(KEY) || request.url.includes(KEY);
}

describe('redirects of requests that carry the key', () => {
  const cases = engines.flatMap(([engine, client]) =>
    [301, 302, 307, 308].map((status) => [engine, status, client] as const),
  );

  test.each(cases)('with %s, a %i to another origin sends the key nowhere and names the target', async (_e, status, client) => {
    site.respond((request) => ({ status, headers: { Location: elsewhere.baseUrl + request.url }, text: '' }));
    const expected = `Le site redirige vers ${elsewhere.baseUrl} : la clé n'y est pas envoyée.`;
    await expect(client.getStats({ url: site.baseUrl, apiKey: KEY }, '', '')).rejects.toThrow(new Error(expected));
    await expect(client.authenticate(site.baseUrl, KEY)).rejects.toThrow(new Error(expected));
    expect(elsewhere.requests.filter(carriesKey)).toEqual([]);
  });

  test.each(engines)('with %s, a redirect within the site is followed with the key', async (_e, client) => {
    site.respond((request) =>
      request.url.startsWith('/moved')
        ? { json: request.url.endsWith('/auth') ? { authenticated: request.body.includes(KEY) } : STATS }
        : { status: 307, headers: { Location: '/moved' + request.url }, text: '' },
    );
    await expect(client.getStats({ url: site.baseUrl, apiKey: KEY }, '', '')).resolves.toMatchObject(STATS);
    await expect(client.authenticate(site.baseUrl, KEY)).resolves.toBe(true);
    const keyed = site.requests.filter((r) => r.headers['x-crawlwatch-api-key'] === KEY);
    expect(keyed.map((r) => r.url)).toContain(`/moved${PREFIX}/stats`);
  });

  // A site that redirects to itself costs one probe per origin, not one per request, and is named for what it does.
  test.each(engines)('with %s, a redirect loop is named, and learnt once for the origin', async (engine, client) => {
    site.respond((request) => ({ status: 307, headers: { Location: request.url }, text: '' }));
    const expected = engine === 'a plain HTTP stack' ? REDIRECT_LOOP : REDIRECT_UNREACHABLE;
    const access = { url: site.baseUrl, apiKey: KEY };
    await expect(client.getStats(access, '2025-06-01', '2025-06-30')).rejects.toThrow(new Error(expected));
    const first = site.requests.length;
    await expect(client.getStats(access, '2025-06-01', '2025-06-30')).rejects.toThrow(new Error(expected));
    await expect(client.getDatabaseInfo(access)).rejects.toThrow(new Error(expected));
    expect(site.requests.length - first).toBe(2);
    // The probe carries neither the key nor the query (the dates asked for).
    const probes = site.requests.filter((r) => !carriesKey(r));
    expect(probes.every((r) => !r.url.includes('?'))).toBe(true);
  });

  test('an http address moved to https on the same host is followed, with the key', async () => {
    const calls: Array<{ url: string; key: string | null }> = [];
    const fake: FetchLike = async (input, init) => {
      const url = String(input);
      calls.push({ url, key: new Headers(init.headers).get('X-Crawlwatch-API-Key') });
      if (url.startsWith('http:')) {
        return new Response(null, { status: 301, headers: { Location: url.replace('http:', 'https:') } });
      }
      return new Response(JSON.stringify(STATS), { status: 200 });
    };
    await expect(new MonitorClient(fake).getStats({ url: 'http://blog.example', apiKey: KEY }, '', '')).resolves.toMatchObject(STATS);
    expect(calls).toEqual([
      { url: `http://blog.example${PREFIX}/stats`, key: KEY },
      { url: `https://blog.example${PREFIX}/stats`, key: KEY },
    ]);
  });

  test.each([
    ['the same origin', 'http://a.example:8080/x', 'http://a.example:8080/y', true],
    ['http to https on the same host', 'http://a.example/x', 'https://a.example/x', true],
    ['https down to http', 'https://a.example/x', 'http://a.example/x', false],
    ['another port', 'http://127.0.0.1:8080/x', 'http://127.0.0.1:8081/x', false],
    ['http to https on another port', 'http://a.example:8080/x', 'https://a.example:8443/x', false],
    ['another host', 'https://a.example/x', 'https://b.example/x', false],
    ['a sub-domain', 'https://a.example/x', 'https://www.a.example/x', false],
    ['a data address', 'https://a.example/x', 'data:application/json,{}', false],
    ['the same origin with a password', 'https://a.example/x', 'https://u:p@a.example/x', false],
  ])('a key may follow %s: %s → %s is %s', (_case, from, to, allowed) => {
    expect(mayCarryKey(new URL(from), new URL(to))).toBe(allowed);
  });

  test('ping may follow a redirect and tells the origin that answered', async () => {
    site.respond((request) => ({ status: 302, headers: { Location: elsewhere.baseUrl + request.url }, text: '' }));
    await expect(new MonitorClient().ping(site.baseUrl)).resolves.toEqual({ site: 'Ailleurs', origin: elsewhere.baseUrl });
  });
});

describe('answers without bound', () => {
  const small = new MonitorClient(undefined, { timeLimitMs: () => 300, maxBodyBytes: 64 * 1024 });

  test('a body that stalls after its first byte fails once the time limit has passed', async () => {
    site.respond(() => ({ raw: (res) => res.writeHead(200, { 'Content-Type': 'application/json' }).write('{') }));
    const started = Date.now();
    await expect(small.getStats({ url: site.baseUrl, apiKey: KEY }, '', '')).rejects.toThrow(new Error(TIMED_OUT));
    await expect(small.ping(site.baseUrl)).rejects.toThrow(new Error(TIMED_OUT));
    expect(Date.now() - started).toBeLessThan(3000);
  });

  test('an answer whose headers never come fails once the time limit has passed', async () => {
    site.respond(() => ({ raw: () => undefined }));
    await expect(small.authenticate(site.baseUrl, KEY)).rejects.toThrow(new Error(TIMED_OUT));
  });

  test('an announced length over the limit is refused before reading', async () => {
    site.respond(() => ({
      raw: (res) => res.writeHead(200, { 'Content-Length': String(100 * 1024 * 1024) }).write('{"total_visits":'),
    }));
    await expect(new MonitorClient().getStats({ url: site.baseUrl, apiKey: KEY }, '', '')).rejects.toThrow(new Error(TOO_LARGE));
  });

  test('a body streamed past 16 MB without a length is cut off', async () => {
    const chunk = Buffer.alloc(1024 * 1024, 0x20);
    site.respond(() => ({
      raw: (res) => {
        res.writeHead(200, { 'Content-Type': 'application/json' });
        let sent = 0;
        const more = (): void => {
          while (sent < 40 && res.write(chunk)) sent += 1;
          if (sent < 40) res.once('drain', () => ((sent += 1), more()));
          else res.end();
        };
        more();
      },
    }));
    await expect(new MonitorClient().getStats({ url: site.baseUrl, apiKey: KEY }, '', '')).rejects.toThrow(new Error(TOO_LARGE));
  });

  test('an answer just under the limit is read', async () => {
    site.respond(() => ({ json: { total_visits: 1, padding: 'x'.repeat(60 * 1024) } }));
    await expect(small.getStats({ url: site.baseUrl, apiKey: KEY }, '', '')).resolves.toMatchObject({ total_visits: 1 });
  });
});

test('an unreachable site fails with a French explanation followed by the engine’s words', async () => {
  const closed = await startTestSiteServer();
  await closed.close();
  const error = (await new MonitorClient().getDatabaseInfo({ url: closed.baseUrl, apiKey: KEY }).catch((e: unknown) => e)) as Error;
  expect(error.message).toMatch(
    /^Impossible de joindre le site\u202F: vérifiez l'adresse, la connexion, et que le plugin autorise l'application \(CORS\)\. \(.+\)$/,
  );
  expect(error.message).not.toContain(KEY);
});
