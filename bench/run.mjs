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
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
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
// A separate tree: build/bench is where the main tree builds this folder's targets.
const benchAppDir = path.join(buildDir, 'bench-app');
const benchApp = path.join(benchAppDir, 'crawlwatch-dashboard');
// The floor: the dashboard's markup as the bench page showed it, with no script, in our own shell.
const floorDist = path.join(buildDir, 'bench-floor-dist');
const floorAppDir = path.join(buildDir, 'bench-floor-app');
const floorApp = path.join(floorAppDir, 'crawlwatch-dashboard');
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
const SCRIPT_LIMIT_BYTES = 320 * 1024;
const SERVE_LIMIT_US = 2_000;

const { values: options } = parseArgs({ options: { runs: { type: 'string', default: '5' } } });
const RUNS = Number(options.runs);
if (!Number.isInteger(RUNS) || RUNS < 1 || RUNS > 50) {
  console.error('--runs takes a whole number from 1 to 50 (5 or more for figures worth quoting)');
  process.exit(2);
}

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
  sh('cmake', ['-S', repoRoot, '-B', benchAppDir, `-DCRAWLWATCH_PAGE_DIST=${benchDist}`, '-DBUILD_TESTING=OFF']);
  sh('cmake', ['--build', benchAppDir, '--target', 'crawlwatch-dashboard', '-j2']);
}

/**
 * Writes the floor page from the markup the bench page had once painted: the
 * same document and style sheet with every script taken out, and an image
 * request to the beacon at its end as its "painted" signal. Packs it into an
 * executable of its own.
 */
function buildFloor(markup) {
  rmSync(floorDist, { recursive: true, force: true });
  mkdirSync(floorDist, { recursive: true });
  for (const [file, bytes] of loadFolder(benchDist)) {
    if (file.endsWith('.js') || file === '/index.html') continue;
    mkdirSync(path.dirname(path.join(floorDist, file)), { recursive: true });
    writeFileSync(path.join(floorDist, file), bytes);
  }
  const html = markup
    .replace(/<script\b[\s\S]*?<\/script>/gi, '')
    .replace(/<link\b[^>]*rel="modulepreload"[^>]*>/gi, '')
    .replace(/<\/body>/i, `<img src="${PAGE_URL}beacon/paint" alt="" width="1" height="1"></body>`);
  writeFileSync(path.join(floorDist, 'index.html'), `<!doctype html>\n${html}`);
  sh('cmake', ['-S', repoRoot, '-B', floorAppDir, `-DCRAWLWATCH_PAGE_DIST=${floorDist}`, '-DBUILD_TESTING=OFF']);
  sh('cmake', ['--build', floorAppDir, '--target', 'crawlwatch-dashboard', '-j2']);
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
        res.end(JSON.stringify({ hover: kind === 'paint' && wantHover, markup: kind === 'paint' && wantMarkup }));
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
        /** Forgets earlier beacons and sets whether the next paint beacon asks for a hover timing or the markup. */
        reset(hover, markup = false) {
          queued.clear();
          waiters.clear();
          wantHover = hover;
          wantMarkup = markup;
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
    { id: 'floor', label: 'floor (markup only)', command: () => [floorApp, []], modes: ['normal'] },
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
  beacons.reset(mode === 'large', markup);

  const otherCpu = await foreignLoad();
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
    const afterAnswer = (t) => (page.statsResponseEnd ? t - page.statsResponseEnd : null);
    const result = {
      loadMs: paint.at - t0,
      // The rest on the page's clock, from its navigation start.
      pageMs: page.paintAt,
      scriptMs: page.scriptStart,
      answerToPaintMs: afterAnswer(page.paintAt),
      answerToShownMs: afterAnswer(page.shownAt),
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

function pageScriptBytes() {
  const assets = path.join(buildDir, 'dist', 'assets');
  return readdirSync(assets)
    .filter((name) => name.endsWith('.js'))
    .reduce((sum, name) => sum + statSync(path.join(assets, name)).size, 0);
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
  ensureTools();
  build();

  const { startDesktop } = await import(pathToFileURL(path.join(repoRoot, 'tests/e2e/harness.mjs')).href);
  const { startDemoServer } = await import(pathToFileURL(path.join(repoRoot, 'tools/demo-server/server.mjs')).href);

  const serving = serveFigures();
  const scriptBytes = pageScriptBytes();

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
    demo = await startDemoServer({ port: DEMO_PORT, apiKey: API_KEY });
    beacons = await startBeaconServer(loadFolder(benchDist));
    const all = variants(path.join(desktop.dirs.root, 'runs'));

    // The floor page is the dashboard as this very build painted it.
    const captured = await measure(all[0], 'normal', desktop, beacons, { markup: true });
    if (!captured.markup) throw new Error('the bench page sent no markup');
    buildFloor(captured.markup);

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

  report({ samples, serving, scriptBytes, largeBytes, info: machine() });
}

function report({ samples, serving, scriptBytes, largeBytes, info }) {
  const pick = (mode, id, member) => summary((samples[`${mode}/${id}`] ?? []).map((r) => r[member]));
  const ids = ['crawlwatch', 'crawlwatch-jit', 'floor', 'minibrowser', 'chromium'];
  const row = (label, mode, member, digits) => {
    const [cw, jit, floor, mb, ch] = ids.map((id) => pick(mode, id, member));
    return `| ${label} | ${cell(cw, digits)} | ${cell(jit, digits)} | ${cell(floor, digits)} | ${cell(mb, digits)} | ${cell(ch, digits)} | ${ratio(cw, mb)} | ${ratio(cw, ch)} | ${ratio(cw, jit)} |`;
  };
  const otherCpu = summary(Object.values(samples).flat().map((r) => r.otherCpuPct));
  const runsDone = Math.min(...ids.map((id) => (samples[`normal/${id}`] ?? []).length));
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
    `Runs: ${runsDone} per program and mode after one warm-up each, alternating; medians with min–max.`,
    '',
  );
  lines.push('The program runs with the JavaScript JIT off (its default); "same, JIT on" is the same executable with `JSC_useJIT=1`. The floor is the dashboard\'s markup as the bench page painted it, with no script, in the program\'s own shell; its "painted" is the arrival of an image request at the end of its body.', '');
  lines.push('| figure | crawlwatch-dashboard | same, JIT on | floor (markup only) | MiniBrowser | Chromium --app | ÷ MiniBrowser | ÷ Chromium | JIT off ÷ on |');
  lines.push('|---|---|---|---|---|---|---|---|---|');
  lines.push(row('exec → dashboard painted (ms)', 'normal', 'loadMs', 0));
  lines.push(row('  of which navigation → painted (ms, page clock)', 'normal', 'pageMs', 0));
  lines.push(row('  of which navigation → page script running (ms)', 'normal', 'scriptMs', 0));
  lines.push(row('  of which /stats answer → painted (ms)', 'normal', 'answerToPaintMs', 0));
  lines.push(row('  of which total shown → two frames later (ms)', 'normal', 'shownToPaintMs', 0));
  lines.push(row(`memory, PSS of the process tree ${MEMORY_DELAY_MS / 1000} s after paint (MiB)`, 'normal', 'pssMiB', 1));
  lines.push(row('processes in the tree', 'normal', 'processes', 0));
  lines.push(row('large: /stats answer → painted (ms)', 'large', 'answerToPaintMs', 0));
  lines.push(row('  of which total shown → two frames later (ms)', 'large', 'shownToPaintMs', 0));
  lines.push(row('large: exec → dashboard painted (ms)', 'large', 'loadMs', 0));
  lines.push(row('large: daily chart hover → tooltip label changed (ms)', 'large', 'hoverMs', 1));
  lines.push('');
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
  lines.push(`Page script (build/dist/assets/*.js): ${fmt(scriptBytes, 0)} bytes.`, '');

  const get = (mode, id, member) => pick(mode, id, member)?.median;
  const script = serving.find((e) => e.path.endsWith('.js'));
  const check = (holds) => (holds === null ? 'n/a' : holds ? 'holds' : 'MISSED');
  const both = (a, b, f) => (a === undefined || b === undefined ? null : f(a, b));
  const vs = (mode, member, other, limit) => both(get(mode, 'crawlwatch', member), get(mode, other, member), (a, b) => a <= limit * b);
  const targets = [
    ['exec → dashboard ≤ 1.05 × MiniBrowser', vs('normal', 'loadMs', 'minibrowser', 1.05)],
    ['exec → dashboard ≤ 0.6 × Chromium', vs('normal', 'loadMs', 'chromium', 0.6)],
    ['/stats answer → painted ≤ 0.5 × Chromium', vs('normal', 'answerToPaintMs', 'chromium', 0.5)],
    ['large: /stats answer → painted ≤ 0.5 × Chromium', vs('large', 'answerToPaintMs', 'chromium', 0.5)],
    ['large: hover at 1,000 bots ≤ 1.0 × Chromium', vs('large', 'hoverMs', 'chromium', 1.0)],
    ['process-tree PSS ≤ 0.65 × Chromium', vs('normal', 'pssMiB', 'chromium', 0.65)],
    ['JIT off: large answer → painted at most 5 % slower than JIT on', vs('large', 'answerToPaintMs', 'crawlwatch-jit', 1.05)],
    ['JIT off: hover at most 5 % slower than JIT on', vs('large', 'hoverMs', 'crawlwatch-jit', 1.05)],
    [`page script ≤ 320 KB (${fmt(SCRIPT_LIMIT_BYTES, 0)} bytes) with React`, scriptBytes <= SCRIPT_LIMIT_BYTES],
    ['script request answered in ≤ 2 ms', script ? script.median_us <= SERVE_LIMIT_US : null],
  ];
  lines.push('Targets:', '');
  for (const [name, holds] of targets) lines.push(`- ${name}: ${check(holds)}`);
  lines.push('');
  const pss = get('normal', 'crawlwatch', 'pssMiB');
  const floorPss = get('normal', 'floor', 'pssMiB');
  const load = ratioOf('normal', 'crawlwatch', 'floor', 'loadMs');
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
  const file = path.join(resultsDir, `${day}-${info.host}.md`);
  writeFileSync(file, text);
  log(`Written to ${path.relative(process.cwd(), file)}`);
}

main().catch((error) => {
  console.error(error.stack ?? String(error));
  process.exit(1);
});
