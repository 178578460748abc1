// A site that lies, against the real program: its redirects never carry the
// key to another origin, and answers without end, without bound or with huge
// texts neither freeze the window nor stretch the page.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startDesktop, startApp, waitFor, webdriver } from './harness.mjs';
import { HOSTILE_KEY, startHostileSite, startRecorder } from './hostile-site.mjs';
import {
  addSite, alertText, chooseSite, medianLatencyMs, openView, submitSiteForm, testResult, webProcessMemoryMb,
} from './ui-helpers.mjs';

const { By, until } = webdriver;
let elsewhere, site, desktop, app, driver;

before(async () => {
  elsewhere = await startRecorder();
  site = await startHostileSite({ elsewhere: elsewhere.url });
  desktop = await startDesktop();
  app = await startApp(desktop);
  driver = app.driver;
  // A stalled answer is given up after 2 s instead of 30 s.
  await driver.executeScript("localStorage.setItem('crawlwatch-test-request-time-limit-ms', '2000')");
});
after(async () => {
  await app?.quit();
  await desktop?.close();
  await site?.close();
  await elsewhere?.close();
});

const keyReached = (requests) =>
  requests.filter((r) => JSON.stringify(r.headers).includes(HOSTILE_KEY) || r.body.includes(HOSTILE_KEY));

test('a redirect of /auth or /stats to another origin never takes the key there', async () => {
  const target = `Le site redirige vers ${elsewhere.url} : la clé n'y est pas envoyée.`;
  for (const status of [301, 302, 307, 308]) {
    await submitSiteForm(driver, { url: `${site.url}/r${status}`, key: HOSTILE_KEY }, 'Tester la connexion');
    // The ping carries no key and may follow; the authentication may not.
    assert.equal(await testResult(driver), target, `connection test through a ${status}`);
    await driver.findElement(By.css('.form-actions .btn-secondary')).click();
  }
  await addSite(driver, { name: 'Redirige', url: `${site.url}/r307`, key: HOSTILE_KEY });
  await openView(driver, 'Tableau de bord');
  assert.equal(await alertText(driver), target);
  await chooseSite(driver, 'Redirige');
  assert.deepEqual(keyReached(elsewhere.requests), []);
});

test('a redirect within the site is followed, with the key', async () => {
  await addSite(driver, { name: 'Déplacé', url: `${site.url}/same`, key: HOSTILE_KEY });
  await openView(driver, 'Tableau de bord');
  await chooseSite(driver, 'Déplacé');
  await waitFor(
    async () => {
      const values = await driver.findElements(By.css('.stat-total .stat-value'));
      return values.length > 0 && (await values[0].getText()).replace(/\D/g, '') === '1234';
    },
    { what: 'the figures through the redirect' },
  );
  assert.ok(site.requests.some((r) => r.path.startsWith('/moved') && r.headers['x-crawlwatch-api-key'] === HOSTILE_KEY));
});

test('a site that stalls after its first byte: the previous site’s figures go at once, the time-out message comes alone and "Actualiser" is free', async () => {
  await addSite(driver, { name: 'Bloqué', url: `${site.url}/stall`, key: HOSTILE_KEY });
  await openView(driver, 'Tableau de bord');
  await chooseSite(driver, 'Bloqué');
  // No figure of "Déplacé" under the new name, while loading or after.
  assert.equal((await driver.findElements(By.css('.stat-card'))).length, 0);
  assert.equal(await driver.findElement(By.css('.figures-loading')).getText(), 'Chargement des données de Bloqué…');
  const started = Date.now();
  assert.equal(await alertText(driver, 8000), 'Le site ne répond pas (délai de 30 s dépassé)');
  assert.ok(Date.now() - started < 6000);
  // The message stands alone: no empty card under it.
  assert.equal((await driver.findElements(By.css('.stat-card'))).length, 0);
  const refresh = await driver.findElement(By.xpath('//button[normalize-space(.)="Actualiser"]'));
  assert.equal(await refresh.isEnabled(), true);
  assert.equal((await driver.findElements(By.css('.spinning'))).length, 0);
});

test('100 MB answers are refused with a message, whether announced or streamed', async () => {
  await driver.executeScript("localStorage.removeItem('crawlwatch-test-request-time-limit-ms')");
  for (const [name, mode] of [['Annoncé', 'huge-length'], ['Énorme', 'huge-body']]) {
    await addSite(driver, { name, url: `${site.url}/${mode}`, key: HOSTILE_KEY });
    await openView(driver, 'Tableau de bord');
    await chooseSite(driver, name);
    assert.equal(await alertText(driver, 20000), 'Réponse trop volumineuse (plus de 16 Mo)');
  }
  await new Promise((r) => setTimeout(r, 1000));
  const memory = webProcessMemoryMb(desktop);
  assert.ok(memory < 400, `web process memory ${memory} MB`);
});

test('100,000 addresses: ten rows drawn, the window answers once they are read, memory stays bounded', async () => {
  await addSite(driver, { name: 'Liste énorme', url: `${site.url}/huge-urls`, key: HOSTILE_KEY });
  await openView(driver, 'Tableau de bord');
  await chooseSite(driver, 'Liste énorme');
  // Reading the 4 MB answer itself still holds the page for a few hundred milliseconds.
  await waitFor(async () => (await driver.findElements(By.css('.more-rows'))).length > 0, { timeout: 30000, what: 'the table of pages' });
  assert.equal(await driver.findElement(By.css('.more-rows')).getText(), '… et 99\u202f990 autres');
  await new Promise((r) => setTimeout(r, 1000));
  const latency = await medianLatencyMs(driver);
  assert.ok(latency < 200, `script calls took ${latency} ms`);
  const memory = webProcessMemoryMb(desktop);
  assert.ok(memory < 500, `web process memory ${memory} MB`);
});

test('a bot name of 1 MB is cut and scrolls nothing sideways', async () => {
  await addSite(driver, { name: 'Nom géant', url: `${site.url}/long-name`, key: HOSTILE_KEY });
  await openView(driver, 'Tableau de bord');
  await chooseSite(driver, 'Nom géant');
  const name = await driver.wait(until.elementLocated(By.css('.bot-name .site-text')), 10000);
  assert.equal((await name.getText()).length <= 201, true);
  assert.ok((await medianLatencyMs(driver)) < 500);
  const [scrollWidth, innerWidth] = await driver.executeScript('return [document.documentElement.scrollWidth, innerWidth]');
  assert.ok(scrollWidth <= innerWidth, `page ${scrollWidth} px wide in a ${innerWidth} px window`);
});

test('10,000 categories: a dozen cards, the window answers and memory stays bounded', async () => {
  await addSite(driver, { name: 'Catégories sans fin', url: `${site.url}/huge-categories`, key: HOSTILE_KEY });
  await openView(driver, 'Tableau de bord');
  await chooseSite(driver, 'Catégories sans fin');
  await waitFor(async () => (await driver.findElements(By.css('.stat-card'))).length > 2, { timeout: 30000, what: 'the cards' });
  // The total, the database, the visitors sent by AI, the four known categories' slots at most, eight others and one sum of the rest.
  assert.ok((await driver.findElements(By.css('.stat-card'))).length <= 3 + 4 + 8 + 1);
  await new Promise((r) => setTimeout(r, 1000));
  const latency = await medianLatencyMs(driver);
  assert.ok(latency < 200, `script calls took ${latency} ms`);
  const memory = webProcessMemoryMb(desktop);
  assert.ok(memory < 500, `web process memory ${memory} MB`);
});

test('a category label of 1 MB neither holds the window nor, once saved as the active site, the next start', async () => {
  await addSite(driver, { name: 'Libellé géant', url: `${site.url}/long-label`, key: HOSTILE_KEY });
  await openView(driver, 'Tableau de bord');
  await chooseSite(driver, 'Libellé géant');
  await driver.wait(until.elementLocated(By.css('.chart-slice-label-text')), 15000);
  assert.ok((await medianLatencyMs(driver)) < 500);
  await app.quit();
  app = await startApp(desktop);
  driver = app.driver;
  await driver.executeScript("localStorage.setItem('crawlwatch-test-request-time-limit-ms', '2000')");
  await driver.wait(until.elementLocated(By.css('.chart-slice-label-text')), 15000);
  assert.ok((await medianLatencyMs(driver)) < 500);
  const label = await driver.findElement(By.css('.chart-slice-label-text')).getAttribute('textContent');
  assert.ok(label.length < 300, `a label of ${label.length} characters is laid out`);
});

test('addresses that are not web addresses are refused in place before any request', async () => {
  const before = site.requests.length;
  const port = new URL(site.url).port;
  for (const [url, message] of [
    ['data:application/json,{"site":"DATA-SITE","authenticated":true}#', 'Seules les adresses http:// et https:// sont acceptées.'],
    [`http://user:secretpw@127.0.0.1:${port}/`, "L'adresse ne doit contenir ni nom d'utilisateur ni mot de passe."],
  ]) {
    for (const button of ['Tester la connexion', 'Ajouter le site']) {
      await submitSiteForm(driver, { name: 'Refusé', url, key: HOSTILE_KEY }, button);
      assert.equal(await testResult(driver), message);
    }
  }
  assert.equal(site.requests.length, before);
  const stored = await driver.executeScript("return localStorage.getItem('crawlwatch-dashboard-storage')");
  assert.ok(!stored.includes('secretpw') && !stored.includes('DATA-SITE'));
});

test('a look-alike address is stored and shown as the host it reaches', async () => {
  const port = new URL(site.url).port;
  await addSite(driver, { name: 'Hexa', url: `http://0x7f000001:${port}/\u202e`, key: HOSTILE_KEY });
  const shown = await driver.executeScript("return [...document.querySelectorAll('.sites-list .site-url')].map((e) => e.textContent)");
  assert.ok(shown.includes(`http://127.0.0.1:${port}`), shown.join(' | '));
});
