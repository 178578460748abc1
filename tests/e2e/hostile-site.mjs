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
//   anything else             normal answers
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

function special(mode, res, req) {
  const head = { ...cors(req), 'Content-Type': 'application/json' };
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
      if (route === '/stats' && special(mode, res, req) !== null) return;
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
