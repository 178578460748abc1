// The test WordPress of the end-to-end tests (the plugin's fixture on a
// private MariaDB): started in a fresh folder, stopped and removed after.

import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { repoRoot, run } from './harness.mjs';
import { readSiteEnv } from '../../plugin/crawlwatch-monitor/tests/fixture/site-env.mjs';

const fixture = path.join(repoRoot, 'plugin/crawlwatch-monitor/tests/fixture');

/** Starts a site; `env` holds what start-site wrote (CRAWLWATCH_SITE_URL, CRAWLWATCH_API_KEY, CRAWLWATCH_SITE_ROOT…). */
export async function startTestSite() {
  const dir = mkdtempSync(path.join(tmpdir(), 'crawlwatch-wp-'));
  await run(path.join(fixture, 'start-site'), [dir], { timeout: 150000 });
  return { dir, env: readSiteEnv(path.join(dir, 'site.env')) };
}

/** Stops the site started in `dir` and removes its folder; nothing when none was started. */
export async function stopTestSite(dir) {
  if (!dir) return;
  await run(path.join(fixture, 'stop-site'), [dir]).catch(() => {});
  rmSync(dir, { recursive: true, force: true });
}

/**
 * What the site wrote to its debug.log (WP_DEBUG is on, so every notice,
 * warning, deprecation and database error of the plugin lands there): the
 * dashboard's requests must leave it empty, as the plugin's own tests do.
 */
export function siteDebugLog(env) {
  const file = env.CRAWLWATCH_DEBUG_LOG;
  return file && existsSync(file) ? readFileSync(file, 'utf8') : '';
}
