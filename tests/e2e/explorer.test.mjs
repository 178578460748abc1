// The visits explorer and the overview of every site in the real program,
// against demo sites: one quick, one that answers after 5 s, one that fails.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startDesktop, startApp, waitFor, repoRoot, webdriver } from './harness.mjs';
import { seedOlderRecord, viewDrawn } from './ui-helpers.mjs';

const { By, until } = webdriver;
const { startDemoServer } = await import(path.join(repoRoot, 'tools/demo-server/server.mjs'));

const QUICK = 'a1111111-1111-4111-8111-111111111111';
const SLOW = 'b2222222-2222-4222-8222-222222222222';
const BROKEN = 'c3333333-3333-4333-8333-333333333333';

let quick, slow, desktop, app, driver;

before(async () => {
  quick = await startDemoServer({ siteName: 'Rapide' });
  slow = await startDemoServer({ siteName: 'Lent', failMode: 'slow', delayMs: 5000 });
  desktop = await startDesktop();
  app = await startApp(desktop);
  driver = app.driver;
  await seedOlderRecord(driver, [
    { id: QUICK, name: 'Rapide', url: quick.url, apiKey: quick.apiKey },
    { id: SLOW, name: 'Lent', url: slow.url, apiKey: slow.apiKey },
    { id: BROKEN, name: 'En panne', url: `${quick.url}/_fail/html500`, apiKey: quick.apiKey },
  ]);
});

after(async () => {
  await app?.quit();
  await desktop?.close();
  await quick?.close();
  await slow?.close();
});

const texts = (css) => driver.executeScript('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)', css);
const stateOf = async (id) => (await texts(`tr[data-site-id="${id}"] .site-state`))[0];

async function press(css) {
  const element = await driver.wait(until.elementLocated(By.css(css)), 10000);
  await driver.wait(until.elementIsEnabled(element), 10000);
  await element.click();
  // A view opened for the first time draws once its script is in.
  await viewDrawn(driver);
}

async function lastVisitsQuery(server) {
  const requests = server.requests.filter((r) => r.method === 'GET' && r.path.endsWith('/visits'));
  return Object.fromEntries(requests.at(-1)?.query ?? []);
}

test('a bot pressed on the dashboard opens its page, whose « Voir ses visites » lists them a page at a time', async () => {
  await waitFor(async () => (await texts('.tables-grid .bot-name .link-button')).length > 0, { timeout: 20000, what: 'the top bots' });
  const bot = (await texts('.tables-grid .bot-name .link-button'))[0];
  await press('.tables-grid .bot-name .link-button');
  await press('.bot-visits-button');
  await waitFor(async () => (await lastVisitsQuery(quick)).bot_name === bot, { what: 'the filtered request' });
  await waitFor(async () => (await texts('.visits-table tbody tr')).length === 50, { what: 'the first page' });
  assert.deepEqual([...new Set(await texts('.visits-table tbody .bot-name'))], [bot]);
  const times = await texts('.visits-table tbody .visit-time');
  assert.match(times[0], /^\d\d\/\d\d\/\d{4} \d\d:\d\d:\d\d$/);

  await press('button[aria-label="Page suivante"]');
  await waitFor(async () => (await lastVisitsQuery(quick)).page === '2', { what: 'page 2' });
  await waitFor(async () => (await texts('.pagination-page'))[0].startsWith('Page 2 sur'), { what: 'page 2 shown' });
  await waitFor(async () => (await texts('.visits-table tbody .visit-time'))[0] !== times[0], { what: 'other rows' });

  await driver.findElement(By.css('.pagination-size select option[value="200"]')).click();
  await waitFor(async () => (await lastVisitsQuery(quick)).per_page === '200', { what: 'the page size' });
  const { bot_name, page } = await lastVisitsQuery(quick);
  assert.deepEqual([bot_name, page], [bot, '1']);
});

test('the overview shows every site at once but the slow one, which follows; a row opens its dashboard', async () => {
  // A fresh page: the keys are now only in the keyring, read as each row needs its own.
  await driver.navigate().refresh();
  await press('.nav-item[aria-label="Vue d\'ensemble"]');
  const shown = Date.now();
  await waitFor(async () => (await stateOf(QUICK)) === 'joignable', { timeout: 4000, what: 'the quick site' });
  await waitFor(async () => (await stateOf(BROKEN)) === 'injoignable', { timeout: 4000, what: 'the failing site' });
  assert.equal(await stateOf(SLOW), 'chargement…');
  assert.ok(Date.now() - shown < 4500);
  await waitFor(async () => (await stateOf(SLOW)) === 'joignable', { timeout: 15000, what: 'the slow site' });
  const slowCells = await texts(`tr[data-site-id="${SLOW}"] td`);
  assert.match(slowCells[2], /^\d{1,3}(\u202f\d{3})*$/);
  assert.ok(await driver.findElement(By.css(`tr[data-site-id="${SLOW}"] .sparkline path`)));

  await press(`tr[data-site-id="${SLOW}"] .link-button`);
  await waitFor(async () => (await texts('h1'))[0] === 'Tableau de bord', { what: 'the dashboard' });
  assert.equal((await texts('.site-selector-btn'))[0], 'Lent');
});
