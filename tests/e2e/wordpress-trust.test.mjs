// Trust and robots.txt in the real program against a real WordPress with the
// companion plugin: crawler requests reach the site through a proxy it
// trusts, with chosen client addresses (a real Googlebot address, a foreign
// one claiming Googlebot, a Google address claiming GPTBot); the dashboard
// shows the impostors and opens the explorer on them. A rule changed in the
// Robots.txt view changes the robots.txt the site serves over HTTP.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { startDesktop, startApp, waitFor, webdriver } from './harness.mjs';
import { addSite, openView } from './ui-helpers.mjs';
import { siteDebugLog, startTestSite, stopTestSite } from './wordpress-site.mjs';

const { By, until } = webdriver;

const GOOGLEBOT = 'Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)';
const GPTBOT = 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; GPTBot/1.2; +https://openai.com/gptbot)';
const REAL_GOOGLEBOT = '66.249.66.1'; // in Google's published Googlebot ranges
const FOREIGN = '203.0.113.9'; // documentation range: nobody's crawler

// [User-Agent, client address, path, verdict]
const CRAWLS = [
  [GOOGLEBOT, REAL_GOOGLEBOT, '/', 'verified'],
  [GOOGLEBOT, FOREIGN, '/', 'impostor'],
  [GOOGLEBOT, FOREIGN, '/guide-des-robots/', 'impostor'],
  [GOOGLEBOT, FOREIGN, '/contact/', 'impostor'],
  [GPTBOT, REAL_GOOGLEBOT, '/a-propos/', 'impostor'],
];

let site, siteDir, desktop, app, driver;

/** Runs PHP inside the test site's WordPress. */
function onSite(code) {
  return execFileSync('php', ['-r', `require '${site.CRAWLWATCH_SITE_ROOT}/wp-load.php'; ${code}`], { encoding: 'utf8', timeout: 30000 });
}

before(async () => {
  ({ dir: siteDir, env: site } = await startTestSite());
  // The test's requests come from 127.0.0.1, standing for the site's reverse
  // proxy, which names the crawler's address in X-Forwarded-For.
  onSite(`\\CrawlwatchMonitor\\Plugin::instance()->settings()->save_proxies('127.0.0.1', 'X-Forwarded-For');`);
  onSite(`update_option('crawlwatch_monitor_remote_rules', 1);`);
  // Dated on the dashboard's last day, today's date in UTC, through the test site's clock: from
  // 23:00 UTC on, a visit of the moment is on the next day at the site (Paris), after the range.
  const noon = Date.parse(`${new Date().toISOString().slice(0, 10)}T11:00:00Z`);
  const moment = String(Math.floor(Math.min(Date.now(), noon) / 1000));
  for (const [agent, client, route] of CRAWLS) {
    const res = await fetch(site.CRAWLWATCH_SITE_URL + route, {
      headers: { 'User-Agent': agent, 'X-Forwarded-For': client, 'X-Crawlwatch-Test-Time': moment },
      redirect: 'manual',
    });
    await res.arrayBuffer();
    assert.equal(res.status, 200, `${agent} from ${client} ${route}`);
  }
  desktop = await startDesktop();
  app = await startApp(desktop);
  driver = app.driver;
});

after(async () => {
  await app?.quit();
  await desktop?.close();
  await stopTestSite(siteDir);
});

const texts = (css) => driver.executeScript('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)', css);

async function robotsTxt() {
  const res = await fetch(`${site.CRAWLWATCH_SITE_URL}/robots.txt`);
  assert.equal(res.status, 200);
  return res.text();
}

test('the dashboard says how many visits came from impostors and of which bots, and opens the explorer on them', async () => {
  await addSite(driver, { name: 'Blog', url: site.CRAWLWATCH_SITE_URL, key: site.CRAWLWATCH_API_KEY });
  await openView(driver, 'Tableau de bord');
  await waitFor(async () => (await texts('.impostor-notice')).length === 1, { timeout: 30000, what: 'the impostor notice' });
  assert.equal((await texts('.impostor-notice'))[0], '4\u00a0visites d’imposteurs se disant Googlebot et GPTBot');
  // Googlebot: one genuine visit of four, three from impostors.
  const googlebot = await driver.findElement(By.xpath('//div[contains(@class,"tables-grid")]//tr[.//button[normalize-space(.)="Googlebot"]]//span[contains(@class,"trust-mark")]'));
  assert.equal(await googlebot.getAttribute('title'), 'Sur 4\u00a0visites\u202f: 1\u00a0vérifiée, 3\u00a0d’imposteurs, 0\u00a0non vérifiée');

  // The cards below the notice may still be settling (the AI visitors' card comes last): pressed again until the explorer shows.
  await waitFor(async () => {
    const [notice] = await driver.findElements(By.css('.impostor-notice .link-button'));
    if (notice) await notice.click();
    return (await texts('h1'))[0] === 'Visites';
  }, { timeout: 20000, interval: 1000, what: 'the explorer opened from the notice' });
  await waitFor(async () => (await texts('.visits-table tbody .verdict')).length === 4, { timeout: 20000, what: 'the impostors’ visits' });
  assert.deepEqual([...new Set(await texts('.visits-table tbody .verdict'))], ['Imposteur']);
  assert.deepEqual((await texts('.visits-table tbody .bot-name')).sort(), ['GPTBot', 'Googlebot', 'Googlebot', 'Googlebot']);
});

test('a rule changed in the Robots.txt view changes the robots.txt the site serves', async () => {
  assert.doesNotMatch(await robotsTxt(), /User-agent: GPTBot/);
  await openView(driver, 'Robots.txt');
  const opener = await driver.wait(until.elementLocated(By.css('button[aria-label^="Modifier la règle de GPTBot "]')), 30000);
  await driver.wait(until.elementIsEnabled(opener), 10000);
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', opener);
  await opener.click();
  await driver.findElement(By.xpath('//button[@role="menuitem"][normalize-space(.)="Bloquer"]')).click();
  const dialog = await driver.wait(until.elementLocated(By.css('.dialog')), 10000);
  await dialog.findElement(By.xpath('.//div[contains(@class,"dialog-actions")]//button[normalize-space(.)="Bloquer"]')).click();

  await waitFor(async () => (await opener.getText()) === 'Bloqué', { timeout: 20000, what: 'the rule shown' });
  const served = await robotsTxt();
  assert.match(served, /User-agent: GPTBot\r?\nDisallow: \/\r?\n/);
  // The view shows the same text the site now serves.
  assert.equal((await texts('.robots-content'))[0].trim(), served.trim());
});

test('the site logged nothing while the dashboard read and changed it', () => {
  assert.equal(siteDebugLog(site), '');
});
