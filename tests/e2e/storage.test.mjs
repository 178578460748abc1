// The site list survives a damaged web-view storage: our copy in the data
// folder brings it back and the user is told; a folder that cannot be written
// is reported at start; a record over the size limit is refused with a
// message and what was saved before stays whole.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { startDesktop, startApp, storedRecord, waitFor, webdriver } from './harness.mjs';

const { By, until } = webdriver;
const STORAGE_KEY = 'crawlwatch-dashboard-storage';

let desktop;
before(async () => {
  desktop = await startDesktop();
});
after(async () => {
  await desktop?.close();
});

const folder = () => path.join(desktop.dirs.data, 'io.crawlwatch.crawlwatch-dashboard');
const copyFile = () => path.join(folder(), 'crawlwatch-dashboard-storage.json');
const storageFile = () => path.join(folder(), 'localstorage', 'crawlwatch_localhost_0.localstorage');

function site(i, name = `Site ${i}`) {
  return { id: `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`, name, url: `https://site${i}.example`, type: 'crawlwatch-monitor', enabled: true };
}
const twoSites = () => JSON.stringify({ state: { sites: [site(1, 'Premier'), site(2, 'Deuxième')], activeSiteId: site(2).id }, version: 0 });

/** Stores `record` as an earlier run would have, and lets the page write our copy of it. */
async function storeRecord(record) {
  rmSync(folder(), { recursive: true, force: true });
  const app = await startApp(desktop);
  try {
    await app.driver.executeScript('localStorage.setItem(arguments[0], arguments[1])', STORAGE_KEY, record);
    await app.driver.navigate().refresh();
    await waitFor(() => existsSync(copyFile()) && readFileSync(copyFile(), 'utf8') === record, { what: 'our copy of the record', timeout: 30000 });
  } finally {
    await app.quit();
  }
}

async function noticeText(driver, kind) {
  const notice = await driver.wait(until.elementLocated(By.css(`[data-notice="${kind}"]`)), 10000);
  return notice.getText();
}

const damages = {
  'truncated to 100 bytes': () => truncateSync(storageFile(), 100),
  'filled with 4 KB of garbage': () => writeFileSync(storageFile(), Buffer.from('crawlwatch '.repeat(373).slice(0, 4096))),
  emptied: () => truncateSync(storageFile(), 0),
};

for (const [damage, apply] of Object.entries(damages)) {
  test(`a storage file ${damage}: the list comes back from our copy and the user is told`, async () => {
    await storeRecord(twoSites());
    apply();
    const app = await startApp(desktop);
    try {
      const { driver } = app;
      const text = await noticeText(driver, 'storage');
      assert.match(text, /La liste des sites enregistrée était absente\u202F: elle a été rétablie depuis la copie de sauvegarde \(2\ssites\)\./);
      const record = await waitFor(async () => {
        const r = await storedRecord(driver);
        return r?.state.sites.length === 2 ? r : null;
      }, { what: 'the restored record' });
      assert.deepEqual(record.state.sites.map((s) => s.name), ['Premier', 'Deuxième']);
      assert.equal(record.state.activeSiteId, site(2).id);
      assert.match(await driver.executeScript("return document.querySelector('.site-selector-btn').textContent"), /Deuxième/);
      const aside = readdirSync(path.dirname(storageFile())).filter((n) => n.includes('-damaged-'));
      if (damage === 'emptied') assert.deepEqual(aside, []);
      else assert.equal(aside.length, 1, `set aside: ${aside}`);
      if (aside.length) assert.match(text, new RegExp(`mis de côté \\(«\\s${aside[0]}\\s»\\)`));
    } finally {
      await app.quit();
    }
  });
}

test('a file in place of the data folder: the user is told at start that nothing can be saved', async () => {
  await storeRecord(twoSites());
  rmSync(folder(), { recursive: true, force: true });
  writeFileSync(folder(), 'not a folder');
  const app = await startApp(desktop);
  try {
    const text = await noticeText(app.driver, 'storage');
    assert.match(text, /^Les changements ne peuvent pas être enregistrés\u202F: Le dossier de données « .*io\.crawlwatch\.crawlwatch-dashboard » : un fichier occupe la place d’un dossier\. Ils seront perdus à la fermeture de l’application\./);
  } finally {
    await app.quit();
    rmSync(folder(), { force: true });
  }
});

test('a record over the size limit is refused with a message, and the saved list stays whole', async () => {
  const LIMIT = 2_000_000;
  const sites = Array.from({ length: 900 }, (_, i) => site(i, `Site ${i} ${'n'.repeat(2000)}`));
  let record = JSON.stringify({ state: { sites, activeSiteId: sites[0].id }, version: 0 });
  // Padded to just under the limit: one more site passes it.
  sites[899].name += 'n'.repeat(LIMIT - 60 - record.length);
  record = JSON.stringify({ state: { sites, activeSiteId: sites[0].id }, version: 0 });
  await storeRecord(record);

  let app = await startApp(desktop);
  try {
    const { driver } = app;
    // The keyring holds no key for these sites; once that notice is up the page
    // has settled and no longer moves the form.
    await noticeText(driver, 'key-missing');
    await driver.findElement(By.xpath("//button[normalize-space(.)='Paramètres']")).click();
    await driver.wait(until.elementLocated(By.id('site-name')), 15000).sendKeys('Un de trop');
    await driver.findElement(By.id('site-url')).sendKeys('https://trop.example');
    await driver.findElement(By.id('api-key')).sendKeys('cle');
    await driver.findElement(By.xpath("//button[normalize-space(.)='Ajouter le site']")).click();
    const text = await noticeText(driver, 'save');
    assert.match(text, /^La modification n’est pas enregistrée\u202F: la liste des sites occuperait 2.000.\d{3} caractères, au-delà de la limite de 2.000.000\./);
    assert.equal(await driver.executeScript('return localStorage.getItem(arguments[0])', STORAGE_KEY), record);
  } finally {
    await app.quit();
  }
  assert.equal(readFileSync(copyFile(), 'utf8'), record);
  app = await startApp(desktop);
  try {
    assert.equal((await storedRecord(app.driver)).state.sites.length, 900);
  } finally {
    await app.quit();
  }
});
