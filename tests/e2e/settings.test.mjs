// Managing sites in the real program: added after a test, listed in the
// settings and the sidebar, made active from the sidebar, and removed only
// when the real confirmation dialog is accepted.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startDesktop, startApp, waitFor, repoRoot, webdriver } from './harness.mjs';

const { By, until } = webdriver;
const { startDemoServer } = await import(path.join(repoRoot, 'tools/demo-server/server.mjs'));

let server, desktop, app, driver;

before(async () => {
  server = await startDemoServer({ siteName: 'Blog de démonstration' });
  desktop = await startDesktop();
  app = await startApp(desktop);
  driver = app.driver;
});
after(async () => {
  await app?.quit();
  await desktop?.close();
  await server?.close();
});

// textContent rather than the rendered text, which WebKit's driver reports
// empty for the fixed sidebar once the page has scrolled.
const texts = (css) => driver.executeScript('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)', css);
const selectorText = async () => (await texts('.site-selector-btn'))[0];

async function press(css) {
  const element = await driver.wait(until.elementLocated(By.css(css)), 10000);
  await driver.wait(until.elementIsEnabled(element), 10000);
  await element.click();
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
  const dialog = await waitFor(() => driver.switchTo().alert().catch(() => null), { what: 'the confirmation' });
  assert.equal(await dialog.getText(), 'Supprimer ce site ?');
  await dialog[answer]();
}

test('sites are added, chosen in the sidebar and removed after confirmation', async () => {
  await press('.nav-item[aria-label="Paramètres"]');
  await addSite('Premier blog', server.url);
  await addSite('Second blog', `${server.url}/`);
  assert.deepEqual(await texts('.site-info .site-url'), [server.url, server.url], 'the trailing slash is dropped');

  // The first site added became the active one; the sidebar lists both.
  assert.equal(await selectorText(), 'Premier blog');
  await press('.site-selector-btn');
  assert.deepEqual(await texts('.site-option .site-name'), ['Premier blog', 'Second blog']);
  await driver.findElement(By.xpath("//button[contains(@class,'site-option')][.//*[normalize-space(.)='Second blog']]")).click();
  assert.equal((await driver.findElements(By.css('.site-dropdown'))).length, 0, 'choosing a site closes the list');
  assert.equal(await selectorText(), 'Second blog');

  await answerRemoval('Second blog', 'dismiss');
  assert.deepEqual(await texts('.site-info .site-name'), ['Premier blog', 'Second blog']);
  await answerRemoval('Second blog', 'accept');
  await waitFor(async () => (await texts('.site-info .site-name')).length === 1, { what: 'the removal' });
  assert.equal(await selectorText(), 'Sélectionner un site');
});
