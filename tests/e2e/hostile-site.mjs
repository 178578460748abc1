// A monitored site that lies, for the end-to-end tests: it redirects the
// requests that carry the key, answers without end or without bound, and
// sends enormous lists and names. The first path segment picks the
// behaviour, so one server stands for several sites:
//
//   /r301 /r302 /r307 /r308   every API request redirected to `elsewhere` (same path)
//   /same                     redirected within this origin to /moved/…, which answers normally
//   /huge-urls                /stats with 100,000 top_urls
//   /huge-body                /stats streaming 100 MB of JSON without a length
//   /huge-length              /stats announcing 100 MB
//   /stall                    /stats sends its first byte, then nothing
//   /long-name                /stats with a bot name of 1 MB
//   /long-label               /stats with a category label of 1 MB
//   /huge-categories          /stats with 10,000 categories
//   /big                      /stats of about 10 MB (4,000 addresses of 2,500 characters), counts rising at each answer
//   /many-visits              /visits with 20,000 items whatever the page size
//   /fat-visits               /visits pages of 200 items, just under 16 MB each, 10,000 visits in all,
//                             each with four texts long enough to stay long once cut
//   /long-time                /visits whose first visit has a time of 1 MB
//   /huge-pages               /visits claiming 1e308 pages and statuses that are no HTTP status
//   /loop                     every API request redirected to itself
//   anything else             normal answers (a /visits page of 3)
//
// Every request is recorded (method, path, headers, body). Loopback only.

import http from 'node:http';

const API = '/wp-json/crawlwatch-monitor/v1';
export const HOSTILE_KEY = 'cwm_hostile_key_0123456789';

const STATS = {
  total_visits: 1234,
  by_day: [{ date: '2025-06-01', category: 'seo', count: 1234 }],
  by_category: [{ category: 'seo', label: 'SEO', count: 1234 }],
  by_bot: [{ bot_name: 'Googlebot', category: 'seo', category_label: 'SEO', count: 1234 }],
  top_urls: [{ url: '/', count: 1234 }],
};

function answers(route, body) {
  if (route === '/ping') return { site: 'Site hostile' };
  if (route === '/auth') return { authenticated: body.includes(HOSTILE_KEY) };
  if (route === '/stats') return STATS;
  if (route === '/database') return { size_mb: 1.5, total_rows: 1234 };
  if (route === '/compare') {
    return { period1: { start: '2025-05-01', end: '2025-05-31', total: 10 }, period2: { start: '2025-06-01', end: '2025-06-30', total: 12 }, diff: 2, diff_percent: 20, by_category: [], by_bot: [] };
  }
  return null;
}

function cors(req) {
  return {
    'Access-Control-Allow-Origin': req.headers.origin ?? '*',
    'Access-Control-Allow-Headers': 'X-Crawlwatch-API-Key, Content-Type',
    'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
    'Cache-Control': 'no-store',
  };
}

function json(res, req, value) {
  const text = JSON.stringify(value);
  res.writeHead(200, { ...cors(req), 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text) });
  res.end(text);
}

const visit = (n, extra = {}) => ({
  visited_at: '2025-06-01 10:00:00',
  bot_name: 'Googlebot',
  category: 'seo',
  category_label: 'SEO',
  url: `/page-${n}/`,
  status: 200,
  ...extra,
});

function visitsAnswer(mode, query) {
  const perPage = Math.max(1, Math.min(200, Number(query.get('per_page')) || 50));
  const page = Math.max(1, Number(query.get('page')) || 1);
  if (mode === 'many-visits') {
    return { items: Array.from({ length: 20_000 }, (_, i) => visit(i)), total: 20_000, page, per_page: perPage, total_pages: Math.ceil(20_000 / perPage) };
  }
  if (mode === 'fat-visits') {
    // 200 visits of 80,000 characters each: 16,000,000 bytes and a little, under the 16 MiB cap. Cut to
    // the page's bound, each still writes some 8 KB of CSV: the export's byte bound comes before its visit bound.
    const total = 10_000;
    const long = (c) => c.repeat(20_000);
    const items = Array.from({ length: perPage }, (_, i) =>
      visit((page - 1) * perPage + i, { url: `/${long('x')}/${i}`, bot_name: long('b'), category_label: long('c'), user_agent: long('u') }),
    );
    return { items, total, page, per_page: perPage, total_pages: Math.ceil(total / perPage) };
  }
  if (mode === 'huge-pages') {
    const items = [1e308, -5, 1.5, 404].map((status, i) => visit(i, { status }));
    return { items, total: 4, page, per_page: perPage, total_pages: 1e308 };
  }
  if (mode === 'long-time') {
    return { items: [visit(0, { visited_at: '9'.repeat(1 << 20) }), visit(1)], total: 2, page: 1, per_page: perPage, total_pages: 1 };
  }
  return { items: [visit(0), visit(1), visit(2)], total: 3, page: 1, per_page: perPage, total_pages: 1 };
}

let bigAnswers = 0;

function special(mode, res, req) {
  const head = { ...cors(req), 'Content-Type': 'application/json' };
  if (mode === 'big') {
    // Each answer a little different, as a live site's: every refresh has new figures to draw.
    bigAnswers += 1;
    const top = Array.from({ length: 4_000 }, (_, i) => ({ url: `/${'b'.repeat(2_500)}/${i}`, count: 4_000 - i + bigAnswers }));
    return json(res, req, { ...STATS, total_visits: STATS.total_visits + bigAnswers, top_urls: top });
  }
  if (mode === 'huge-urls') {
    return json(res, req, { ...STATS, top_urls: Array.from({ length: 100_000 }, (_, i) => ({ url: `/article-${i}/`, count: 100_000 - i })) });
  }
  if (mode === 'long-name') {
    return json(res, req, { ...STATS, by_bot: [{ bot_name: 'N'.repeat(1 << 20), category: 'seo', category_label: 'SEO', count: 1 }] });
  }
  if (mode === 'long-label') {
    return json(res, req, { ...STATS, by_category: [{ category: 'seo', label: 'L'.repeat(1 << 20), count: 1234 }] });
  }
  if (mode === 'huge-categories') {
    const keys = Array.from({ length: 10_000 }, (_, i) => `categorie-${i}`);
    return json(res, req, {
      ...STATS,
      by_day: keys.map((category, i) => ({ date: '2025-06-01', category, count: i + 1 })),
      by_category: keys.map((category, i) => ({ category, label: `Catégorie ${i}`, count: i + 1 })),
    });
  }
  if (mode === 'stall') {
    res.writeHead(200, head);
    return res.write('{');
  }
  if (mode === 'huge-length') {
    res.writeHead(200, { ...head, 'Content-Length': String(100 * 1024 * 1024) });
    return res.write('{"total_visits":');
  }
  if (mode === 'huge-body') {
    res.writeHead(200, head);
    res.write('{"top_urls":[');
    const chunk = Buffer.from('{"url":"/x","count":1},'.repeat(4096));
    let sent = 0;
    const more = () => {
      while (sent < 100 * 1024 * 1024 && !res.destroyed) {
        sent += chunk.length;
        if (!res.write(chunk)) return res.once('drain', more);
      }
      if (!res.destroyed) res.end('{"url":"/","count":1}]}');
    };
    res.on('close', () => (sent = Infinity));
    return more();
  }
  return null;
}

/** Starts the site; `elsewhere` is the origin the redirects point to. */
export async function startHostileSite({ elsewhere }) {
  const requests = [];
  const server = http.createServer((req, res) => {
    let body = '';
    req.on('data', (chunk) => {
      if (body.length < 65536) body += chunk;
    });
    req.on('end', () => {
      requests.push({ method: req.method, path: req.url, headers: { ...req.headers }, body });
      if (req.method === 'OPTIONS') {
        res.writeHead(204, cors(req));
        return res.end();
      }
      const [, mode, ...rest] = req.url.split('?')[0].split('/');
      const path = '/' + rest.join('/');
      const route = path.startsWith(API) ? path.slice(API.length) : null;
      const redirect = /^r(30[1278])$/.exec(mode);
      if (redirect) {
        res.writeHead(Number(redirect[1]), { ...cors(req), Location: elsewhere + req.url });
        return res.end();
      }
      if (mode === 'same') {
        res.writeHead(307, { ...cors(req), Location: '/moved' + req.url.slice('/same'.length) });
        return res.end();
      }
      if (mode === 'loop') {
        res.writeHead(307, { ...cors(req), Location: req.url });
        return res.end();
      }
      if (route === '/stats' && special(mode, res, req) !== null) return;
      if (route === '/visits') return json(res, req, visitsAnswer(mode, new URL(req.url, 'http://x').searchParams));
      const value = route === null ? null : answers(route, body);
      if (value === null) {
        res.writeHead(404, { ...cors(req), 'Content-Type': 'application/json' });
        return res.end('{"message":"Aucune route correspondante."}');
      }
      json(res, req, value);
    });
  });
  return listening(server, requests);
}

/** Starts the server on a free loopback port; `close` also ends the connections kept alive. */
async function listening(server, requests) {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    requests,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}

/**
 * Sites that never answer anything (not even the preflight), each on its own
 * loopback address (127.0.0.2, 127.0.0.3, …) as distinct hosts are. Returns
 * their addresses and `close()`.
 */
export async function startHangingSites(count) {
  const servers = [];
  for (let i = 0; i < count; i += 1) {
    const server = http.createServer(() => {});
    await new Promise((resolve) => server.listen(0, `127.0.0.${i + 2}`, resolve));
    servers.push(server);
  }
  return {
    urls: servers.map((server) => `http://127.0.0.${servers.indexOf(server) + 2}:${server.address().port}`),
    close: () =>
      Promise.all(
        servers.map(
          (server) =>
            new Promise((resolve) => {
              server.closeAllConnections();
              server.close(() => resolve());
            }),
        ),
      ),
  };
}

/** A server that only records what reaches it: the origin a key must never reach. */
export async function startRecorder() {
  const requests = [];
  const server = http.createServer((req, res) => {
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      requests.push({ method: req.method, path: req.url, headers: { ...req.headers }, body });
      res.writeHead(200, { ...cors(req), 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ site: 'Ailleurs', authenticated: true, ...STATS, total_rows: 1 }));
    });
  });
  return listening(server, requests);
}
