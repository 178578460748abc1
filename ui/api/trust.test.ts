// @vitest-environment node
// The trust and robots.txt members as a hostile or an older site may send
// them, and the rule changes sent to a real demo server over 127.0.0.1.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startDemoSite, type DemoSite } from '../views/testing/demoSite';
import { SiteRefusal } from './fetchWithAuth';
import { MonitorClient } from './monitorClient';
import { parseMonitorStats } from './parseRecords';
import { MAX_ROBOTS_CONTENT, parseRobotsRecord } from './robots';
import { parseVisitPage } from './visits';

const bot = (members: Record<string, unknown>) => ({ bot_name: 'Googlebot', category: 'seo', category_label: 'SEO', count: 100, ...members });

describe('reading', () => {
  test.each([
    ['an older plugin sends none of them', {}, { operator: '', purpose: 'other', verified_count: 0, impostor_count: 0 }],
    ['as sent', { operator: 'Google', purpose: 'search', verified_count: 90, impostor_count: 4 }, { operator: 'Google', purpose: 'search', verified_count: 90, impostor_count: 4 }],
    ['an unknown purpose claims nothing', { purpose: 'world_domination' }, { purpose: 'other' }],
    ['counts beyond the bot’s visits are cut to them', { verified_count: 1e308, impostor_count: 250 }, { verified_count: 100, impostor_count: 100 }],
    ['negative, fractional and null counts', { verified_count: -5, impostor_count: 2.7, operator: null }, { verified_count: 0, impostor_count: 2, operator: '' }],
  ])('a bot’s trust members: %s', (_case, members, expected) => {
    const [read] = parseMonitorStats({ by_bot: [bot(members)] }).by_bot;
    expect(read).toMatchObject(expected);
  });

  test('a trust member of the wrong type refuses the answer, naming it', () => {
    expect(() => parseMonitorStats({ by_bot: [bot({ impostor_count: '12' })] })).toThrow('« by_bot[0].impostor_count » doit être un nombre');
    expect(() => parseMonitorStats({ by_bot: [bot({ operator: { name: 'x' } })] })).toThrow('by_bot[0].operator');
  });

  test('impostor visits are bounded by the total, and absent when not sent', () => {
    expect(parseMonitorStats({ total_visits: 10, impostor_visits: 1e9 }).impostor_visits).toBe(10);
    expect(parseMonitorStats({ total_visits: 10 })).not.toHaveProperty('impostor_visits');
  });

  test('a visit’s user agent and verdict: absent, unknown, too long', () => {
    const visit = { visited_at: '2025-06-01 10:00:00', bot_name: 'GPTBot', category: 'geo_ai', category_label: 'GEO / IA', url: '/' };
    const page = (items: unknown[]) => parseVisitPage({ items, total: items.length, page: 1, per_page: 50, total_pages: 1 }).items;
    const [older, odd, long] = page([visit, { ...visit, verification: 'maybe' }, { ...visit, user_agent: 'x'.repeat(100_000), verification: 'impostor' }]);
    expect([older.user_agent, older.verification]).toEqual(['', 'unverified']);
    expect(odd.verification).toBe('unverified');
    expect([long.user_agent?.length, long.verification]).toEqual([2049, 'impostor']);
    expect(() => page([{ ...visit, user_agent: 42 }])).toThrow('« items[0].user_agent » doit être un texte');
  });

  test('the robots.txt record: unknown words read as no claim, counts bounded, the text cut', () => {
    const record = parseRobotsRecord({
      source: 'ftp',
      editable: 'true',
      content: 'U'.repeat(MAX_ROBOTS_CONTENT + 10),
      bots: [
        { bot_name: 'GPTBot', token: 'GPTBot', root: 'maybe', rule: 'delete', visits: 5, disallowed_visits: 1e12, last_seen: '<b>hier</b>', purpose: 'ai_training' },
        { bot_name: 'curl', root: 'partial', rule: 'refuse', visits: -3, last_seen: '2025-06-14' },
      ],
    });
    expect([record.source, record.editable, record.content.length]).toEqual(['virtual', false, MAX_ROBOTS_CONTENT]);
    expect(record.bots[0]).toMatchObject({ root: null, rule: null, visits: 5, disallowed_visits: 5, last_seen: null, purpose: 'ai_training' });
    expect(record.bots[1]).toMatchObject({ token: '', operator: '', root: 'partial', rule: 'refuse', visits: 0, last_seen: '2025-06-14', purpose: 'other' });
    expect(() => parseRobotsRecord({ bots: { GPTBot: {} } })).toThrow('« bots » doit être une liste');
    expect(() => parseRobotsRecord({ bots: [{ visits: 1 }] })).toThrow('« bots[0].bot_name » est absent');
  });
});

describe('against the demo server', () => {
  const client = new MonitorClient();
  let demo: DemoSite;
  const range = { start: '2025-06-01', end: '2025-06-15' };

  beforeAll(async () => {
    demo = await startDemoSite({ today: '2025-06-15' });
  });
  afterAll(() => demo.close());

  test('a rule is POSTed as JSON with the key in its header, and the answer is the new record', async () => {
    const site = { url: demo.url, apiKey: demo.apiKey };
    demo.clearRequests();
    const record = await client.setRobotsRule(site, 'GPTBot', 'block', range);
    const [request] = demo.requests;
    expect(request.method).toBe('POST');
    expect(request.headers['x-crawlwatch-api-key']).toBe(demo.apiKey);
    expect(request.headers['content-type']).toBe('application/json');
    expect(JSON.parse(request.body)).toEqual({ token: 'GPTBot', action: 'block' });
    expect(request.query).toEqual([['start_date', range.start], ['end_date', range.end]]);
    expect(JSON.stringify(request.query) + request.body).not.toContain(demo.apiKey);
    expect(record.bots.find((b) => b.bot_name === 'GPTBot')).toMatchObject({ root: 'blocked', rule: 'block' });
    expect(record.content).toContain('User-agent: GPTBot\nDisallow: /');
    expect((await client.getRobots(site, range.start, range.end)).content).toBe(record.content);
    await client.setRobotsRule(site, 'GPTBot', 'clear', range);
  });

  test.each([
    ['remote changes off', '/_fail/remote-rules-off', 'block', 403, /Réglages → Crawlwatch Monitor/],
    ['a robots.txt file', '/_fail/robots-file', 'allow', 409, /^robots\.txt est un fichier du site : modifiez-le sur le serveur$/],
    ['an unknown action', '', 'forbid', 400, /block, allow, refuse ou clear/],
  ])('%s: refused with the site’s message and status', async (_case, prefix, action, status, message) => {
    const refusal = await client
      .setRobotsRule({ url: demo.url + prefix, apiKey: demo.apiKey }, 'GPTBot', action as 'block', range)
      .catch((error: unknown) => error);
    expect(refusal).toBeInstanceOf(SiteRefusal);
    expect((refusal as SiteRefusal).status).toBe(status);
    expect((refusal as SiteRefusal).message).toMatch(message);
  });
});
