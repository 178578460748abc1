// The automatic refresh in the real engine: it reloads while the window is
// shown, stops while a real window manager holds it minimised (WebKitGTK
// turns the document hidden then) and resumes once it is restored. The
// interval is cut to seconds through the page's test-only storage entry.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startDesktop, startApp, waitFor, repoRoot, webdriver } from './harness.mjs';
import { addSite, openView } from './ui-helpers.mjs';
import { minimise, restore, startWindowManager } from './window-manager.mjs';

const { By, until } = webdriver;
const { startDemoServer } = await import(path.join(repoRoot, 'tools/demo-server/server.mjs'));

const INTERVAL_MS = 1500;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let server, desktop, wm, app, driver;

before(async () => {
  server = await startDemoServer({ siteName: 'Blog auto' });
  desktop = await startDesktop();
  wm = startWindowManager(desktop);
  app = await startApp(desktop);
  driver = app.driver;
  await driver.executeScript(`localStorage.setItem('crawlwatch-test-auto-refresh-ms', '${INTERVAL_MS}')`);
  await addSite(driver, { name: 'Blog auto', url: server.url, key: server.apiKey });
});
after(async () => {
  await app?.quit();
  await wm?.close();
  await desktop?.close();
  await server?.close();
});

const statsAsked = () => server.requests.filter((r) => r.path.endsWith('/stats')).length;

test('reloads while shown, none while minimised, again once restored', async () => {
  await driver.findElement(By.css('#auto-refresh option[value="1"]')).click();
  await openView(driver, 'Tableau de bord');
  await driver.findElement(By.css('select.range-presets option[value="last7"]')).click();
  await driver.wait(until.elementLocated(By.css('.stat-total .stat-value')), 15000);
  assert.equal(await driver.findElement(By.css('.auto-refresh select')).getAttribute('value'), '1');

  // Two automatic reloads, the figures never replaced by the loading notice meanwhile.
  const shown = statsAsked();
  await waitFor(
    async () => {
      const figures = await driver.executeScript("return document.querySelector('.stat-total .stat-value') !== null && !document.querySelector('.figures-loading')");
      assert.ok(figures, 'the figures stay on screen during an automatic reload');
      return statsAsked() >= shown + 4;
    },
    { what: 'two automatic reloads (each with its period before)', timeout: 4 * INTERVAL_MS + 5000 },
  );

  const id = await minimise(desktop, driver);
  // A load under way when the window went is let finish.
  await sleep(1000);
  const hidden = statsAsked();
  await sleep(3 * INTERVAL_MS);
  assert.equal(statsAsked(), hidden, 'no request while minimised');

  await restore(desktop, driver, id);
  await waitFor(async () => statsAsked() > hidden, { what: 'a reload after the restore', timeout: INTERVAL_MS + 5000 });
});
