// A bot's page in the real program, opened from the dashboard's top table:
// its visits, first and last day, answers and pages are the site's own for
// that bot over the dashboard's range; the breadcrumb and Alt+← go back.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startDesktop, startApp, waitFor, repoRoot, webdriver } from './harness.mjs';
import { seedOlderRecord } from './ui-helpers.mjs';

const { By, Key, until } = webdriver;
const { startDemoServer } = await import(path.join(repoRoot, 'tools/demo-server/server.mjs'));
const SITE_ID = '7d0b8e52-3f4a-4c1d-9e2b-6a5f4c3b2a10';
const digits = (text) => text.replace(/[\u202f\s]/g, '');
const MONTHS = ['janvier', 'février', 'mars', 'avril', 'mai', 'juin', 'juillet', 'août', 'septembre', 'octobre', 'novembre', 'décembre'];
const longDay = (date) => `${date.slice(8)} ${MONTHS[Number(date.slice(5, 7)) - 1]} ${date.slice(0, 4)}`;

let server, desktop, app, driver;

before(async () => {
  server = await startDemoServer({ siteName: 'Blog robots' });
  desktop = await startDesktop();
  app = await startApp(desktop);
  driver = app.driver;
  await seedOlderRecord(driver, [{ id: SITE_ID, name: 'Blog robots', url: server.url, apiKey: server.apiKey }]);
});
after(async () => {
  await app?.quit();
  await desktop?.close();
  await server?.close();
});

async function apiGet(route, query) {
  const url = new URL(`${server.url}/wp-json/crawlwatch-monitor/v1${route}`);
  for (const [k, v] of Object.entries(query)) url.searchParams.set(k, v);
  const res = await fetch(url, { headers: { 'X-Crawlwatch-API-Key': server.apiKey } });
  return res.json();
}
const texts = (css) => driver.executeScript('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)', css);
const h1 = async () => (await texts('h1'))[0];
const statValue = async (label) =>
  driver.executeScript(
    "return [...document.querySelectorAll('.bot-page .stat-label')].find((e) => e.textContent === arguments[0])?.parentElement.querySelector('.stat-value').textContent ?? null",
    label,
  );

test('the page of a bot pressed in the top table shows its own figures, and goes back', async () => {
  await waitFor(async () => (await texts('.tables-grid .bot-name .link-button')).includes('GPTBot'), { timeout: 20000, what: 'the top bots' });
  const [start, end] = await driver.executeScript("return [...document.querySelectorAll('.date-picker input.date-field')].map((i) => i.dataset.value)");
  const links = await driver.findElements(By.css('.tables-grid .bot-name .link-button'));
  const names = await texts('.tables-grid .bot-name .link-button');
  await links[names.indexOf('GPTBot')].click();

  const expected = await apiGet('/stats', { start_date: start, end_date: end, bot: 'GPTBot' });
  await waitFor(async () => (await statValue('Visites')) === String(expected.total_visits).replace(/\B(?=(\d{3})+$)/g, '\u202f'), { what: 'the bot’s visits' });
  assert.equal(await h1(), 'GPTBot');
  assert.equal(await statValue('Première visite'), longDay(expected.first_seen));
  assert.equal(await statValue('Dernière visite'), longDay(expected.last_seen));
  assert.match((await texts('.bot-page .updated-at'))[0], /^mis à jour à \d{1,2}\u202fh\u202f\d{2}$/);

  // Its answers by class, its error pages and its pages, as the site counts them for it.
  const total = expected.by_status.reduce((sum, s) => sum + s.count, 0);
  assert.deepEqual(
    (await texts('.bot-page .status-figure .status-label')).map((t) => digits(t.split('·')[1])),
    expected.by_status.map((s) => String(s.count)),
  );
  assert.equal(total, expected.total_visits);
  assert.deepEqual((await texts('.bot-page .error-pages tbody .site-text')), expected.top_errors.map((e) => e.url));
  const pageRows = await driver.executeScript(
    "return [...document.querySelectorAll('.bot-page > .table-card tbody tr')].map((r) => [r.querySelector('.url-cell').title, r.querySelector('.count').textContent])",
  );
  assert.deepEqual(pageRows.map(([url, count]) => [url, digits(count)]), expected.top_urls.map((u) => [u.url, String(u.count)]));

  // The chart draws the period before dotted.
  await driver.wait(until.elementLocated(By.css('.bot-page .chart-previous-line')), 5000);

  // Back by the breadcrumb, and again by Alt+←.
  assert.equal((await texts('.breadcrumb-back'))[0], 'Tableau de bord');
  await driver.findElement(By.css('.breadcrumb-back')).click();
  await waitFor(async () => (await h1()) === 'Tableau de bord', { what: 'the dashboard again' });
  // Pressed by script: the driver's own scrolling leaves the dashboard's first row under its table's edge
  // once the page has been scrolled back to the top (the real press is the one above).
  await driver.executeScript('arguments[0].click()', await driver.findElement(By.css('.tables-grid .bot-name .link-button')));
  await waitFor(async () => (await texts('.bot-page h1')).length === 1, { what: 'a bot’s page' });
  await driver.actions().keyDown(Key.ALT).sendKeys(Key.ARROW_LEFT).keyUp(Key.ALT).perform();
  await waitFor(async () => (await h1()) === 'Tableau de bord', { what: 'the dashboard after Alt+←' });
});
