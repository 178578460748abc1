// The visits explorer against a site that lies about its pages: twenty
// thousand items for a page of fifty, pages of 16 MB each for the export of
// every page, a time of a megabyte, page counts of 1e308. The explorer keeps
// what a page holds, cuts every text, and its export stops at a byte bound
// with a message. The figures measured are printed for the issue note.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startDesktop, startApp, waitFor, webdriver } from './harness.mjs';
import { HOSTILE_KEY, startHostileSite } from './hostile-site.mjs';
import { chooseSite, longestStallMs, openView, seedOlderRecord, startStallProbe, webProcessMemoryMb, webProcessPeakMb } from './ui-helpers.mjs';

const { By, until } = webdriver;
let site, desktop, app, driver, folder;

const MODES = ['many-visits', 'fat-visits', 'long-time', 'huge-pages'];
const idOf = (i) => `e0000000-0000-4000-8000-${String(i).padStart(12, '0')}`;
const figure = (what, value) => console.log(`# figure: ${what}: ${value}`);

before(async () => {
  folder = mkdtempSync(path.join(tmpdir(), 'crawlwatch-hostile-exports-'));
  site = await startHostileSite({ elsewhere: 'http://127.0.0.1:9' });
  desktop = await startDesktop();
  app = await startApp(desktop, { extraEnv: { CRAWLWATCH_AUTOMATION_SAVE_FOLDER: folder } });
  driver = app.driver;
  await seedOlderRecord(
    driver,
    MODES.map((mode, i) => ({ id: idOf(i), name: mode, url: `${site.url}/${mode}`, apiKey: HOSTILE_KEY })),
  );
  await waitFor(async () => (await driver.findElements(By.css('.site-selector-btn, .site-selector-icon'))).length > 0, { what: 'the page again' });
});
after(async () => {
  await app?.quit();
  await desktop?.close();
  await site?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

const texts = (css) => driver.executeScript('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)', css);

async function openExplorer(name) {
  await openView(driver, 'Tableau de bord');
  await chooseSite(driver, name);
  await openView(driver, 'Visites');
  // The explorer starts afresh for another site; its rows are there once the badge names it.
  await waitFor(
    async () =>
      (await driver.findElements(By.css('.visits-container:not(.is-loading) .visits-table tbody td.visit-time'))).length > 0 &&
      (await texts('.visits-page .site-badge')).some((badge) => badge.includes(name)),
    { timeout: 30_000, what: `the visits of ${name}` },
  );
}

test('twenty thousand items for a page of fifty: fifty rows and a note, the window never held', async () => {
  await startStallProbe(driver);
  await openExplorer('many-visits');
  await waitFor(async () => (await texts('.visits-table tbody tr')).length === 50, { what: 'fifty rows' });
  assert.equal(
    (await texts('.alert-info'))[0],
    'Le site a envoyé 19\u202f950 visites de plus que la page demandée : elles ne sont pas affichées.',
  );
  const stall = await longestStallMs(driver);
  figure('a /visits page of 20,000 items: longest stall (ms)', stall);
  figure('a /visits page of 20,000 items: web process memory (MB)', Math.round(webProcessMemoryMb(desktop)));
  // Measured 120 to 280 ms (opening the view included); the bound leaves room for a shared machine.
  assert.ok(stall < 1500, `the window stalled ${stall} ms`);
});

test('every page of 16 MB answers: the export stops at its byte bound and says where, memory bounded', async () => {
  await openExplorer('fat-visits');
  const before = site.requests.length;
  await startStallProbe(driver);
  const card = await driver.findElement(By.css('.visits-page .table-card'));
  await card.findElement(By.css('.btn-export')).click();
  await card.findElement(By.xpath('.//button[@role="menuitem"][normalize-space()="CSV (toutes les pages)"]')).click();
  const status = await driver.wait(until.elementLocated(By.css('.visits-page .export-status')), 300_000);
  const text = await status.getAttribute('textContent');
  const pages = site.requests.slice(before).filter((r) => r.method === 'GET' && r.path.includes('/visits')).length;
  figure('export of 16 MB pages: pages read', pages);
  figure('export of 16 MB pages: longest stall (ms)', await longestStallMs(driver));
  figure('export of 16 MB pages: web process peak memory (MB)', webProcessPeakMb(desktop));
  assert.match(text, /^Fichier enregistré\u202f: les [\d\u202f]+ visites les plus récentes sur 10\u202f000 \(limite de 50\u202fMo par fichier atteinte\)$/);
  const [file] = readdirSync(folder);
  const size = statSync(path.join(folder, file)).size;
  figure('export of 16 MB pages: file size (bytes)', size);
  // Streamed to the file: past the old single-message bound, within the byte bound.
  assert.ok(size > 40_000_000 && size < 52_000_000, `${size} bytes written`);
  const kept = Number(text.match(/les ([\d\u202f]+) visites/)[1].replace(/\u202f/g, ''));
  assert.equal(readFileSync(path.join(folder, file), 'utf8').split('\r\n').length - 2, kept, 'one line per visit kept, after the header');
  assert.ok(pages < 40, `${pages} pages read for a bounded export`);
  assert.ok(webProcessMemoryMb(desktop) < 1000, `web process memory ${webProcessMemoryMb(desktop)} MB`);
});

test('a time of a megabyte is cut like any text and widens nothing', async () => {
  await openExplorer('long-time');
  const [first, second] = await texts('.visits-table tbody .visit-time');
  assert.equal(first, '9'.repeat(200) + '…');
  assert.equal(second, '01/06/2025 10:00:00');
  const [scroll, client] = await driver.executeScript(
    "const c = document.querySelector('.visits-container'); return [c.scrollWidth, c.clientWidth]",
  );
  assert.ok(scroll <= client + 1, `the table is ${scroll} px wide in ${client}`);
});

test('1e308 pages are a million at most; statuses that are no HTTP status show "—"', async () => {
  await openExplorer('huge-pages');
  assert.equal((await texts('.pagination-page'))[0], 'Page 1 sur 1\u202f000\u202f000');
  assert.deepEqual(await texts('.visits-table tbody td.count'), ['—', '—', '—', '404']);
  const last = await driver.findElement(By.css('button[aria-label="Dernière page"]'));
  await last.click();
  await waitFor(async () => site.requests.some((r) => r.path.includes('/huge-pages/') && r.path.includes('page=1000000&')), {
    what: 'the last page asked as a million',
  });
  assert.ok(!site.requests.some((r) => /page=1e|page=Infinity/.test(r.path)));
});
