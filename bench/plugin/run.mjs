#!/usr/bin/env node
// What the companion plugin costs a WordPress site: the time it adds to a
// front-end request (a person's, by where they come from, a crawler's) and
// the time of its API answers as the stored visits grow. Run by hand on an otherwise quiet machine:
//
//   node bench/plugin/run.mjs [--requests 300] [--runs 15] [--sizes 1000000,10000000]
//     [--throughput-seconds 15] [--concurrency 16,64] [--name plugin] [--bots 60] [--pages 2000]
//
// Starts the plugin's private test site (tests/fixture/start-site) in a
// temporary folder, serves it with PHP's built-in server with OPcache on (as
// any production PHP runs) and times front-end requests both through it and
// through PHP-FPM (installed with apt-get when missing, run as our own process
// on a private socket), measures the crawler requests per second PHP-FPM
// sustains with the plugin active and inactive (and checks that every visit
// was stored), measures the API, prints a table, writes it to
// bench/results/<date>-<name>.md, and stops everything by pid.

import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, appendFileSync, rmSync, mkdirSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { fastcgiRequest } from './fastcgi.mjs';
import { readSiteEnv } from '../../plugin/crawlwatch-monitor/tests/fixture/site-env.mjs';

const benchDir = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(benchDir, '../..');
const fixture = path.join(repoRoot, 'plugin/crawlwatch-monitor/tests/fixture');

const { values: options } = parseArgs({
  options: {
    requests: { type: 'string', default: '300' },
    runs: { type: 'string', default: '15' },
    sizes: { type: 'string', default: '1000000,10000000' },
    'skip-recording': { type: 'boolean', default: false },
    'throughput-seconds': { type: 'string', default: '8' },
    'throughput-rounds': { type: 'string', default: '6' },
    concurrency: { type: 'string', default: '16,64' },
    name: { type: 'string', default: 'plugin' },
    bots: { type: 'string', default: '60' },
    pages: { type: 'string', default: '2000' },
    'fpm-workers': { type: 'string', default: '2' },
  },
});
const THROUGHPUT_SECONDS = Number(options['throughput-seconds']);
const FPM_WORKERS = Math.max(1, Number(options['fpm-workers']));
const CONCURRENCY = options.concurrency.split(',').map(Number).filter((n) => n > 0);
// Active and inactive runs alternate this many times each; each pair gives a
// ratio, so a drift of the machine's load weighs on both sides of it alike.
const THROUGHPUT_ROUNDS = Math.max(1, Number(options['throughput-rounds']));
const REQUESTS = Number(options.requests);
const RUNS = Number(options.runs);
const SIZES = options.sizes.split(',').map(Number).filter((n) => n > 0).sort((a, b) => a - b);
const BOT_COUNT = Math.max(1, Number(options.bots));
const PAGE_COUNT = Math.max(1, Number(options.pages));

const CHROME = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36';
const GOOGLEBOT = 'Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)';
const PAGE = '/guide-des-robots/';

// ---- statistics -----------------------------------------------------------------
const sorted = (xs) => [...xs].sort((a, b) => a - b);
function quantile(xs, q) {
  const s = sorted(xs);
  const i = (s.length - 1) * q;
  const lo = Math.floor(i);
  return s[lo] + (s[Math.ceil(i)] - s[lo]) * (i - lo);
}
const median = (xs) => quantile(xs, 0.5);
const ms = (x) => x.toFixed(2);

// ---- the site ------------------------------------------------------------------

const siteDir = mkdtempSync(path.join(os.tmpdir(), 'crawlwatch-bench-'));
let site;
let server;

function stopAll() {
  if (fpm && fpm.exitCode === null) fpm.kill('SIGTERM');
  try {
    execFileSync(path.join(fixture, 'stop-site'), [siteDir], { stdio: 'ignore' });
  } catch {}
  rmSync(siteDir, { recursive: true, force: true });
}
process.on('SIGINT', () => {
  stopAll();
  process.exit(130);
});

function pidsOf(parent) {
  try {
    return execFileSync('pgrep', ['-P', String(parent)], { encoding: 'utf8' }).split('\n').filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

async function stopPid(pid) {
  try {
    process.kill(pid, 'SIGTERM');
  } catch {
    return;
  }
  for (let i = 0; i < 100; i++) {
    try {
      process.kill(pid, 0);
    } catch {
      return;
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  try {
    process.kill(pid, 'SIGKILL');
  } catch {}
}

/**
 * The fixture's server runs PHP without OPCache, so every request would
 * compile WordPress anew and drown the plugin's share. Replace it on the same
 * port (WordPress redirects any other) by one with OPCache, one worker, and
 * record its pid where stop-site looks.
 */
async function serveWithOpcache() {
  for (const child of pidsOf(site.CRAWLWATCH_WEB_PID)) await stopPid(child);
  await stopPid(Number(site.CRAWLWATCH_WEB_PID));
  const port = new URL(site.CRAWLWATCH_SITE_URL).port;
  server = spawn(
    'php',
    ['-d', 'memory_limit=256M', '-d', 'opcache.enable=1', '-d', 'opcache.enable_cli=1', '-d', 'opcache.memory_consumption=128',
      '-S', `127.0.0.1:${port}`, '-t', site.CRAWLWATCH_SITE_ROOT, path.join(fixture, 'router.php')],
    { stdio: 'ignore', detached: true },
  );
  const pids = path.join(siteDir, 'pids.env');
  writeFileSync(pids, readFileSync(pids, 'utf8').replace(/CRAWLWATCH_WEB_PID=.*/, `CRAWLWATCH_WEB_PID=${server.pid}`));
  for (let i = 0; i < 100; i++) {
    try {
      await get('/wp-json/', { 'User-Agent': CHROME });
      return;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  throw new Error('the OPcache server did not answer');
}

/** One GET on a fresh connection; resolves with its status and time in ms. */
function get(route, headers = {}) {
  return new Promise((resolve, reject) => {
    const started = performance.now();
    const req = http.get(site.CRAWLWATCH_SITE_URL + route, { headers, agent: false }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, ms: performance.now() - started, body: Buffer.concat(chunks).toString() }));
    });
    req.on('error', reject);
    req.setTimeout(120000, () => req.destroy(new Error(`timeout: ${route}`)));
  });
}

// ---- PHP-FPM, as most production sites run PHP ------------------------------
let fpm;
const fpmSocket = () => path.join(siteDir, 'fpm.sock');
const FPM = '/usr/sbin/php-fpm8.2';

async function startFpm() {
  try {
    execFileSync('test', ['-x', FPM]);
  } catch {
    execFileSync('apt-get', ['install', '-y', '-qq', '--no-install-recommends', 'php8.2-fpm'], { stdio: 'inherit', env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' } });
  }
  const conf = path.join(siteDir, 'fpm.conf');
  writeFileSync(
    conf,
    `[global]
pid = ${siteDir}/fpm.pid
error_log = ${siteDir}/fpm.log
daemonize = no
[bench]
listen = ${fpmSocket()}
pm = static
; two by default, so a worker still writing a visit after its answer never delays the next request
pm.max_children = ${FPM_WORKERS}
clear_env = no
php_admin_value[memory_limit] = 256M
php_admin_value[opcache.enable] = 1
`,
  );
  fpm = spawn(FPM, ['--nodaemonize', '--allow-to-run-as-root', '--fpm-config', conf], { stdio: 'ignore' });
  for (let i = 0; i < 100; i++) {
    try {
      await fpmGet('/wp-json/', { 'User-Agent': CHROME });
      return;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  throw new Error('php-fpm did not answer');
}

function fpmGet(route, headers = {}) {
  const url = new URL(site.CRAWLWATCH_SITE_URL + route);
  const params = {
    GATEWAY_INTERFACE: 'CGI/1.1',
    SERVER_SOFTWARE: 'crawlwatch-bench',
    SERVER_PROTOCOL: 'HTTP/1.1',
    REQUEST_METHOD: 'GET',
    REQUEST_SCHEME: 'http',
    SERVER_NAME: url.hostname,
    SERVER_ADDR: url.hostname,
    SERVER_PORT: url.port,
    REMOTE_ADDR: '127.0.0.1',
    REMOTE_PORT: '50000',
    DOCUMENT_ROOT: site.CRAWLWATCH_SITE_ROOT,
    SCRIPT_FILENAME: path.join(site.CRAWLWATCH_SITE_ROOT, 'index.php'),
    SCRIPT_NAME: '/index.php',
    PHP_SELF: '/index.php',
    REQUEST_URI: url.pathname + url.search,
    QUERY_STRING: url.search.slice(1),
    HTTP_HOST: url.host,
  };
  for (const [name, value] of Object.entries(headers)) params[`HTTP_${name.toUpperCase().replace(/-/g, '_')}`] = value;
  return fastcgiRequest(fpmSocket(), params);
}

function sql(statement, { database = true } = {}) {
  return execFileSync(
    'mariadb',
    ['--no-defaults', '-S', site.CRAWLWATCH_DB_SOCKET, '-u', site.CRAWLWATCH_DB_USER, `-p${site.CRAWLWATCH_DB_PASSWORD}`, '-N', '-B',
      ...(database ? [site.CRAWLWATCH_DB_NAME] : [])],
    { input: statement, encoding: 'utf8', maxBuffer: 64 << 20 },
  ).trim();
}

function php(code) {
  return execFileSync('php', ['-d', 'memory_limit=1G', '-r', `require '${site.CRAWLWATCH_SITE_ROOT}/wp-load.php'; ${code}`], {
    encoding: 'utf8',
  }).trim();
}

// ---- 1. what a request costs ----------------------------------------------------
/**
 * The plugin is switched per request by a bench-only must-use plugin that
 * drops it from the active plugins when asked: loaded in both cases, so both
 * pay the same for it, and the plugin absent means its files are never read.
 */
const cpuLog = () => path.join(siteDir, 'cpu.log');

/**
 * The plugin is switched per request by a bench-only must-use plugin that
 * drops it from the active plugins when asked: loaded in both cases, so both
 * pay the same for it, and the plugin absent means its files are never read.
 * It also logs the CPU time the process spends from its own loading (before
 * any plugin) to the very end of the request, work after the answer included:
 * a figure the other programs on the machine disturb far less than the clock.
 */
function installSwitch() {
  writeFileSync(
    path.join(site.CRAWLWATCH_SITE_ROOT, 'wp-content/mu-plugins/crawlwatch-bench-switch.php'),
    `<?php
// Benchmark only: X-Bench-Plugin: off runs this request without Crawlwatch Monitor.
if ( 'off' === ( $_SERVER['HTTP_X_BENCH_PLUGIN'] ?? '' ) ) {
	add_filter( 'option_active_plugins', static fn( $plugins ) => array_values( array_diff( (array) $plugins, array( 'crawlwatch-monitor/crawlwatch-monitor.php' ) ) ) );
}
if ( isset( $_SERVER['HTTP_X_BENCH_KIND'] ) ) {
	$crawlwatch_bench_cpu = static function (): float {
		$u = getrusage();
		return ( $u['ru_utime.tv_sec'] + $u['ru_stime.tv_sec'] ) * 1e6 + $u['ru_utime.tv_usec'] + $u['ru_stime.tv_usec'];
	};
	$crawlwatch_bench_start = $crawlwatch_bench_cpu();
	register_shutdown_function(
		static function () use ( $crawlwatch_bench_cpu, $crawlwatch_bench_start ) {
			// Registered now, it would run before the plugin's shutdown work: register again to run last.
			register_shutdown_function(
				static function () use ( $crawlwatch_bench_cpu, $crawlwatch_bench_start ) {
					file_put_contents( ${JSON.stringify(cpuLog())}, (int) $_SERVER['HTTP_X_BENCH_KIND'] . ' ' . round( $crawlwatch_bench_cpu() - $crawlwatch_bench_start ) . "\\n", FILE_APPEND );
				}
			);
		}
	);
}
`,
  );
}

/**
 * People's requests by where they come from, each with and without the
 * plugin: only the one an AI assistant sent should cost more than a look at
 * its referrer (one upsert, after the answer under PHP-FPM).
 */
const REFERRED = [
  ['person from the site itself', () => site.CRAWLWATCH_SITE_URL + '/a-propos/'],
  ['person from a search engine', () => 'https://www.google.com/'],
  ['person sent by ChatGPT', () => 'https://chatgpt.com/'],
];
const referrals = () => Number(sql('SELECT COALESCE(SUM(visits), 0) FROM wp_crawlwatch_daily_referrals'));

async function recordingCost(send) {
  const kinds = [
    ['person, plugin active', { 'User-Agent': CHROME }],
    ['person, plugin inactive', { 'User-Agent': CHROME, 'X-Bench-Plugin': 'off' }],
    ['crawler, plugin active', { 'User-Agent': GOOGLEBOT }],
    ['crawler, plugin inactive', { 'User-Agent': GOOGLEBOT, 'X-Bench-Plugin': 'off' }],
    ...REFERRED.flatMap(([name, referer]) => [
      [`${name}, plugin active`, { 'User-Agent': CHROME, Referer: referer() }],
      [`${name}, plugin inactive`, { 'User-Agent': CHROME, Referer: referer(), 'X-Bench-Plugin': 'off' }],
    ]),
  ];
  const before = Number(sql('SELECT COUNT(*) FROM wp_crawlwatch_visits'));
  const referredBefore = referrals();
  writeFileSync(cpuLog(), '');
  for (let i = 0; i < 20; i++) for (const [, headers] of kinds) await send(PAGE, headers); // warm-up: OPcache, buffer pool
  const times = kinds.map(() => []);
  for (let i = 0; i < REQUESTS; i++) {
    // Rotate the order so no kind always follows the same other.
    for (let k = 0; k < kinds.length; k++) {
      const j = (k + i) % kinds.length;
      const res = await send(PAGE, { ...kinds[j][1], 'X-Bench-Kind': String(j) });
      if (res.status !== 200) throw new Error(`${kinds[j][0]}: HTTP ${res.status}`);
      times[j].push(res.ms);
    }
  }
  await new Promise((r) => setTimeout(r, 500)); // the last visit may still be on its way in after its answer
  const recorded = Number(sql('SELECT COUNT(*) FROM wp_crawlwatch_visits')) - before;
  const referred = referrals() - referredBefore;
  const cpu = kinds.map(() => []);
  for (const line of readFileSync(cpuLog(), 'utf8').split('\n').filter(Boolean)) {
    const [kind, micros] = line.split(' ').map(Number);
    cpu[kind].push(micros / 1000);
  }
  const rows = kinds.map(([name], j) => ({ name, median: median(times[j]), p95: quantile(times[j], 0.95), cpu: median(cpu[j]) }));
  const [pOn, pOff, cOn, cOff] = rows;
  const referredCpu = REFERRED.map(([name], i) => [name, rows[4 + 2 * i].cpu - rows[5 + 2 * i].cpu]);
  return {
    rows,
    recorded,
    referred,
    referredCpu,
    personRatio: pOn.median / pOff.median,
    crawlerExtra: cOn.median - cOff.median,
    personCpu: pOn.cpu - pOff.cpu,
    crawlerCpu: cOn.cpu - cOff.cpu,
  };
}

/**
 * The referral check alone, in one PHP process with OPcache as a web server
 * runs it: each call builds the plugin's referral parts afresh, as each
 * request does, so reading the assistants' data file is counted whenever a
 * case needs it. Microseconds per request (taking the queued write off again
 * included); the ChatGPT case's upsert comes after the answer and is not in it.
 */
function referralCheckCost(calls = 20000) {
  const code = `require '${site.CRAWLWATCH_SITE_ROOT}/wp-load.php';
    $plugin = CrawlwatchMonitor\\Plugin::instance();
    $data   = WP_PLUGIN_DIR . '/crawlwatch-monitor/data/ai-referrers.php';
    $cases  = array(
      'no referrer'          => '',
      'from the site itself' => home_url( '/a-propos/' ),
      'from a search engine' => 'https://www.google.com/',
      'sent by ChatGPT'      => 'https://chatgpt.com/',
    );
    $_SERVER['REQUEST_METHOD'] = 'GET';
    $_SERVER['REQUEST_URI']    = '/guide-des-robots/';
    $out = array();
    foreach ( $cases as $name => $referrer ) {
      $_SERVER['HTTP_REFERER'] = $referrer;
      $started = hrtime( true );
      for ( $i = 0; $i < ${calls}; $i++ ) {
        $classifier = new CrawlwatchMonitor\\Referral_Classifier( $data );
        $recorder   = new CrawlwatchMonitor\\Referral_Recorder( $classifier, $plugin->referral_store(), $plugin->settings(), wp_timezone() );
        $recorder->consider();
        // A request adds its write once; here it would pile up 20,000 of them.
        remove_action( 'shutdown', array( $recorder, 'write' ), 1000 );
      }
      $out[ $name ] = ( hrtime( true ) - $started ) / ${calls} / 1000;
    }
    echo json_encode( $out );`;
  return JSON.parse(execFileSync('php', ['-d', 'opcache.enable_cli=1', '-d', 'memory_limit=1G', '-r', code], { encoding: 'utf8' }).trim());
}

// ---- 2. crawler requests per second through PHP-FPM -----------------------------
/**
 * `concurrency` requests in flight at all times for `seconds`, each a new
 * FastCGI connection; returns the answered requests per second and how many
 * were answered 200.
 */
async function sustain(concurrency, seconds, headers) {
  let answered = 0;
  let failed = 0;
  const started = performance.now();
  const deadline = started + seconds * 1000;
  const worker = async () => {
    while (performance.now() < deadline) {
      const res = await fpmGet(PAGE, headers);
      if (res.status === 200) answered++;
      else failed++;
    }
  };
  await Promise.all(Array.from({ length: concurrency }, worker));
  return { perSecond: answered / ((performance.now() - started) / 1000), answered, failed };
}

async function throughput(concurrency) {
  const active = [];
  const inactive = [];
  const ratios = [];
  let sentActive = 0;
  let failed = 0;
  const count = () => Number(sql('SELECT COUNT(*) FROM wp_crawlwatch_visits'));
  const before = count();
  await sustain(concurrency, 2, { 'User-Agent': CHROME }); // warm-up, stores nothing
  for (let round = 0; round < THROUGHPUT_ROUNDS; round++) {
    const on = await sustain(concurrency, THROUGHPUT_SECONDS, { 'User-Agent': GOOGLEBOT });
    const off = await sustain(concurrency, THROUGHPUT_SECONDS, { 'User-Agent': GOOGLEBOT, 'X-Bench-Plugin': 'off' });
    active.push(on.perSecond);
    inactive.push(off.perSecond);
    ratios.push(on.perSecond / off.perSecond);
    sentActive += on.answered;
    failed += on.failed + off.failed;
  }
  await new Promise((r) => setTimeout(r, 1000)); // the last visits are written after their answers
  const range = (xs) => `${Math.min(...xs).toFixed(1)}–${Math.max(...xs).toFixed(1)}`;
  return {
    active: median(active),
    inactive: median(inactive),
    ratio: median(ratios),
    activeRange: range(active),
    inactiveRange: range(inactive),
    ratioRange: range(ratios.map((r) => r * 100)),
    sentActive,
    stored: count() - before,
    failed,
  };
}

// ---- 3. what the API costs as the data grows -----------------------------------
// The catalogue's first bots, by name and category.
const BOTS = () => {
  const { bots } = JSON.parse(php("echo json_encode( require WP_PLUGIN_DIR . '/crawlwatch-monitor/data/crawlers.php' );"));
  const list = Object.entries(bots).map(([name, bot]) => [name, bot.category]);
  if (list.length < BOT_COUNT) throw new Error(`--bots ${BOT_COUNT}: the catalogue has ${list.length}`);
  return list.slice(0, BOT_COUNT);
};

/**
 * Adds `count` visits after the ones stored, over the two years up to today,
 * ids rising with time as a live site's do. Bots and pages are skewed (a few
 * get most visits), --pages distinct pages, 85 % 200, 8 % 404, 7 % 301. The
 * daily tables are then brought up to date by the plugin's own rollup.
 */
function fill(count, bots) {
  const values = bots.map(([name, cat], i) => `(${i}, '${name.replace(/'/g, "''")}', '${cat}')`).join(',');
  const started = performance.now();
  sql(`
SET time_zone = '+00:00';
CREATE TABLE IF NOT EXISTS bench_bots (k int PRIMARY KEY, name varchar(64), category varchar(16));
REPLACE INTO bench_bots VALUES ${values};
SET @n = ${count};
SET @t0 = UNIX_TIMESTAMP(UTC_DATE() - INTERVAL 730 DAY);
SET @span = UNIX_TIMESTAMP(UTC_TIMESTAMP()) - @t0;
SET @off = (SELECT COUNT(*) FROM wp_crawlwatch_visits);
INSERT INTO wp_crawlwatch_visits (visited_at, day, bot_name, category, url, status)
SELECT FROM_UNIXTIME(t), DATE(FROM_UNIXTIME(t) + INTERVAL 1 HOUR), b.name, b.category,
  CONCAT('/articles/article-', FLOOR(${PAGE_COUNT} * POW((CRC32(CONCAT('u', s.seq + @off)) % 100000) / 100000, 3)), '/'),
  CASE WHEN CRC32(CONCAT('s', s.seq)) % 100 < 85 THEN 200 WHEN CRC32(CONCAT('s', s.seq)) % 100 < 93 THEN 404 ELSE 301 END
FROM (SELECT seq, @t0 + FLOOR(seq * @span / @n) AS t, FLOOR(${bots.length} * POW((CRC32(CONCAT('b', seq + @off)) % 100000) / 100000, 2)) AS k
      FROM seq_1_to_${count}) s
JOIN bench_bots b ON b.k = s.k
ORDER BY s.seq;
-- People sent by ten assistants to twenty pages a day over the same two years (146,000 daily rows), once.
INSERT IGNORE INTO wp_crawlwatch_daily_referrals (day, source, operator, path_hash, path, visits)
SELECT UTC_DATE() - INTERVAL d.seq DAY, a.source, a.operator, UNHEX(MD5(CONCAT('/articles/article-', p.seq, '/'))),
  CONCAT('/articles/article-', p.seq, '/'), 1 + CRC32(CONCAT(d.seq, a.source, p.seq)) % 5
FROM seq_0_to_729 d
JOIN (SELECT 'ChatGPT' AS source, 'OpenAI' AS operator UNION ALL SELECT 'Perplexity', 'Perplexity' UNION ALL SELECT 'Copilot', 'Microsoft'
  UNION ALL SELECT 'Gemini', 'Google' UNION ALL SELECT 'Claude', 'Anthropic' UNION ALL SELECT 'Le Chat', 'Mistral AI'
  UNION ALL SELECT 'DeepSeek', 'DeepSeek' UNION ALL SELECT 'Meta AI', 'Meta' UNION ALL SELECT 'Grok', 'xAI' UNION ALL SELECT 'Poe', 'Quora') a
JOIN seq_1_to_20 p;
`);
  const inserted = performance.now() - started;
  // The rollup counts rows up to the highest id seen on its previous run, a
  // few seconds earlier, in bounded batches: run it until it has caught up.
  const rollupStarted = performance.now();
  const waited = Number(php(`
    global $wpdb;
    $store = CrawlwatchMonitor\\Plugin::instance()->store();
    $last  = (int) $wpdb->get_var( "SELECT MAX(id) FROM {$wpdb->prefix}crawlwatch_visits" );
    $slept = 0;
    for ( $before = -1; $store->rolled_up_to() < $last; ) {
      if ( $store->rolled_up_to() === $before ) { sleep( 6 ); $slept += 6; }
      $before = $store->rolled_up_to();
      $store->rollup( true );
    }
    echo $slept;`));
  return { inserted, rolledUp: performance.now() - rollupStarted - waited * 1000 };
}

function day(offset) {
  return sql(`SELECT DATE(UTC_TIMESTAMP() + INTERVAL 1 HOUR) - INTERVAL ${-offset} DAY`, { database: false });
}

async function readCost() {
  const key = { 'X-Crawlwatch-API-Key': site.CRAWLWATCH_API_KEY };
  const today = day(0);
  const q = (params) => '?' + new URLSearchParams(params).toString();
  const api = '/wp-json/crawlwatch-monitor/v1';
  const total365 = JSON.parse((await get(`${api}/visits${q({ start_date: day(-364), end_date: today, per_page: 100 })}`, key)).body).total_pages;
  const deep = Math.max(1, Math.floor(total365 / 2));
  // The bot with the most visits: its record reads the most of its own sums.
  const leader = JSON.parse((await get(`${api}/stats${q({ start_date: day(-364), end_date: today })}`, key)).body).by_bot[0].bot_name;
  const calls = [
    ['/ping (no key, no data: the floor of any API answer)', `${api}/ping`],
    ['/stats, 30 days', `${api}/stats${q({ start_date: day(-29), end_date: today })}`],
    ['/stats, 365 days', `${api}/stats${q({ start_date: day(-364), end_date: today })}`],
    ['/referrals, 30 days', `${api}/referrals${q({ start_date: day(-29), end_date: today })}`],
    ['/referrals, 365 days', `${api}/referrals${q({ start_date: day(-364), end_date: today })}`],
    [`/stats, 30 days, bot=${leader} (the busiest)`, `${api}/stats${q({ start_date: day(-29), end_date: today, bot: leader })}`],
    [`/stats, 365 days, bot=${leader}`, `${api}/stats${q({ start_date: day(-364), end_date: today, bot: leader })}`],
    ['/compare, two 365-day periods', `${api}/compare${q({ period1_start: day(-729), period1_end: day(-365), period2_start: day(-364), period2_end: today })}`],
    ['/visits, 365 days, page 1', `${api}/visits${q({ start_date: day(-364), end_date: today, per_page: 100, page: 1 })}`],
    [`/visits, 365 days, page ${deep} (middle)`, `${api}/visits${q({ start_date: day(-364), end_date: today, per_page: 100, page: deep })}`],
  ];
  const rows = [];
  for (const [name, route] of calls) {
    const first = await get(route, key);
    if (first.status !== 200) throw new Error(`${name}: HTTP ${first.status} ${first.body.slice(0, 200)}`);
    await get(route, key);
    const times = [];
    for (let i = 0; i < RUNS; i++) times.push((await get(route, key)).ms);
    rows.push({ name: name.replace(/page \d+ \(middle\)/, 'middle page'), label: name, median: median(times), p95: quantile(times, 0.95) });
  }
  return rows;
}

function tableSizes() {
  return sql(`SELECT table_name, table_rows, ROUND((data_length + index_length) / 1048576) FROM information_schema.TABLES
    WHERE table_schema = DATABASE() AND table_name LIKE 'wp_crawlwatch%' ORDER BY table_name`)
    .split('\n')
    .map((l) => l.split('\t'))
    .map(([name, rows, mb]) => `${name}: ~${Number(rows).toLocaleString('en')} rows, ${mb} MiB`)
    .join('; ');
}

// ---- run and report -------------------------------------------------------------
const date = new Date().toISOString().slice(0, 10);
const resultsDir = path.join(repoRoot, 'bench/results');
mkdirSync(resultsDir, { recursive: true });
const out = path.join(resultsDir, `${date}-${options.name}.md`);
const lines = [];
const say = (line = '') => {
  lines.push(line);
  console.log(line);
};

try {
  execFileSync(path.join(fixture, 'start-site'), [siteDir], { stdio: ['ignore', 'ignore', 'inherit'] });
  site = readSiteEnv(path.join(siteDir, 'site.env'));
  await serveWithOpcache();
  const load = os.loadavg()[0].toFixed(1);
  say(`# Plugin bench ${date} on ${os.hostname()}`);
  say();
  say(`Machine: ${os.cpus().length} CPUs (${os.cpus()[0].model.trim()}), ${(os.totalmem() / 2 ** 30).toFixed(1)} GiB; ` +
    `${execFileSync('php', ['-r', 'echo "PHP " . PHP_VERSION;'], { encoding: 'utf8' })} built-in server (one worker) and PHP-FPM (${FPM_WORKERS}), both with OPcache; ` +
    `${sql('SELECT VERSION()', { database: false })} (InnoDB buffer pool 128 MiB); load average at start ${load}.`);
  say();

  if (!options['skip-recording'] || THROUGHPUT_SECONDS > 0) {
    installSwitch();
    await startFpm();
  }
  if (THROUGHPUT_SECONDS > 0) {
    say(`## Crawler requests per second through PHP-FPM (${PAGE}, Googlebot's User-Agent)`);
    say();
    say(`Each figure is the median of ${THROUGHPUT_ROUNDS} runs of ${THROUGHPUT_SECONDS} s, plugin active and inactive alternating; the ratio is the median of the ${THROUGHPUT_ROUNDS} pairs' ratios (their range in %); ` +
      `PHP-FPM with ${FPM_WORKERS} static workers on ${os.cpus().length} cores shared with MariaDB and the client; load average now ${os.loadavg()[0].toFixed(1)}. Afterwards the visits stored are counted against the crawler requests answered with the plugin active.`);
    say();
    say('| concurrent requests | plugin active, req/s (runs) | plugin inactive, req/s (runs) | active ÷ inactive (pairs, %) | answered (active) | stored | lost | failed |');
    say('|---|---|---|---|---|---|---|---|');
    for (const concurrency of CONCURRENCY) {
      const t = await throughput(concurrency);
      say(`| ${concurrency} | ${t.active.toFixed(1)} (${t.activeRange}) | ${t.inactive.toFixed(1)} (${t.inactiveRange}) | ${t.ratio.toFixed(3)} (${t.ratioRange}) | ${t.sentActive} | ${t.stored} | ${t.sentActive - t.stored} | ${t.failed} |`);
    }
    say();
    say('Target: active ÷ inactive ≥ 0.95 (at most 5 % fewer requests per second), nothing lost.');
    say();
  }
  if (!options['skip-recording']) {
    const servers = [
      ['PHP-FPM (FastCGI, timed to the end of the request as the web server sees it)', fpmGet,
        'Under PHP-FPM the plugin ends the request with fastcgi_finish_request() before its INSERT.'],
      ['PHP\'s built-in server (HTTP)', get,
        'The built-in server has no fastcgi_finish_request: the crawler\'s INSERT happens before the answer ends, so its cost is counted in full.'],
    ];
    for (const [server, send, note] of servers) {
      const r = await recordingCost(send);
      say(`## Front-end request (${PAGE}) through ${server}: ${REQUESTS} of each, alternating`);
      say();
      say('| request | median ms | p95 ms | median CPU ms from the plugins\' loading to the end |');
      say('|---|---|---|---|');
      for (const row of r.rows) say(`| ${row.name} | ${ms(row.median)} | ${ms(row.p95)} | ${ms(row.cpu)} |`);
      say();
      say(`Person: active ÷ inactive = ${r.personRatio.toFixed(3)} (target ≤ 1.02). ` +
        `Crawler: active − inactive = ${ms(r.crawlerExtra)} ms (target ≤ 1.5 ms). Visits recorded: ${r.recorded} (expected ${REQUESTS + 20}). ` +
        `CPU added by the plugin: ${ms(r.personCpu)} ms for a person, ${ms(r.crawlerCpu)} ms for a crawler. ${note}`);
      say();
      say(`People by where they come from, CPU added by the plugin: ${r.referredCpu.map(([name, cpu]) => `${ms(cpu)} ms for a ${name}`).join(', ')} ` +
        `(against ${ms(r.personCpu)} ms for a person with no referrer). People counted as sent by an AI assistant: ${r.referred} (expected ${REQUESTS + 20}).`);
      say();
    }
  }

  if (!options['skip-recording']) {
    const micros = referralCheckCost();
    say('## The referral check alone, per person\'s request (in process, OPcache, 20,000 calls each)');
    say();
    say('| request | µs |');
    say('|---|---|');
    for (const [name, us] of Object.entries(micros)) say(`| person, ${name} | ${us.toFixed(2)} |`);
    say();
  }

  const bots = BOTS();
  const byDataSize = [];
  let stored = 0;
  for (const size of SIZES) {
    const filled = fill(size - stored, bots);
    stored = size;
    const rows = await readCost();
    byDataSize.push({ size, rows });
    say(`## API answers with ${size.toLocaleString("en")} visits over two years, ${bots.length} bots, ${PAGE_COUNT.toLocaleString("en")} pages (${RUNS} runs each)`);
    say();
    say(`Generation: INSERT … SELECT up to ${size.toLocaleString("en")} visits, this step ${(filled.inserted / 1000).toFixed(0)} s; rollup ${(filled.rolledUp / 1000).toFixed(0)} s. ${tableSizes()}.`);
    say();
    say('| call | median ms | p95 ms |');
    say('|---|---|---|');
    for (const row of rows) say(`| ${row.label} | ${ms(row.median)} | ${ms(row.p95)} |`);
    say();
  }
  if (byDataSize.length >= 2) {
    const small = byDataSize[0];
    const large = byDataSize[byDataSize.length - 1];
    say(`## Growth from ${small.size.toLocaleString('en')} to ${large.size.toLocaleString('en')} visits`);
    say();
    say('| call | ratio of medians | target |');
    say('|---|---|---|');
    large.rows.forEach((row, i) => {
      const ratio = row.median / small.rows[i].median;
      const ok = row.median <= 150 && ratio <= 1.5 ? 'met' : 'MISSED';
      say(`| ${row.name} | ${ratio.toFixed(2)} | ≤ 150 ms and ≤ 1.5 ×: ${ok} |`);
    });
    say();
  }
  writeFileSync(out, lines.join('\n') + '\n');
  console.log(`\nwritten to ${path.relative(repoRoot, out)}`);
} finally {
  stopAll();
}
