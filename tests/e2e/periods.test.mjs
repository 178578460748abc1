// Presets and keyboard shortcuts of the dashboard in the real engine: WebKit
// hands F5, Ctrl+R and Alt+arrows to the page, which must reload its view,
// never the whole page.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startDesktop, startApp, waitFor, repoRoot, webdriver } from './harness.mjs';
import { addSite, openView } from './ui-helpers.mjs';

const { By, Key, until } = webdriver;
const { startDemoServer } = await import(path.join(repoRoot, 'tools/demo-server/server.mjs'));

let server, desktop, app, driver;

before(async () => {
  server = await startDemoServer({ siteName: 'Blog périodes' });
  desktop = await startDesktop();
  app = await startApp(desktop);
  driver = app.driver;
  await addSite(driver, { name: 'Blog périodes', url: server.url, key: server.apiKey });
  await openView(driver, 'Tableau de bord');
});
after(async () => {
  await app?.quit();
  await desktop?.close();
  await server?.close();
});

const day = (date) =>
  `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;
const daysAgo = (n) => {
  const date = new Date();
  date.setDate(date.getDate() - n);
  return day(date);
};
const fields = () =>
  driver.executeScript("return [...document.querySelectorAll('.date-picker input.date-field')].map((i) => i.dataset.value)");
const statsAsked = () =>
  server.requests.filter((r) => r.path.endsWith('/stats')).map((r) => Object.fromEntries(r.query)).map((q) => `${q.start_date}..${q.end_date}`);

test('a preset loads its range; Alt+← steps back by its length; F5 and Ctrl+R reload the view, not the page', async () => {
  await driver.wait(until.elementLocated(By.css('.stat-db')), 15000);
  await driver.executeScript('window.__notReloaded = true');

  await driver.findElement(By.css('select.range-presets option[value="last7"]')).click();
  const week = `${daysAgo(6)}..${daysAgo(0)}`;
  await waitFor(async () => statsAsked().includes(week), { what: 'the preset’s load' });
  assert.deepEqual(await fields(), [daysAgo(6), daysAgo(0)]);

  await driver.actions().keyDown(Key.ALT).sendKeys(Key.ARROW_LEFT).keyUp(Key.ALT).perform();
  assert.deepEqual(await fields(), [daysAgo(13), daysAgo(7)]);
  await waitFor(async () => statsAsked().includes(`${daysAgo(13)}..${daysAgo(7)}`), { what: 'the earlier week' });

  for (const press of [() => driver.actions().sendKeys(Key.F5).perform(), () => driver.actions().keyDown(Key.CONTROL).sendKeys('r').keyUp(Key.CONTROL).perform()]) {
    await waitFor(async () => !(await driver.findElement(By.css('.header-actions .btn-primary')).getAttribute('disabled')), {
      what: 'the load to end',
    });
    const before = statsAsked().length;
    await press();
    await waitFor(async () => statsAsked().slice(before).includes(`${daysAgo(13)}..${daysAgo(7)}`), { what: 'a reload' });
  }
  assert.equal(await driver.executeScript('return window.__notReloaded === true'), true, 'the page itself was not reloaded');
  assert.deepEqual(await fields(), [daysAgo(13), daysAgo(7)]);
});
