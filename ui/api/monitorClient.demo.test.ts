// @vitest-environment node
// The client against the demo companion server: the same failure messages as
// against a real plugin, for the failure kinds a site actually produces.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { startDemoSite, type DemoSite } from '../views/testing/demoSite';
import { MonitorClient } from './monitorClient';

const client = new MonitorClient();
let demo: DemoSite;

beforeAll(async () => {
  demo = await startDemoSite({ today: '2024-06-30' });
});
afterAll(() => demo.close());

describe('against the demo server', () => {
  test('a full round: ping, authenticate, statistics with the key in its header only', async () => {
    const site = { url: demo.url, apiKey: demo.apiKey };
    expect((await client.ping(demo.url)).site).toBe('Blog de démonstration');
    expect(await client.authenticate(demo.url, demo.apiKey)).toBe(true);
    expect(await client.authenticate(demo.url, 'mauvaise-cle')).toBe(false);
    demo.clearRequests();
    const stats = await client.getStats(site, '2024-06-01', '');
    expect(stats.total_visits).toBe(stats.by_category.reduce((sum, c) => sum + c.count, 0));
    const [request] = demo.requests.filter((r) => r.method === 'GET');
    expect(request.query).toEqual([['start_date', '2024-06-01']]);
    expect(request.headers['x-crawlwatch-api-key']).toBe(demo.apiKey);
    expect(JSON.stringify(request.query)).not.toContain(demo.apiKey);
  });

  test.each([
    ['a wrong key', 'none', 'bad-key', 'Clé API invalide ou manquante.'],
    ['an HTML error page', 'html500', null, 'Erreur inconnue'],
    ['a refusal with an empty message', 'empty-message', null, 'HTTP 401'],
    ['a refusal without a message', 'no-message', null, 'HTTP 403'],
  ])('%s fails with the expected message', async (_case, mode, key, message) => {
    demo.setFailMode(mode === 'none' ? null : mode);
    try {
      await expect(client.getDatabaseInfo({ url: demo.url, apiKey: key ?? demo.apiKey })).rejects.toThrow(message);
    } finally {
      demo.setFailMode(null);
    }
  });

  test('answers of the wrong shape fail with a clear message instead of a partial record', async () => {
    for (const mode of ['wrong-types', 'missing']) {
      demo.setFailMode(mode);
      try {
        await expect(client.getStats({ url: demo.url, apiKey: demo.apiKey }, '2024-06-01', '2024-06-30')).rejects.toThrow(
          /^Réponse invalide/,
        );
      } finally {
        demo.setFailMode(null);
      }
    }
  });

  test('a plugin answering 404 to ping is "Site non accessible"', async () => {
    await expect(client.ping(`${demo.url}/ailleurs`)).rejects.toThrow('Site non accessible');
  });
});
