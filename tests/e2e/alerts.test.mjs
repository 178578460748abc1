// Alerts in the real program: a new AI crawler found at an automatic refresh
// reaches a real notification server on the desktop's private session bus,
// once, under the application's id, and clicking it brings the page to that
// crawler's page on its site.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { appId, repoRoot, startApp, startDesktop, startNotificationServer, waitFor, webdriver } from './harness.mjs';
import { addSite, openView } from './ui-helpers.mjs';

const { By, until } = webdriver;
const { startDemoServer } = await import(path.join(repoRoot, 'tools/demo-server/server.mjs'));

const INTERVAL_MS = 1500;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let server, desktop, notifications, app, driver;

before(async () => {
  server = await startDemoServer({ siteName: 'Blog alertes' });
  desktop = await startDesktop();
  notifications = await startNotificationServer(desktop);
  app = await startApp(desktop);
  driver = app.driver;
  await driver.executeScript(`localStorage.setItem('crawlwatch-test-auto-refresh-ms', '${INTERVAL_MS}')`);
  await addSite(driver, { name: 'Blog alertes', url: server.url, key: server.apiKey });
});
after(async () => {
  await app?.quit();
  await notifications?.close();
  await desktop?.close();
  await server?.close();
});

const h1 = () => driver.executeScript("return document.querySelector('h1')?.textContent ?? null");

test('a new AI crawler is notified once on the desktop, and the click opens its page', async () => {
  await driver.findElement(By.css('#auto-refresh option[value="1"]')).click();
  const kind = await driver.findElement(By.xpath('//label[contains(@class,"alert-kind")][.//*[normalize-space(.)="Nouveau robot d’IA"]]//input'));
  await kind.click();

  await waitFor(() => notifications.shown.length > 0, { what: 'a notification', timeout: 4 * INTERVAL_MS + 15000 });
  const [shown] = notifications.shown;
  assert.equal(shown.summary, 'Nouveau robot d’IA sur «\u202FBlog alertes\u202F»');
  assert.match(shown.body, /^DeepSeekBot est venu pour la première fois le \d{2}\/\d{2}\/\d{4}\.$/);
  assert.ok(shown.actions.includes('default'), 'a click has an action');
  assert.equal(shown.desktop_entry, appId, 'grouped under the application');

  // Further checks find the same crawler: nothing more reaches the desktop.
  const asked = () => server.requests.filter((r) => r.path.endsWith('/stats') && new URLSearchParams(r.query).get('start_date') === new URLSearchParams(r.query).get('end_date')).length;
  const before = asked();
  await waitFor(() => asked() >= before + 2, { what: 'two more checks', timeout: 4 * INTERVAL_MS + 10000 });
  assert.equal(notifications.shown.length, 1);

  // The window elsewhere, the click brings it to the crawler's page on the site.
  await openView(driver, 'Visites');
  notifications.click(shown.id);
  await waitFor(async () => (await h1()) === 'DeepSeekBot', { what: 'the crawler’s page', timeout: 10000 });
  const breadcrumb = await driver.findElement(By.css('.breadcrumb-back')).getText();
  assert.equal(breadcrumb, 'Visites');
  await driver.wait(until.elementLocated(By.css('.bot-page .stat-total .stat-value')), 10000);

  // The in-app panel lists it with its time.
  await openView(driver, 'Alertes');
  const item = await driver.wait(until.elementLocated(By.css('.alert-item')), 5000);
  assert.match(await item.getAttribute('textContent'), /^Nouveau robot d’IA sur «\u202FBlog alertes\u202F»\d{2}\/\d{2}\/\d{4} à \d{1,2}\u202Fh\u202F\d{2}DeepSeekBot est venu/);

  // A click on a notification the program did not send opens nothing.
  await openView(driver, 'Paramètres');
  notifications.click(shown.id + 1000);
  await sleep(1000);
  assert.equal(await h1(), 'Paramètres');
});
