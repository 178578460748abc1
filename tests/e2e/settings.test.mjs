// Managing sites in the real program: added after a test (an address
// already registered is refused), listed in the settings and the sidebar,
// made active from the sidebar, and removed only when the page's own
// confirmation dialog is answered "Supprimer".

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startDesktop, startApp, waitFor, run, repoRoot, webdriver } from './harness.mjs';
import { answerConfirmation, setField, viewDrawn } from './ui-helpers.mjs';

const { By, until } = webdriver;
const { startDemoServer } = await import(path.join(repoRoot, 'tools/demo-server/server.mjs'));

// The address a site is moved to, with a key of its own.
const MOVED_KEY = 'cwm_e2e_deplace_4c8e1a7b';
let server, moved, desktop, app, driver;

before(async () => {
  server = await startDemoServer({ siteName: 'Blog de démonstration' });
  moved = await startDemoServer({ siteName: 'Blog déplacé', apiKey: MOVED_KEY });
  desktop = await startDesktop();
  app = await startApp(desktop);
  driver = app.driver;
});
after(async () => {
  await app?.quit();
  await desktop?.close();
  await server?.close();
  await moved?.close();
});

// textContent rather than the rendered text, which WebKit's driver reports
// empty for the fixed sidebar once the page has scrolled.
const texts = (css) => driver.executeScript('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)', css);
const selectorText = async () => (await texts('.site-selector-btn'))[0];

async function press(css) {
  const element = await driver.wait(until.elementLocated(By.css(css)), 10000);
  await driver.wait(until.elementIsEnabled(element), 10000);
  await element.click();
  // A view opened for the first time draws once its script is in.
  await viewDrawn(driver);
}

async function addSite(name, url) {
  await driver.findElement(By.id('site-name')).sendKeys(name);
  await driver.findElement(By.id('site-url')).sendKeys(url);
  await driver.findElement(By.id('api-key')).sendKeys(server.apiKey);
  await press('.form-actions .btn-secondary');
  await driver.wait(until.elementLocated(By.css('.test-result.success')), 10000);
  await press('.form-actions .btn-primary');
  await waitFor(async () => (await texts('.site-info .site-name')).includes(name), { what: `${name} in the list` });
}

async function answerRemoval(name, answer) {
  const row = await driver.findElement(By.xpath(`//div[contains(@class,'site-item')][.//*[contains(@class,'site-name') and normalize-space(.)=${JSON.stringify(name)}]]`));
  await row.findElement(By.css('.btn-danger')).click();
  // Never the engine's own dialog, with its English buttons and the page's address for a title.
  assert.equal(await driver.switchTo().alert().then(() => true, () => false), false);
  await answerConfirmation(driver, `Supprimer «\u202F${name}\u202F»\u202F?`, answer);
}

test('sites are added, chosen in the sidebar and removed after confirmation', async () => {
  await press('.nav-item[aria-label="Paramètres"]');
  await addSite('Premier blog', server.url);
  await addSite('Second blog', `${server.url}/_fail/none/`);
  assert.deepEqual(await texts('.site-info .site-url'), [server.url, `${server.url}/_fail/none`], 'the trailing slash is dropped');
  // The first address again, written otherwise, is refused by name.
  await driver.findElement(By.id('site-name')).sendKeys('Doublon');
  await driver.findElement(By.id('site-url')).sendKeys(`${server.url.toUpperCase().replace('HTTP://', 'http://')}/`);
  await driver.findElement(By.id('api-key')).sendKeys(server.apiKey);
  await press('.form-actions .btn-primary');
  const refusal = await driver.wait(until.elementLocated(By.css('.test-result.error')), 10000);
  assert.equal(await refusal.getText(), 'Ce site est déjà configuré (Premier blog)');
  assert.equal((await texts('.site-info .site-name')).length, 2);
  for (const id of ['site-name', 'site-url', 'api-key']) await setField(driver, id, '');

  // The first site added became the active one; the sidebar lists both.
  assert.equal(await selectorText(), 'Premier blog');
  await press('.site-selector-btn');
  assert.deepEqual(await texts('.site-option .site-name'), ['Premier blog', 'Second blog']);
  await driver.findElement(By.xpath("//button[contains(@class,'site-option')][.//*[normalize-space(.)='Second blog']]")).click();
  assert.equal((await driver.findElements(By.css('.site-dropdown'))).length, 0, 'choosing a site closes the list');
  assert.equal(await selectorText(), 'Second blog');

  await answerRemoval('Second blog', 'Annuler');
  await answerRemoval('Second blog', 'Escape');
  assert.deepEqual(await texts('.site-info .site-name'), ['Premier blog', 'Second blog']);
  await answerRemoval('Second blog', 'Supprimer');
  await waitFor(async () => (await texts('.site-info .site-name')).length === 1, { what: 'the removal' });
  assert.equal(await selectorText(), 'Sélectionner un site');
});

test('a site edited in place: its new address is used and its new key replaces the old one in the keyring', async () => {
  // What the test above left: "Premier blog", active, at the first server; the address "Second blog" had is free again.
  await addSite('Blog à déplacer', `${server.url}/_fail/none`);
  const record = JSON.parse(await driver.executeScript("return localStorage.getItem('crawlwatch-dashboard-storage')"));
  const { id } = record.state.sites.find((site) => site.name === 'Blog à déplacer');
  const secret = async () => (await run('secret-tool', ['lookup', 'site-id', id], { env: desktop.env }).catch(() => null))?.stdout ?? null;
  await waitFor(async () => (await secret()) === server.apiKey, { what: 'the first key in the keyring' });

  await press('.site-item button[aria-label="Modifier Blog à déplacer"]');
  const form = await driver.findElement(By.css('.site-item.editing form'));
  const url = await form.findElement(By.css('input[type="url"]'));
  await url.clear();
  await url.sendKeys(moved.url);
  await form.findElement(By.css('input[type="password"]')).sendKeys(MOVED_KEY);
  await form.findElement(By.css('.btn-secondary')).click();
  await driver.wait(until.elementLocated(By.css('.site-item.editing .test-result.success')), 10000);
  await form.findElement(By.css('.btn-primary')).click();
  await waitFor(async () => (await texts('.site-info .site-url')).includes(moved.url), { what: 'the new address in the list' });
  assert.equal((await driver.findElements(By.css('.site-item.editing'))).length, 0, 'saving closes the form');

  await waitFor(async () => (await secret()) === MOVED_KEY, { what: 'the new key in the keyring' });
  const stored = JSON.stringify(JSON.parse(await driver.executeScript("return localStorage.getItem('crawlwatch-dashboard-storage')")));
  assert.ok(!stored.includes(MOVED_KEY) && !stored.includes(server.apiKey), 'no key in the stored record');

  // Made active, its figures come from the new address with the new key.
  moved.clearRequests();
  await press('.site-selector-btn');
  await driver.findElement(By.xpath("//button[contains(@class,'site-option')][.//*[normalize-space(.)='Blog à déplacer']]")).click();
  await press('.nav-item[aria-label="Tableau de bord"]');
  const stats = await waitFor(() => moved.requests.find((r) => r.method === 'GET' && r.path.endsWith('/stats')), {
    what: 'the dashboard asking the new address',
  });
  assert.equal(stats.headers['x-crawlwatch-api-key'], MOVED_KEY);
});
