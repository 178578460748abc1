// The dashboard and the comparison view of the real program show exactly the
// figures the site answers, in French form.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startDesktop, startApp, waitFor, repoRoot, webdriver } from './harness.mjs';
import { openView, seedOlderRecord } from './ui-helpers.mjs';

const { By, until } = webdriver;
const { startDemoServer } = await import(path.join(repoRoot, 'tools/demo-server/server.mjs'));
const SITE_ID = '3f1c2a9e-5b7d-4e8f-9a0b-1c2d3e4f5a6b';
const digits = (text) => text.replace(/[\u202f\s]/g, '');

let server, desktop, app, driver;

before(async () => {
  server = await startDemoServer({ siteName: 'Blog e2e' });
  desktop = await startDesktop();
  app = await startApp(desktop);
  driver = app.driver;
  await seedOlderRecord(driver, [{ id: SITE_ID, name: 'Blog e2e', url: server.url, apiKey: server.apiKey }]);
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

// Text content: WebDriver's rendered-text heuristics read an ellipsis-cut cell as empty.
async function textsOf(css) {
  return driver.executeScript('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)', css);
}

async function totalCard() {
  await driver.wait(until.elementLocated(By.css('.stat-total .stat-value')), 10000);
  return driver.findElement(By.css('.stat-total .stat-value')).getText();
}

test('the dashboard shows the site’s own figures for the requested range', async () => {
  await waitFor(async () => (await totalCard()) !== '-', { what: 'the figures' });
  const [start, end] = await driver.executeScript(
    "return [...document.querySelectorAll('.date-picker input.date-field')].map((i) => i.dataset.value)",
  );
  const stats = await apiGet('/stats', { start_date: start, end_date: end });

  assert.equal(digits(await totalCard()), String(stats.total_visits));
  assert.match(await totalCard(), /^\d{1,3}(\u202f\d{3})*$/, 'French grouping with narrow no-break spaces');

  const cardLabels = await textsOf('.stats-grid .stat-card:not(.stat-total):not(.stat-db):not(.stat-referrals) .stat-label');
  const cardValues = await textsOf('.stats-grid .stat-card:not(.stat-total):not(.stat-db):not(.stat-referrals) .stat-value');
  assert.deepEqual(cardLabels, stats.by_category.map((c) => c.label));
  assert.deepEqual(cardValues.map(digits), stats.by_category.map((c) => String(c.count)));

  const botRows = await textsOf('.table-card:first-child tbody tr .bot-name .name-with-mark .site-text');
  assert.deepEqual(botRows, stats.by_bot.slice(0, 20).map((b) => b.bot_name));
  const urlCells = await driver.findElements(By.css('.dashboard > .tables-grid .url-cell'));
  assert.equal(urlCells.length, stats.top_urls.length);
  assert.deepEqual(await Promise.all(urlCells.map((c) => c.getAttribute('title'))), stats.top_urls.map((u) => u.url));
});

test('hovering the daily chart shows the day in long French form', async () => {
  await new Promise((r) => setTimeout(r, 1600)); // the lines finish drawing
  const chart = await driver.findElement(By.css('.chart-card .chart'));
  await driver.actions().move({ origin: chart }).perform();
  const label = await waitFor(
    () => driver.executeScript("const l = document.querySelector('.chart-card .chart-tooltip-label'); return l && l.textContent"),
    { what: 'the tooltip' },
  );
  assert.match(label, /^\d{2} (janvier|février|mars|avril|mai|juin|juillet|août|septembre|octobre|novembre|décembre) \d{4}$/);
});

test('a failing site shows the alert above the figures it had, with its status and "Réessayer"', async () => {
  const before = await totalCard();
  server.setFailMode('html500');
  try {
    await driver.findElement(By.css('.dashboard-header .btn-primary')).click();
    const alert = await driver.wait(until.elementLocated(By.css('.alert.alert-error')), 10000);
    assert.equal(await alert.findElement(By.css('.alert-message')).getText(), 'Erreur inconnue');
    assert.match(await alert.findElement(By.css('.alert-details')).getText(), /^Statut HTTP 500 \(erreur du serveur du site\) · tentative à \d\d:\d\d:\d\d$/);
    assert.equal(await totalCard(), before);
  } finally {
    server.setFailMode(null);
  }
  // Once the site answers again, "Réessayer" brings the figures back and the alert goes.
  server.clearRequests();
  await driver.findElement(By.xpath('//div[contains(@class,"alert-error")]//button[normalize-space(.)="Réessayer"]')).click();
  await waitFor(async () => (await driver.findElements(By.css('.alert.alert-error'))).length === 0, { what: 'the alert to go' });
  assert.ok(server.requests.some((r) => r.path.endsWith('/stats')));
});

test('the comparison view shows the site’s difference and percentage', async () => {
  await openView(driver, 'Comparer');
  const dates = await driver.executeScript(
    "return [...document.querySelectorAll('.compare-form input.date-field')].map((i) => i.dataset.value)",
  );
  await driver.findElement(By.css('.btn-compare')).click();
  await driver.wait(until.elementLocated(By.css('.comparison-results .diff-value')), 10000);
  const expected = await apiGet('/compare', {
    period1_start: dates[0], period1_end: dates[1], period2_start: dates[2], period2_end: dates[3],
  });
  const sign = (n) => (n > 0 ? '+' : '');
  // textContent, not the rendered text: the results are still fading in.
  const text = (css) => driver.executeScript('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)', css);
  assert.deepEqual((await text('.diff-value')).map(digits), [`${sign(expected.diff)}${expected.diff}`]);
  assert.deepEqual(await text('.diff-percent'), [`${sign(expected.diff_percent)}${expected.diff_percent}%`]);
  const totals = await text('.period-total');
  assert.deepEqual(totals.map(digits), [String(expected.period1.total), String(expected.period2.total)]);
});
