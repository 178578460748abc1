#!/usr/bin/env node
// A stand-in for the companion plugin of a WordPress site: serves its REST API
// with generated data, for demos without a real site and as the site under test.
//
//   node tools/demo-server/server.mjs [--port 8787] [--key cwm_demo_key] [--name "Mon blog"]
//                                     [--fail <mode>] [--delay <ms>] [--origin <origin>]
//                                     [--today yyyy-MM-dd] [--quiet]

import http from 'node:http';
import { realpathSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { API_PREFIX, respond } from './api.mjs';
import { DemoData } from './data.mjs';
import { currentDay, parseDay } from './dates.mjs';
import { FAIL_MODES, parseFailModes } from './failures.mjs';

export const DEFAULT_API_KEY = 'cwm_demo_0123456789abcdef';
export const DEFAULT_SITE_NAME = 'Blog de démonstration';
export const DEFAULT_PORT = 8787;
const DEFAULT_DELAY_MS = 1500;
const MAX_DELAY_MS = 10_000;
const MAX_BODY_BYTES = 64 * 1024;
const MAX_RECORDED = 1000;
const LOOPBACK = new Set(['127.0.0.1', 'localhost', '::1']);

/**
 * Starts the server. Options: port (0 = any free port), host (loopback only),
 * apiKey, siteName, origin (CORS allowed origin; "*" echoes the request's Origin),
 * failMode (mode or comma-separated modes applied to every request), delayMs
 * (delay of the `slow` mode), today (fixed "yyyy-MM-dd" for reproducible tests;
 * default: the current UTC date), historyStart (first recorded day), log (function
 * receiving one line per request).
 */
export async function startDemoServer({
  port = 0,
  host = '127.0.0.1',
  apiKey = DEFAULT_API_KEY,
  siteName = DEFAULT_SITE_NAME,
  origin = '*',
  failMode = null,
  delayMs = DEFAULT_DELAY_MS,
  today = null,
  historyStart,
  log = null,
} = {}) {
  if (!LOOPBACK.has(host)) throw new Error(`The demo server only listens on the loopback interface, not on ${host}`);
  const fixedToday = today === null ? null : parseDay(today);
  if (today !== null && fixedToday === null) throw new Error(`Invalid date for "today": ${today}`);

  // The owner's robots.txt rules, token → action, for as long as the server runs.
  const config = { apiKey, siteName, data: new DemoData({ historyStart }), robotsRules: new Map() };
  let globalModes = parseFailModes(failMode);
  const requests = [];
  const timers = new Set();

  const wait = (ms) =>
    new Promise((resolve) => {
      const timer = setTimeout(() => {
        timers.delete(timer);
        resolve();
      }, ms);
      timers.add(timer);
    });

  async function handle(req, res) {
    const started = Date.now();
    // req.url is split by hand: the URL parser would read "//wp-json/…" as a host name.
    const [rawPath, rawQuery = ''] = splitOnce(req.url ?? '/', '?');
    const query = new URLSearchParams(rawQuery);
    const { body, tooLarge } = await readBody(req);
    if (requests.length >= MAX_RECORDED) requests.shift();
    requests.push({ method: req.method, path: rawPath, query: [...query], headers: { ...req.headers }, body });

    const cors = corsHeaders(origin, req.headers.origin);
    const finish = (answer) => {
      send(res, answer, cors);
      log?.(`${req.method} ${req.url} → ${answer.status} (${Date.now() - started} ms)`);
    };

    if (req.method === 'OPTIONS') {
      return finish({
        status: 204,
        headers: {
          'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
          'Access-Control-Allow-Headers': 'X-Crawlwatch-API-Key, Content-Type',
          'Access-Control-Max-Age': '600',
        },
      });
    }
    if (tooLarge) return finish(wpError(413, 'rest_payload_too_large', 'Le corps de la requête est trop volumineux.'));

    const { route, pathModes } = resolvePath(rawPath);
    if (route === null) return finish(wpError(404, 'rest_no_route', 'Aucune route correspondante.'));

    let modes;
    try {
      modes = query.has('_fail') ? parseFailModes(query.get('_fail')) : pathModes !== null ? parseFailModes(pathModes) : globalModes;
    } catch {
      const asked = query.get('_fail') ?? pathModes;
      return finish(wpError(400, 'demo_invalid_fail_mode', `Mode d’échec invalide : ${asked}. Modes possibles : ${FAIL_MODES.join(', ')}.`));
    }
    if (modes.has('slow')) await wait(readDelay(query.get('_delay'), delayMs));

    const day = fixedToday ?? currentDay();
    finish(respond({ method: req.method, route, query, headers: req.headers, body, modes, today: day, config }));
  }

  const server = http.createServer((req, res) => {
    handle(req, res).catch((error) => {
      log?.(`${req.method} ${req.url} → 500 (${error.message})`);
      if (!res.headersSent) send(res, wpError(500, 'demo_internal_error', 'Erreur interne du serveur de démonstration.'), corsHeaders(origin, req.headers.origin));
      else res.destroy();
    });
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      resolve();
    });
  });

  const boundPort = server.address().port;
  let closing = null;
  return {
    url: `http://${host.includes(':') ? `[${host}]` : host}:${boundPort}`,
    port: boundPort,
    apiKey,
    requests,
    clearRequests() {
      requests.length = 0; // keep the same array: callers may hold a reference
    },
    setFailMode(mode) {
      globalModes = parseFailModes(mode);
    },
    /** Forgets the robots.txt rules set through the API. */
    clearRobotsRules() {
      config.robotsRules.clear();
    },
    close() {
      closing ??= new Promise((resolve) => {
        timers.forEach(clearTimeout);
        timers.clear();
        server.close(() => resolve());
        server.closeAllConnections();
      });
      return closing;
    },
  };
}

function splitOnce(text, separator) {
  const at = text.indexOf(separator);
  return at === -1 ? [text] : [text.slice(0, at), text.slice(at + 1)];
}

/**
 * Maps a request path onto an API route ("/stats"), or null when it is outside
 * the API. A leading "/_fail/<modes>" selects failure modes for a whole site
 * address. Doubled slashes are tolerated, as a site address typed with a
 * trailing "/" produces them.
 */
function resolvePath(rawPath) {
  let path = rawPath.replace(/\/{2,}/g, '/');
  let pathModes = null;
  const prefixed = /^\/_fail\/([^/]*)(\/.*)?$/.exec(path);
  if (prefixed) {
    pathModes = decodeURIComponent(prefixed[1]);
    path = prefixed[2] ?? '/';
  }
  if (path.length > 1 && path.endsWith('/')) path = path.slice(0, -1);
  if (path !== API_PREFIX && !path.startsWith(`${API_PREFIX}/`)) return { route: null, pathModes };
  return { route: path.slice(API_PREFIX.length) || '/', pathModes };
}

async function readBody(req) {
  const chunks = [];
  let size = 0;
  for await (const chunk of req) {
    size += chunk.length;
    if (size <= MAX_BODY_BYTES) chunks.push(chunk);
  }
  return { body: Buffer.concat(chunks).toString('utf8'), tooLarge: size > MAX_BODY_BYTES };
}

function readDelay(text, fallback) {
  const requested = text !== null && /^\d+$/.test(text) ? Number(text) : fallback;
  return Math.min(requested, MAX_DELAY_MS);
}

function corsHeaders(allowed, requestOrigin) {
  if (allowed !== '*') return { 'Access-Control-Allow-Origin': allowed };
  if (!requestOrigin) return { 'Access-Control-Allow-Origin': '*' };
  return { 'Access-Control-Allow-Origin': requestOrigin, Vary: 'Origin' };
}

function wpError(status, code, message) {
  return { status, json: { code, message, data: { status } } };
}

function send(res, answer, cors) {
  const headers = { ...cors, 'Cache-Control': 'no-store', ...answer.headers };
  let payload = '';
  if ('json' in answer) {
    payload = JSON.stringify(answer.json);
    headers['Content-Type'] = 'application/json; charset=UTF-8';
  } else if ('text' in answer) {
    payload = answer.text;
    headers['Content-Type'] = answer.type;
  }
  headers['Content-Length'] = Buffer.byteLength(payload);
  res.writeHead(answer.status, headers);
  res.end(payload);
}

// ---------------------------------------------------------------- command line

const USAGE = `Usage: node tools/demo-server/server.mjs [options]

  --port <n>       port to listen on, on 127.0.0.1 (default ${DEFAULT_PORT}; 0 = any free port)
  --key <key>      API key the server accepts (default ${DEFAULT_API_KEY})
  --name <name>    site name returned by /ping (default "${DEFAULT_SITE_NAME}")
  --fail <modes>   failure mode(s) for every request, comma-separated
                   (${FAIL_MODES.join(', ')})
  --delay <ms>     delay of the "slow" mode (default ${DEFAULT_DELAY_MS}, at most ${MAX_DELAY_MS})
  --origin <o>     allowed cross-origin reader (default "*": the request's Origin is echoed)
  --today <date>   pretend the current UTC date is this yyyy-MM-dd
  --quiet          do not print one line per request
  --help           show this help`;

async function main(argv) {
  const { values } = parseArgs({
    args: argv,
    options: {
      port: { type: 'string', default: String(DEFAULT_PORT) },
      key: { type: 'string', default: DEFAULT_API_KEY },
      name: { type: 'string', default: DEFAULT_SITE_NAME },
      fail: { type: 'string' },
      delay: { type: 'string', default: String(DEFAULT_DELAY_MS) },
      origin: { type: 'string', default: '*' },
      today: { type: 'string' },
      quiet: { type: 'boolean', default: false },
      help: { type: 'boolean', default: false },
    },
  });
  if (values.help) {
    console.log(USAGE);
    return;
  }
  const port = wholeNumber(values.port, 'port', 65535);
  const delayMs = wholeNumber(values.delay, 'delay', MAX_DELAY_MS);

  const server = await startDemoServer({
    port,
    apiKey: values.key,
    siteName: values.name,
    failMode: values.fail ?? null,
    delayMs,
    origin: values.origin,
    today: values.today ?? null,
    log: values.quiet ? null : (line) => console.log(line),
  });
  console.log(`Demo companion-plugin server for "${values.name}" is running.`);
  console.log(`  Site address (URL du site): ${server.url}`);
  // Only the public demo key is echoed; a key chosen with --key stays off the console.
  const keyToEnter = values.key === DEFAULT_API_KEY ? values.key : 'the one given with --key';
  console.log(`  Key to enter (Clé API):     ${keyToEnter}`);
  console.log(`  Check it:  curl -s ${server.url}${API_PREFIX}/ping`);
  if (values.fail) console.log(`  Failure mode for every request: ${values.fail}`);
  console.log('Press Ctrl+C to stop.');

  const stop = () => server.close().then(() => process.exit(0));
  process.once('SIGINT', stop);
  process.once('SIGTERM', stop);
}

function wholeNumber(text, name, max) {
  if (!/^\d+$/.test(text) || Number(text) > max) throw new Error(`--${name} must be a whole number from 0 to ${max}`);
  return Number(text);
}

function isEntryPoint() {
  if (!process.argv[1]) return false;
  try {
    return realpathSync(process.argv[1]) === realpathSync(fileURLToPath(import.meta.url));
  } catch {
    return false;
  }
}

if (isEntryPoint()) {
  main(process.argv.slice(2)).catch((error) => {
    console.error(error.message);
    process.exit(1);
  });
}
