// API keys entered in the page live in the Secret Service, never in the web
// view's files, come back after a restart, and go when the site is removed.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { startDesktop, startApp, waitFor, run, repoRoot, webdriver } from './harness.mjs';
import { answerConfirmation, viewDrawn } from './ui-helpers.mjs';

const { By, until } = webdriver;
const { startDemoServer } = await import(path.join(repoRoot, 'tools/demo-server/server.mjs'));
const KEY = 'cwm_e2e_7f3a9c1d5b2e8f4a';

let desktop;
let server;

before(async () => {
  server = await startDemoServer({ apiKey: KEY, siteName: 'Blog e2e' });
  desktop = await startDesktop();
});
after(async () => {
  await desktop?.close();
  await server?.close();
});

function filesUnder(dir) {
  const out = [];
  for (const name of readdirSync(dir)) {
    const full = path.join(dir, name);
    const stat = statSync(full);
    if (stat.isDirectory()) out.push(...filesUnder(full));
    else if (stat.isFile()) out.push(full);
  }
  return out;
}

async function secretFor(siteId) {
  try {
    const { stdout } = await run('secret-tool', ['lookup', 'site-id', siteId], { env: desktop.env });
    return stdout;
  } catch {
    return null;
  }
}

async function addSiteInSettings(driver) {
  await clickButton(driver, 'Paramètres');
  await viewDrawn(driver);
  await driver.findElement(By.id('site-url')).sendKeys(server.url);
  await driver.findElement(By.id('api-key')).sendKeys(KEY);
  await clickButton(driver, 'Tester la connexion');
  await driver.wait(until.elementLocated(By.css('.test-result.success')), 10000);
  await clickButton(driver, 'Ajouter le site');
  await driver.wait(until.elementLocated(By.css('.site-item')), 5000);
}

async function storedRecord(driver) {
  return JSON.parse(await driver.executeScript("return localStorage.getItem('crawlwatch-dashboard-storage')"));
}

async function clickButton(driver, text) {
  const button = await driver.wait(until.elementLocated(By.xpath(`//button[normalize-space(.)=${JSON.stringify(text)}]`)), 10000);
  await driver.wait(until.elementIsEnabled(button), 10000);
  await button.click();
}

test('a key added in the settings lives in the keyring only, survives a restart and is deleted with its site', async () => {
  let app = await startApp(desktop);
  let siteId;
  try {
    const { driver } = app;
    await addSiteInSettings(driver);

    const record = await storedRecord(driver);
    siteId = record.state.sites[0].id;
    assert.equal(record.state.activeSiteId, siteId);
    assert.ok(!JSON.stringify(record).includes(KEY), 'the key is not in the stored record');
    assert.equal(await waitFor(() => secretFor(siteId), { what: 'the keyring entry' }), KEY);
  } finally {
    await app.quit();
  }

  // Nothing the web view wrote to disk holds the key in clear.
  for (const file of [...filesUnder(desktop.dirs.data), ...filesUnder(desktop.dirs.cache)]) {
    if (file.includes(`${path.sep}keyrings${path.sep}`)) continue; // the keyring's own encrypted file
    assert.ok(!readFileSync(file).includes(KEY), `${file} holds the key`);
  }

  server.clearRequests();
  app = await startApp(desktop);
  try {
    const { driver } = app;
    // The dashboard loads the active site at once, with the key from the keyring.
    const stats = await waitFor(
      () => server.requests.find((r) => r.method === 'GET' && r.path.endsWith('/stats')),
      { what: 'the authenticated request' },
    );
    assert.equal(stats.headers['x-crawlwatch-api-key'], KEY);
    assert.ok(!stats.path.includes(KEY) && !JSON.stringify(stats.query).includes(KEY));

    await clickButton(driver, 'Paramètres');
    const remove = await driver.wait(until.elementLocated(By.css('.site-item .btn-danger')), 5000);
    await remove.click();
    // The name the connection test filled in.
    await answerConfirmation(driver, 'Supprimer «\u202FBlog e2e\u202F»\u202F?', 'Supprimer');
    await driver.wait(until.elementLocated(By.css('.no-sites')), 5000);
    await waitFor(async () => (await secretFor(siteId)) === null, { what: 'the keyring entry to go' });
  } finally {
    await app.quit();
  }
});

test('without any keyring the key stays in memory for the session and the user is told', async () => {
  const bare = await startDesktop({ keyring: false });
  const app = await startApp(bare);
  try {
    const { driver } = app;
    await addSiteInSettings(driver);
    const notice = await driver.wait(until.elementLocated(By.css('.add-site-form .alert.alert-error')), 10000);
    assert.match(await notice.getText(), /mémoire/);
    assert.ok(!(await notice.getText()).includes(KEY));
    assert.ok(!JSON.stringify(await storedRecord(driver)).includes(KEY));
    // The key still works for this session.
    server.clearRequests();
    await clickButton(driver, 'Tableau de bord');
    const stats = await waitFor(() => server.requests.find((r) => r.method === 'GET' && r.path.endsWith('/stats')), { what: 'the dashboard load' });
    assert.equal(stats.headers['x-crawlwatch-api-key'], KEY);
  } finally {
    await app.quit();
  }
  try {
    for (const file of filesUnder(bare.dirs.data)) assert.ok(!readFileSync(file).includes(KEY), `${file} holds the key`);
  } finally {
    await bare.close();
  }
});
