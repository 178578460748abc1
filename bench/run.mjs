#!/usr/bin/env node
// Start-up, memory, serving and scale figures of the dashboard, side by side
// with the same page in a bare WebKitGTK view (MiniBrowser) and in Chromium's
// app mode. Run by hand on an otherwise quiet machine:
//
//   node bench/run.mjs [--runs 5]
//
// Builds what it needs (serve-bench, the bench copy of the page and an
// executable packing it), starts a private X server, session bus and keyring,
// the demo companion server on 127.0.0.1:18787 and the bench's own static and
// beacon server on 127.0.0.1:18788, measures, prints a table and writes it to
// bench/results/<date>-<host>.md. Everything started is stopped by pid.

import { spawn, execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const benchDir = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(benchDir, '..');
const buildDir = path.join(repoRoot, 'build');
const benchDist = path.join(buildDir, 'bench-dist');
// One separate tree packs each page folder in turn (build/bench is where the
// main tree builds this folder's own targets); each executable is copied out
// of it, so the shell is compiled once for all of them.
const packDir = path.join(buildDir, 'bench-pack');
const benchApp = path.join(buildDir, 'bench-app', 'crawlwatch-dashboard');
// The floor: the dashboard's markup as the bench page showed it, with no script, in our own shell.
const floorDist = path.join(buildDir, 'bench-floor-dist');
const floorApp = path.join(buildDir, 'bench-floor-app', 'crawlwatch-dashboard');
// A trial: the bench page with a style sheet of --try-css added after the page's own.
const trialDist = path.join(buildDir, 'bench-trial-dist');
const trialApp = path.join(buildDir, 'bench-trial-app', 'crawlwatch-dashboard');
const miniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

const DEMO_PORT = 18787;
const BEACON_PORT = 18788;
const DEMO_URL = `http://127.0.0.1:${DEMO_PORT}`;
const PAGE_URL = `http://127.0.0.1:${BEACON_PORT}/`;
const API_KEY = 'cwm_demo_0123456789abcdef';
const SITE_ID = '6a0c4b2e-8f1d-4c3a-9e57-b1d2c3e4f5a6';
const RUN_TIMEOUT_MS = 30_000;
const MEMORY_DELAY_MS = 2_000;
const SERVE_ITERATIONS = 200;
const SERVE_LIMIT_US = 2_000;
// What the page must fetch, parse and run before its first paint.
const STARTUP_SCRIPT_LIMIT_BYTES = 200 * 1024;
// One frame at 60 Hz, with room for the frame's own work.
const HOVER_LIMIT_MS = 8;
const VIEW_SWITCH_LIMIT_MS = 150;
// The page times its views this long after the paint, once the memory has been read.
const VIEWS_AFTER_MS = MEMORY_DELAY_MS + 800;

const { values: options } = parseArgs({
  options: {
    runs: { type: 'string', default: '5' },
    // Only these programs (ids as in variants()), for a quicker look while trying something.
    programs: { type: 'string' },
    // A trial run as an extra program in the same alternating runs: a style
    // sheet added after the page's own, or another bench page folder built
    // beforehand (say, the page on another renderer).
    'try-css': { type: 'string' },
    'try-dist': { type: 'string' },
    // The results file's name after the date (default: the host's name).
    name: { type: 'string' },
  },
});
const RUNS = Number(options.runs);
if (!Number.isInteger(RUNS) || RUNS < 1 || RUNS > 50) {
  console.error('--runs takes a whole number from 1 to 50 (5 or more for figures worth quoting)');
  process.exit(2);
}
const TRY_CSS = options['try-css'] ? readFileSync(options['try-css'], 'utf8') : null;
const TRY_DIST = options['try-dist'] ? path.resolve(options['try-dist']) : null;
const TRIAL = TRY_CSS !== null ? `--try-css ${options['try-css']}` : TRY_DIST !== null ? `--try-dist ${options['try-dist']}` : null;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const log = (...args) => console.log(...args);

// ---- building -------------------------------------------------------------------

function sh(command, args, { cwd = repoRoot, env = process.env, timeout = 20 * 60_000 } = {}) {
  log(`$ ${[command, ...args].join(' ')}`);
  execFileSync(command, args, { cwd, env, timeout, stdio: ['ignore', 'inherit', 'inherit'] });
}

function have(command) {
  try {
    execFileSync('sh', ['-c', `command -v ${command}`], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

function ensureTools() {
  if (!have('chromium')) {
    if (process.getuid?.() !== 0) throw new Error('chromium is missing: sudo apt-get install -y chromium');
    try {
      sh('apt-get', ['install', '-y', 'chromium']);
    } catch {
      sh('apt-get', ['update']);
      sh('apt-get', ['install', '-y', 'chromium']);
    }
  }
  for (const tool of ['Xvfb', 'dbus-daemon', 'gnome-keyring-daemon', 'cmake']) {
    if (!have(tool)) throw new Error(`${tool} is missing; scripts/test installs it`);
  }
  if (!existsSync(miniBrowser)) throw new Error(`${miniBrowser} is missing (package libwebkit2gtk-4.1-0)`);
  if (!existsSync(path.join(repoRoot, 'tests/e2e/node_modules'))) {
    throw new Error('the end-to-end harness has no packages yet: (cd tests/e2e && npm ci)');
  }
}

function build() {
  if (!existsSync(path.join(buildDir, 'CMakeCache.txt'))) sh('cmake', ['-S', repoRoot, '-B', buildDir]);
  // Also brings the program and its page up to date: serve-bench links their bundle.
  sh('cmake', ['--build', buildDir, '--target', 'serve-bench', '-j2']);
  const uiDir = path.join(repoRoot, 'ui');
  sh(path.join(uiDir, 'node_modules/.bin/vite'), ['build', '--config', path.join(benchDir, 'vite.bench.config.ts'), '--logLevel', 'warn'], {
    cwd: uiDir,
    env: {
      ...process.env,
      CW_BENCH_DEMO_URL: DEMO_URL,
      CW_BENCH_API_KEY: API_KEY,
      CW_BENCH_SITE_ID: SITE_ID,
      CW_BENCH_BEACON_URL: `http://127.0.0.1:${BEACON_PORT}/beacon`,
      CW_BENCH_DIST: benchDist,
    },
  });
  packApp(benchDist, benchApp);
  if (TRY_CSS !== null) {
    copyFolder(benchDist, trialDist, (file) => file !== '/index.html');
    const html = readFileSync(path.join(benchDist, 'index.html'), 'utf8');
    writeFileSync(path.join(trialDist, 'index.html'), html.replace(/<\/head>/i, `<style>${TRY_CSS}</style></head>`));
    packApp(trialDist, trialApp);
  } else if (TRY_DIST !== null) {
    packApp(TRY_DIST, trialApp);
  }
}

/** Packs a page folder into an executable of its own at `destination`. */
function packApp(dist, destination) {
  sh('cmake', ['-S', repoRoot, '-B', packDir, `-DCRAWLWATCH_PAGE_DIST=${dist}`, '-DBUILD_TESTING=OFF']);
  sh('cmake', ['--build', packDir, '--target', 'crawlwatch-dashboard', '-j2']);
  mkdirSync(path.dirname(destination), { recursive: true });
  copyFileSync(path.join(packDir, 'crawlwatch-dashboard'), destination);
}

function copyFolder(from, to, keep) {
  rmSync(to, { recursive: true, force: true });
  mkdirSync(to, { recursive: true });
  for (const [file, bytes] of loadFolder(from)) {
    if (!keep(file)) continue;
    mkdirSync(path.dirname(path.join(to, file)), { recursive: true });
    writeFileSync(path.join(to, file), bytes);
  }
}

/**
 * Writes the floor page from the markup the bench page had once painted: the
 * same document and style sheet with every script taken out, and an image
 * request to the beacon at its end as its "painted" signal. Packs it into an
 * executable of its own.
 */
function buildFloor(markup) {
  copyFolder(benchDist, floorDist, (file) => !file.endsWith('.js') && file !== '/index.html');
  // The page's content policy would refuse the beacon's image from another
  // origin; with no script left, it has nothing to guard here.
  const html = markup
    .replace(/<meta\b[^>]*http-equiv="Content-Security-Policy"[^>]*>/gi, '')
    .replace(/<script\b[\s\S]*?<\/script>/gi, '')
    .replace(/<link\b[^>]*rel="modulepreload"[^>]*>/gi, '')
    .replace(/<\/body>/i, `<img src="${PAGE_URL}beacon/paint" alt="" width="1" height="1"></body>`);
  writeFileSync(path.join(floorDist, 'index.html'), `<!doctype html>\n${html}`);
  packApp(floorDist, floorApp);
}

// ---- process trees --------------------------------------------------------------

/** pid → {ppid, start} for every process, from /proc/<pid>/stat. */
function processTable() {
  const table = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      // The command name may hold spaces and parentheses; the fields follow the last ")".
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      table.set(Number(name), { ppid: Number(fields[1]), start: fields[19] });
    } catch {}
  }
  return table;
}

/** The root and all its descendants, with each one's start time (to tell a reused pid). */
function processTree(root) {
  const table = processTable();
  if (!table.has(root)) return [];
  const children = new Map();
  for (const [pid, { ppid }] of table) {
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(pid);
  }
  const tree = [];
  const queue = [root];
  while (queue.length > 0 && tree.length < 10_000) {
    const pid = queue.shift();
    tree.push({ pid, start: table.get(pid).start });
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

function pssMiB(root) {
  let kib = 0;
  for (const { pid } of processTree(root)) {
    try {
      const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      if (match) kib += Number(match[1]);
    } catch {}
  }
  return kib / 1024;
}

function alive({ pid, start }) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19] === start;
  } catch {
    return false;
  }
}

/** Asks the root to end, then kills whatever of its tree is left after 3 s. */
async function killTree(root) {
  const tree = processTree(root);
  if (tree.length === 0) return;
  try {
    process.kill(root, 'SIGTERM');
  } catch {}
  for (let i = 0; i < 30 && tree.some(alive); i++) await sleep(100);
  for (const proc of tree) {
    if (!alive(proc)) continue;
    try {
      process.kill(proc.pid, 'SIGKILL');
    } catch {}
  }
}

const liveRoots = new Set();

/**
 * The /stats answers the demo server sent during a run, on the bench's
 * clock. The page reads its answers in a worker, whose requests its own
 * timeline does not list, so an answer's end is taken where it leaves the
 * server. The dashboard also asks for the period before (for the cards'
 * change): the shown period is the one ending last, and its last answer
 * before the paint counts (an earlier one may have been refused while the
 * key was on its way).
 */
const statsAnswers = [];
const STATS_REQUEST = /^GET \/wp-json\/crawlwatch-monitor\/v1\/stats\?(\S*)/;

function noteStatsAnswer(line) {
  const match = STATS_REQUEST.exec(line);
  if (match) statsAnswers.push({ at: performance.now(), endDate: new URLSearchParams(match[1]).get('end_date') ?? '' });
}

function shownStatsAnswer(before) {
  const sent = statsAnswers.filter((answer) => answer.at < before);
  const last = sent.reduce((end, answer) => (answer.endDate > end ? answer.endDate : end), '');
  return sent.filter((answer) => answer.endDate === last).pop()?.at ?? null;
}

// ---- the static page and beacon server -------------------------------------------

const MEDIA = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml' };

function loadFolder(root) {
  const files = new Map();
  const walk = (dir) => {
    for (const name of readdirSync(dir)) {
      const full = path.join(dir, name);
      if (statSync(full).isDirectory()) walk(full);
      else files.set('/' + path.relative(root, full).split(path.sep).join('/'), readFileSync(full));
    }
  };
  walk(root);
  return files;
}

/**
 * Serves the bench page from memory (so the browsers read no disk either) and
 * takes the page's beacons. A beacon's arrival time is taken when its request
 * arrives, on this process's clock, the one that timed the spawn.
 */
function startBeaconServer(files) {
  const queued = new Map();
  const waiters = new Map();
  let wantHover = false;
  let wantMarkup = false;
  let wantViews = false;
  const server = http.createServer((req, res) => {
    const at = performance.now();
    const url = new URL(req.url ?? '/', PAGE_URL);
    const cors = { 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'no-store' };
    if (url.pathname.startsWith('/beacon/')) {
      const kind = url.pathname.slice('/beacon/'.length);
      let text = '';
      req.setEncoding('utf8');
      const limit = kind === 'markup' ? 8 * 1024 * 1024 : 65536;
      req.on('data', (chunk) => {
        if (text.length < limit) text += chunk;
      });
      req.on('end', () => {
        let body = null;
        try {
          body = JSON.parse(text);
        } catch {}
        res.writeHead(200, { ...cors, 'Content-Type': 'application/json' });
        const paint = kind === 'paint';
        res.end(
          JSON.stringify({
            hover: paint && wantHover,
            markup: paint && wantMarkup,
            ...(paint && wantViews ? { viewsAfterMs: VIEWS_AFTER_MS } : {}),
          }),
        );
        const beacon = { at, body };
        const waiter = waiters.get(kind);
        if (waiter) {
          waiters.delete(kind);
          waiter(beacon);
        } else {
          queued.set(kind, beacon);
        }
      });
      return;
    }
    const file = files.get(url.pathname === '/' ? '/index.html' : url.pathname);
    if (!file) {
      res.writeHead(404, cors);
      res.end();
      return;
    }
    res.writeHead(200, { ...cors, 'Content-Type': MEDIA[path.extname(url.pathname)] ?? 'text/html' });
    res.end(file);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(BEACON_PORT, '127.0.0.1', () =>
      resolve({
        /** Forgets earlier beacons and sets whether the next paint beacon asks for a hover timing, view switches or the markup. */
        reset({ hover = false, markup = false, views = false } = {}) {
          queued.clear();
          waiters.clear();
          wantHover = hover;
          wantMarkup = markup;
          wantViews = views;
        },
        next(kind) {
          const beacon = queued.get(kind);
          if (beacon) {
            queued.delete(kind);
            return Promise.resolve(beacon);
          }
          return new Promise((resolveBeacon) => waiters.set(kind, resolveBeacon));
        },
        close: () =>
          new Promise((done) => {
            server.closeAllConnections();
            server.close(() => done());
          }),
      }),
    );
  });
}

// ---- one measured start ------------------------------------------------------------

function variants(profileRoot) {
  return [
    { id: 'crawlwatch', label: 'crawlwatch-dashboard', command: () => [benchApp, []] },
    // The program turns the JavaScript JIT off unless the environment says otherwise.
    { id: 'crawlwatch-jit', label: 'same, JIT on', command: () => [benchApp, []], env: { JSC_useJIT: '1' } },
    ...(TRIAL !== null ? [{ id: 'trial', label: 'trial', command: () => [trialApp, []] }] : []),
    { id: 'floor', label: 'floor (markup only)', command: () => [floorApp, []], modes: ['normal'], noScript: true },
    { id: 'minibrowser', label: 'MiniBrowser', command: () => [miniBrowser, [PAGE_URL]] },
    {
      id: 'chromium',
      label: 'Chromium --app',
      command: (dirs) => [
        'chromium',
        [
          `--app=${PAGE_URL}`,
          `--user-data-dir=${path.join(dirs, 'chromium-profile')}`,
          '--no-first-run',
          '--disable-background-networking',
          '--disable-component-update',
          '--disable-sync',
          '--disable-gpu',
          // The program's own window is 1400 × 900; the app window gets the same.
          '--window-size=1400,900',
          ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
        ],
      ],
    },
  ].map((v) => ({ ...v, profileRoot }));
}

let runCounter = 0;

function cpuTimes() {
  const [, ...fields] = readFileSync('/proc/stat', 'utf8').split('\n')[0].trim().split(/\s+/);
  const [user, nice, system, idle, iowait, irq, softirq, steal] = fields.map(Number);
  return { busy: user + nice + system + irq + softirq + steal, total: user + nice + system + idle + iowait + irq + softirq + steal };
}

/**
 * Share of the machine busy over half a second while nothing of the bench runs
 * (its servers idle, the previous tree gone): work of others that would
 * disturb the next run.
 */
async function foreignLoad() {
  const before = cpuTimes();
  await sleep(500);
  const after = cpuTimes();
  return after.total > before.total ? (after.busy - before.busy) / (after.total - before.total) : 0;
}

function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`no ${what} within ${ms / 1000} s`)), ms);
    }),
  ]).finally(() => clearTimeout(timer));
}

/**
 * Starts one program on the bench page with fresh data folders and waits for
 * its paint beacon. Normal mode then reads the tree's memory; large mode waits
 * for the page's hover timing. The tree is killed in every case.
 */
async function measure(variant, mode, desktop, beacons, { markup = false } = {}) {
  const dirs = path.join(variant.profileRoot, `run-${++runCounter}-${variant.id}`);
  const env = {
    ...desktop.env,
    ...(variant.env ?? {}),
    XDG_DATA_HOME: path.join(dirs, 'data'),
    XDG_CACHE_HOME: path.join(dirs, 'cache'),
    XDG_CONFIG_HOME: path.join(dirs, 'config'),
  };
  for (const dir of [env.XDG_DATA_HOME, env.XDG_CACHE_HOME, env.XDG_CONFIG_HOME]) mkdirSync(dir, { recursive: true });
  const [command, args] = variant.command(dirs);
  const timeViews = mode === 'normal' && !markup && !variant.noScript;
  beacons.reset({ hover: mode === 'large', markup, views: timeViews });

  const otherCpu = await foreignLoad();
  statsAnswers.length = 0;
  let stderr = '';
  const t0 = performance.now();
  const child = spawn(command, args, { env, stdio: ['ignore', 'ignore', 'pipe'] });
  liveRoots.add(child.pid);
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk) => {
    stderr = (stderr + chunk).slice(-2000);
  });
  const exited = new Promise((_, reject) =>
    child.once('exit', (code, signal) => reject(new Error(`exited early (${signal ?? code}): ${stderr.trim().slice(-400)}`))),
  );
  exited.catch(() => {});
  try {
    const paint = await withTimeout(Promise.race([beacons.next('paint'), exited]), RUN_TIMEOUT_MS, 'paint beacon');
    const page = paint.body ?? {};
    const answerAt = shownStatsAnswer(paint.at);
    const answerToPaint = answerAt !== null ? paint.at - answerAt : null;
    const result = {
      loadMs: paint.at - t0,
      // exec → the page's first script line, on the bench's clock: the paint's arrival less what the page's own clock saw after its script began.
      beforeScriptPct: page.paintAt !== undefined ? (100 * (paint.at - t0 - (page.paintAt - page.scriptStart))) / (paint.at - t0) : undefined,
      // The rest on the page's clock, from its navigation start.
      pageMs: page.paintAt,
      scriptMs: page.scriptStart,
      // The answer's departure and the paint's arrival on the bench's clock; the loopback's few µs each way are in it.
      answerToPaintMs: answerToPaint,
      answerToShownMs: answerToPaint !== null ? answerToPaint - (page.paintAt - page.shownAt) : null,
      shownToPaintMs: page.paintAt - page.shownAt,
      otherCpuPct: otherCpu * 100,
    };
    if (markup) {
      const sent = await withTimeout(Promise.race([beacons.next('markup'), exited]), RUN_TIMEOUT_MS, 'markup beacon');
      result.markup = sent.body?.html ?? '';
    } else if (mode === 'normal') {
      await sleep(MEMORY_DELAY_MS);
      result.pssMiB = pssMiB(child.pid);
      result.processes = processTree(child.pid).length;
      if (timeViews) {
        // A program too slow to go round the views in time keeps its other figures.
        const sent = await withTimeout(Promise.race([beacons.next('views'), exited]), RUN_TIMEOUT_MS, 'views beacon').catch((error) => ({
          body: { error: error.message },
        }));
        if (sent.body?.views) {
          result.views = Object.fromEntries(
            Object.entries(sent.body.views).map(([label, { first, later }]) => [label, { first: median(first), later: median(later) }]),
          );
          const worst = (member) => Math.max(...Object.values(result.views).map((v) => v[member]).filter(Number.isFinite));
          result.viewFirstMs = worst('first');
          result.viewLaterMs = worst('later');
        } else {
          result.viewsError = sent.body?.error ?? 'no view timings';
        }
      }
    } else {
      const hover = await withTimeout(Promise.race([beacons.next('hover'), exited]), RUN_TIMEOUT_MS, 'hover beacon');
      if (hover.body?.samples?.length) result.hoverMs = median(hover.body.samples);
      else result.hoverError = hover.body?.error ?? 'no samples';
    }
    return result;
  } finally {
    await killTree(child.pid);
    liveRoots.delete(child.pid);
    rmSync(dirs, { recursive: true, force: true });
  }
}

// ---- figures -----------------------------------------------------------------------

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  const n = v.length;
  return n === 0 ? NaN : n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

function summary(values) {
  const v = values.filter((x) => typeof x === 'number' && Number.isFinite(x));
  return v.length === 0 ? null : { median: median(v), min: Math.min(...v), max: Math.max(...v), n: v.length };
}

const fmt = (x, digits) => x.toLocaleString('en-US', { minimumFractionDigits: digits, maximumFractionDigits: digits });
const cell = (s, digits = 0) => (s ? `${fmt(s.median, digits)} (${fmt(s.min, digits)}–${fmt(s.max, digits)})` : 'n/a');
const ratio = (a, b) => (a && b ? `${fmt(a.median / b.median, 2)}` : 'n/a');

function machine() {
  const cpu = /^model name\s*:\s*(.*)$/m.exec(readFileSync('/proc/cpuinfo', 'utf8'))?.[1] ?? 'unknown';
  const query = (cmd, args) => {
    try {
      return execFileSync(cmd, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], timeout: 30_000 }).trim();
    } catch {
      return 'unknown';
    }
  };
  return {
    host: os.hostname(),
    nproc: os.availableParallelism(),
    memGiB: os.totalmem() / 1024 ** 3,
    cpu,
    webkit: query('dpkg-query', ['-W', '-f=${Version}', 'libwebkit2gtk-4.1-0']),
    chromium: query('chromium', ['--version']).split('\n').pop(),
    node: process.version,
  };
}

/**
 * The page's script, whole and as needed before the first paint: the module
 * scripts of the built index.html and, from each, the chunks it imports
 * statically (`import … from "./x.js"`, `export … from`, a bare
 * `import "./x.js"`), followed through. `import("./x.js")`, which loads on
 * use, is not followed. Works for one file as for a page split into chunks.
 */
function pageScript(dist) {
  const assets = path.join(dist, 'assets');
  const whole = readdirSync(assets)
    .filter((name) => name.endsWith('.js'))
    .reduce((sum, name) => sum + statSync(path.join(assets, name)).size, 0);
  const html = readFileSync(path.join(dist, 'index.html'), 'utf8');
  const entries = [...html.matchAll(/<script\b[^>]*\btype="module"[^>]*\bsrc="([^"]+)"/g)].map((m) => m[1]);
  const preloads = [...html.matchAll(/<link\b[^>]*\brel="modulepreload"[^>]*\bhref="([^"]+)"/g)].map((m) => m[1]);
  const seen = new Set();
  const queue = [...entries, ...preloads].map((src) => path.join(dist, src.replace(/^\//, '')));
  let startup = 0;
  while (queue.length > 0) {
    const file = queue.shift();
    if (seen.has(file) || !existsSync(file)) continue;
    seen.add(file);
    const code = readFileSync(file, 'utf8');
    startup += Buffer.byteLength(code);
    // A static import or re-export names its module right after `from` or a bare `import`; a dynamic one is `import(`.
    for (const m of code.matchAll(/(?:\bfrom\s*|\bimport\s*)(["'`])(\.{1,2}\/[^"'`]+?\.js)\1/g)) {
      queue.push(path.resolve(path.dirname(file), m[2]));
    }
  }
  return { whole, startup, startupFiles: seen.size, entries: entries.length };
}

function serveFigures() {
  const out = execFileSync(path.join(buildDir, 'bench', 'serve-bench'), [String(SERVE_ITERATIONS)], {
    encoding: 'utf8',
    timeout: 5 * 60_000,
  });
  return out
    .trim()
    .split('\n')
    .map((line) => JSON.parse(line));
}

async function largeAnswerBytes() {
  const response = await fetch(`${DEMO_URL}/wp-json/crawlwatch-monitor/v1/stats`, { headers: { 'X-Crawlwatch-API-Key': API_KEY } });
  return (await response.arrayBuffer()).byteLength;
}

// ---- main ----------------------------------------------------------------------------

async function main() {
  const started = performance.now();
  ensureTools();
  build();

  const { startDesktop } = await import(pathToFileURL(path.join(repoRoot, 'tests/e2e/harness.mjs')).href);
  const { startDemoServer } = await import(pathToFileURL(path.join(repoRoot, 'tools/demo-server/server.mjs')).href);

  const serving = serveFigures();
  const script = pageScript(path.join(buildDir, 'dist'));

  let desktop, demo, beacons;
  const cleanup = async () => {
    for (const pid of liveRoots) await killTree(pid);
    await beacons?.close();
    await demo?.close();
    await desktop?.close();
  };
  const onSignal = () => {
    cleanup().finally(() => process.exit(130));
  };
  process.once('SIGINT', onSignal);
  process.once('SIGTERM', onSignal);

  const samples = {};
  let largeBytes = null;
  try {
    desktop = await startDesktop();
    demo = await startDemoServer({
      port: DEMO_PORT,
      apiKey: API_KEY,
      log: noteStatsAnswer,
    });
    beacons = await startBeaconServer(loadFolder(benchDist));
    const wanted = options.programs ? new Set(options.programs.split(',')) : null;
    const all = variants(path.join(desktop.dirs.root, 'runs')).filter((v) => !wanted || wanted.has(v.id) || v.id === 'trial');

    // The floor page is the dashboard as this very build painted it.
    if (all.some((v) => v.id === 'floor')) {
      const captured = await measure(all[0], 'normal', desktop, beacons, { markup: true });
      if (!captured.markup) throw new Error('the bench page sent no markup');
      buildFloor(captured.markup);
    }

    for (const mode of ['normal', 'large']) {
      demo.setFailMode(mode === 'large' ? 'large' : null);
      if (mode === 'large') largeBytes = await largeAnswerBytes();
      log(`\n${mode === 'large' ? 'Large answer' : 'Normal answer'}: one warm-up each, then ${RUNS} alternating runs`);
      for (let round = 0; round <= RUNS; round++) {
        for (const variant of all) {
          if (variant.modes && !variant.modes.includes(mode)) continue;
          const key = `${mode}/${variant.id}`;
          samples[key] ??= [];
          try {
            const result = await measure(variant, mode, desktop, beacons);
            const shown = Object.entries(result)
              .filter(([k]) => k !== 'views')
              .map(([k, v]) => `${k}=${typeof v === 'number' ? fmt(v, 1) : v}`)
              .join(' ');
            log(`  ${round === 0 ? 'warm-up' : `run ${round}`.padEnd(7)} ${variant.label.padEnd(21)} ${shown}`);
            if (round > 0) samples[key].push(result);
          } catch (error) {
            log(`  ${round === 0 ? 'warm-up' : `run ${round}`.padEnd(7)} ${variant.label.padEnd(21)} FAILED: ${error.message}`);
          }
        }
      }
    }
  } finally {
    await cleanup();
  }

  report({ samples, serving, script, largeBytes, info: machine(), minutes: (performance.now() - started) / 60_000 });
}

function report({ samples, serving, script, largeBytes, info, minutes }) {
  const pick = (mode, id, member) => summary((samples[`${mode}/${id}`] ?? []).map((r) => r[member]));
  const ids = ['crawlwatch', 'crawlwatch-jit', 'floor', 'minibrowser', 'chromium'];
  const row = (label, mode, member, digits) => {
    const [cw, jit, floor, mb, ch] = ids.map((id) => pick(mode, id, member));
    return `| ${label} | ${cell(cw, digits)} | ${cell(jit, digits)} | ${cell(floor, digits)} | ${cell(mb, digits)} | ${cell(ch, digits)} | ${ratio(cw, mb)} | ${ratio(cw, ch)} | ${ratio(cw, jit)} |`;
  };
  const otherCpu = summary(Object.values(samples).flat().map((r) => r.otherCpuPct));
  const runsDone = Math.min(...ids.filter((id) => samples[`normal/${id}`]).map((id) => samples[`normal/${id}`].length));
  const ratioOf = (mode, a, b, member) => {
    const x = pick(mode, a, member);
    const y = pick(mode, b, member);
    return x && y ? x.median / y.median : null;
  };

  const d = new Date();
  const day = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
  const lines = [];
  lines.push(`# Bench ${day} on ${info.host}`, '');
  lines.push(
    `Machine: ${info.nproc} CPUs (${info.cpu}), ${fmt(info.memGiB, 1)} GiB memory; WebKitGTK ${info.webkit}; ${info.chromium}; Node ${info.node}.`,
    `Other work on the machine just before each run: ${otherCpu ? `median ${fmt(otherCpu.median, 0)} %, at most ${fmt(otherCpu.max, 0)} % of the CPUs busy` : 'n/a'}${otherCpu && (otherCpu.median > 10 || otherCpu.max > 30) ? ' — the machine was busy: timings are disturbed' : ''}.`,
    `Runs: ${runsDone} per program and mode after one warm-up each, alternating; medians with min–max. The whole bench took ${fmt(minutes, 1)} minutes.`,
    '',
  );
  lines.push('The program runs with the JavaScript JIT off (its default); "same, JIT on" is the same executable with `JSC_useJIT=1`. The floor is the dashboard\'s markup as the bench page painted it, with no script, in the program\'s own shell; its "painted" is the arrival of an image request at the end of its body.', '');
  lines.push('| figure | crawlwatch-dashboard | same, JIT on | floor (markup only) | MiniBrowser | Chromium --app | ÷ MiniBrowser | ÷ Chromium | JIT off ÷ on |');
  lines.push('|---|---|---|---|---|---|---|---|---|');
  lines.push(row('exec → dashboard painted (ms)', 'normal', 'loadMs', 0));
  lines.push(row('  of which navigation → painted (ms, page clock)', 'normal', 'pageMs', 0));
  lines.push(row('  of which navigation → page script running (ms)', 'normal', 'scriptMs', 0));
  lines.push(row('  share of exec → painted before the page script runs (%)', 'normal', 'beforeScriptPct', 0));
  lines.push(row('  of which /stats answer → painted (ms)', 'normal', 'answerToPaintMs', 0));
  lines.push(row('  of which total shown → two frames later (ms)', 'normal', 'shownToPaintMs', 0));
  lines.push(row(`memory, PSS of the process tree ${MEMORY_DELAY_MS / 1000} s after paint (MiB)`, 'normal', 'pssMiB', 1));
  lines.push(row('processes in the tree', 'normal', 'processes', 0));
  lines.push(row('large: /stats answer → painted (ms)', 'large', 'answerToPaintMs', 0));
  lines.push(row('  of which total shown → two frames later (ms)', 'large', 'shownToPaintMs', 0));
  lines.push(row('large: exec → dashboard painted (ms)', 'large', 'loadMs', 0));
  lines.push(row('large: daily chart hover → tooltip label changed (ms)', 'large', 'hoverMs', 1));
  lines.push(row('view switch, slowest first open (ms)', 'normal', 'viewFirstMs', 0));
  lines.push(row('view switch, slowest later open (ms)', 'normal', 'viewLaterMs', 0));
  lines.push('');
  lines.push(
    'A view switch is timed from the press on its sidebar entry to its heading being in the document and one frame drawn, each view opened twice (first and later), after the memory was read; the rows above take the slowest view of each run.',
    '',
  );
  const viewLabels = [...new Set((samples['normal/crawlwatch'] ?? []).flatMap((r) => Object.keys(r.views ?? {})))];
  if (viewLabels.length > 0) {
    lines.push('| view (crawlwatch-dashboard, JIT off) | first open (ms) | later open (ms) | Chromium first | Chromium later |');
    lines.push('|---|---|---|---|---|');
    const viewCell = (id, label, member) => cell(summary((samples[`normal/${id}`] ?? []).map((r) => r.views?.[label]?.[member])));
    for (const label of viewLabels) {
      lines.push(`| ${label} | ${viewCell('crawlwatch', label, 'first')} | ${viewCell('crawlwatch', label, 'later')} | ${viewCell('chromium', label, 'first')} | ${viewCell('chromium', label, 'later')} |`);
    }
    lines.push('');
  }
  if (samples['normal/trial']) {
    lines.push(`Trial (${TRIAL}), in the same alternating runs:`, '');
    lines.push('| figure | crawlwatch-dashboard | trial | trial ÷ page |');
    lines.push('|---|---|---|---|');
    for (const [label, mode, member, digits] of [
      ['exec → dashboard painted (ms)', 'normal', 'loadMs', 0],
      ['/stats answer → painted (ms)', 'normal', 'answerToPaintMs', 0],
      ['total shown → two frames later (ms)', 'normal', 'shownToPaintMs', 0],
      ['large: /stats answer → painted (ms)', 'large', 'answerToPaintMs', 0],
      ['large: total shown → two frames later (ms)', 'large', 'shownToPaintMs', 0],
      ['large: hover (ms)', 'large', 'hoverMs', 1],
      ['memory, PSS (MiB)', 'normal', 'pssMiB', 1],
      ['view switch, slowest first open (ms)', 'normal', 'viewFirstMs', 0],
      ['view switch, slowest later open (ms)', 'normal', 'viewLaterMs', 0],
    ]) {
      const [page, trial] = ['crawlwatch', 'trial'].map((id) => pick(mode, id, member));
      lines.push(`| ${label} | ${cell(page, digits)} | ${cell(trial, digits)} | ${ratio(trial, page)} |`);
    }
    lines.push('');
  }
  lines.push(`Large answer: ${largeBytes === null ? 'n/a' : `${fmt(largeBytes / 1024, 0)} KiB`} of JSON (365 days × 4 categories, 1,000 bots, 10 pages).`, '');

  lines.push(`Serving each bundle entry in the shell (\`serve_request\`, brotli decode included; ${SERVE_ITERATIONS} calls each):`, '');
  lines.push('| entry | stored (bytes) | served (bytes) | answer median (min–max) µs | brotli decode alone µs |');
  lines.push('|---|---|---|---|---|');
  for (const e of serving) {
    lines.push(`| ${e.path} | ${fmt(e.stored_bytes, 0)} | ${fmt(e.served_bytes, 0)} | ${fmt(e.median_us, 1)} (${fmt(e.min_us, 1)}–${fmt(e.max_us, 1)}) | ${fmt(e.decode_only_us, 1)} |`);
  }
  const stored = serving.reduce((s, e) => s + e.stored_bytes, 0);
  const served = serving.reduce((s, e) => s + e.served_bytes, 0);
  lines.push(`| total | ${fmt(stored, 0)} | ${fmt(served, 0)} | | |`, '');
  lines.push(
    `Page script (build/dist/assets/*.js): ${fmt(script.whole, 0)} bytes in all; needed before the first paint (the entry and its static imports, ${script.startupFiles} file${script.startupFiles === 1 ? '' : 's'}): ${fmt(script.startup, 0)} bytes.`,
    '',
  );

  const get = (mode, id, member) => pick(mode, id, member)?.median;
  // The page's own script, the largest: beside it the bundle holds smaller ones (the answer worker, chunks loaded on use).
  const serveScript = serving.filter((e) => e.path.endsWith('.js')).sort((a, b) => b.served_bytes - a.served_bytes)[0];
  const pss = get('normal', 'crawlwatch', 'pssMiB');
  const floorPss = get('normal', 'floor', 'pssMiB');
  const load = ratioOf('normal', 'crawlwatch', 'floor', 'loadMs');
  // Each target: whether it held, and the measured figure as the automatic part of its reason.
  const against = (mode, member, other, limit, name) => {
    const a = get(mode, 'crawlwatch', member);
    const b = get(mode, other, member);
    if (a === undefined || b === undefined) return { holds: null, figure: 'not measured' };
    return { holds: a <= limit * b, figure: `${fmt(a / b, 2)} × ${name}` };
  };
  const absolute = (value, limit, unit, digits = 0) =>
    value === undefined || value === null ? { holds: null, figure: 'not measured' } : { holds: value <= limit, figure: `${fmt(value, digits)} ${unit}` };
  const targets = [
    ['exec → dashboard painted ≤ 1.25 × the floor', against('normal', 'loadMs', 'floor', 1.25, 'the floor')],
    ['exec → dashboard painted ≤ 0.65 × Chromium', against('normal', 'loadMs', 'chromium', 0.65, 'Chromium')],
    ['/stats answer → painted ≤ 1.0 × Chromium', against('normal', 'answerToPaintMs', 'chromium', 1.0, 'Chromium')],
    ['large: /stats answer → painted ≤ 1.0 × Chromium', against('large', 'answerToPaintMs', 'chromium', 1.0, 'Chromium')],
    [`script needed before the first paint ≤ 200 KB (${fmt(STARTUP_SCRIPT_LIMIT_BYTES, 0)} bytes)`, absolute(script.startup, STARTUP_SCRIPT_LIMIT_BYTES, 'bytes')],
    ['process-tree PSS ≤ 1.1 × the floor', against('normal', 'pssMiB', 'floor', 1.1, 'the floor')],
    [`large: hover → tooltip with 1,000 bots ≤ ${HOVER_LIMIT_MS} ms (one frame at 60 Hz)`, absolute(get('large', 'crawlwatch', 'hoverMs'), HOVER_LIMIT_MS, 'ms', 1)],
    [`view switch, first open of every view ≤ ${VIEW_SWITCH_LIMIT_MS} ms`, absolute(get('normal', 'crawlwatch', 'viewFirstMs'), VIEW_SWITCH_LIMIT_MS, 'ms for the slowest view')],
    [`view switch, later opens of every view ≤ ${VIEW_SWITCH_LIMIT_MS} ms`, absolute(get('normal', 'crawlwatch', 'viewLaterMs'), VIEW_SWITCH_LIMIT_MS, 'ms for the slowest view')],
    ['exec → dashboard ≤ 1.05 × MiniBrowser', against('normal', 'loadMs', 'minibrowser', 1.05, 'MiniBrowser')],
    ['process-tree PSS ≤ 0.65 × Chromium', against('normal', 'pssMiB', 'chromium', 0.65, 'Chromium')],
    ['JIT off: large answer → painted at most 5 % slower than JIT on', against('large', 'answerToPaintMs', 'crawlwatch-jit', 1.05, 'JIT on')],
    ['JIT off: hover at most 5 % slower than JIT on', against('large', 'hoverMs', 'crawlwatch-jit', 1.05, 'JIT on')],
    ['script request answered in ≤ 2 ms', absolute(serveScript ? serveScript.median_us / 1000 : undefined, SERVE_LIMIT_US / 1000, 'ms', 1)],
  ];
  const verdict = (holds) => (holds === null ? 'n/a' : holds ? 'held' : 'missed');
  lines.push('Targets (why a target was missed is written in bench/README.md):', '');
  for (const [name, { holds, figure }] of targets) lines.push(`- ${name}: ${verdict(holds)} (${figure})`);
  lines.push('');
  if (pss !== undefined && floorPss !== undefined) {
    lines.push(
      `Distance from the floor: PSS ${fmt(pss - floorPss, 1)} MiB above it (${fmt(pss / floorPss, 2)} × the floor)${load ? `; exec → painted ${fmt(load, 2)} × the floor's` : ''}.`,
      '',
    );
  }

  lines.push('<details><summary>Every run</summary>', '', '```');
  for (const [key, results] of Object.entries(samples)) {
    if (results.length === 0) continue;
    for (const [i, r] of results.entries()) lines.push(`${key} #${i + 1} ${JSON.stringify(r, (_, v) => (typeof v === 'number' ? Math.round(v * 10) / 10 : v))}`);
  }
  lines.push('```', '', '</details>', '');

  const text = lines.join('\n');
  log('\n' + text);
  const resultsDir = path.join(benchDir, 'results');
  mkdirSync(resultsDir, { recursive: true });
  const file = path.join(resultsDir, `${day}-${options.name ?? info.host}.md`);
  writeFileSync(file, text);
  log(`Written to ${path.relative(process.cwd(), file)}`);
}

main().catch((error) => {
  console.error(error.stack ?? String(error));
  process.exit(1);
});
