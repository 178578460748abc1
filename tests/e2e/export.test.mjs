// Exports of the real program: the page builds the file, the shell's save
// command writes it where the dialog answers.
//
// Most tests answer the dialog through CRAWLWATCH_AUTOMATION_SAVE_FOLDER,
// which the shell reads only when started with --automation: the file then
// goes to that folder under the name the dialog would have offered. That keeps
// the checks of the files' content free of keyboard timing on a busy machine;
// the page → bridge → permission check → decode → write path is the same.
// One test (export-dialog.test.mjs) answers the desktop's own dialog by
// keyboard, as a user does.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { parse } from 'csv-parse/sync';
import { startDesktop, startApp, waitFor, repoRoot, webdriver } from './harness.mjs';
import { openView, seedOlderRecord } from './ui-helpers.mjs';

const { By, until } = webdriver;
const { startDemoServer } = await import(path.join(repoRoot, 'tools/demo-server/server.mjs'));
const SITE_ID = '7c0d4e2a-1b3c-4d5e-8f90-a1b2c3d4e5f6';

let server, desktop, app, driver, folder;

before(async () => {
  folder = mkdtempSync(path.join(tmpdir(), 'crawlwatch-exports-'));
  server = await startDemoServer({ siteName: 'Blog Été' });
  desktop = await startDesktop();
  app = await startApp(desktop, { extraEnv: { CRAWLWATCH_AUTOMATION_SAVE_FOLDER: folder } });
  driver = app.driver;
  await seedOlderRecord(driver, [{ id: SITE_ID, name: 'Blog Été', url: server.url, apiKey: server.apiKey }]);
  await waitFor(
    async () => (await driver.executeScript("return document.querySelector('.stat-total .stat-value')?.textContent")) !== '-' &&
      (await driver.executeScript("return document.querySelector('.stat-total .stat-value')?.textContent")) != null,
    { timeout: 20000, what: 'the figures' },
  );
});
after(async () => {
  await app?.quit();
  await desktop?.close();
  await server?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

async function apiGet(route, query) {
  const url = new URL(`${server.url}/wp-json/crawlwatch-monitor/v1${route}`);
  for (const [k, v] of Object.entries(query)) url.searchParams.set(k, v);
  const res = await fetch(url, { headers: { 'X-Crawlwatch-API-Key': server.apiKey } });
  return res.json();
}

const VISIT_HEADERS = ['Date et heure (heure du site)', 'Robot', 'Catégorie', 'Adresse', 'Statut', 'Authenticité', 'User-agent'];
const VERDICTS = { verified: 'Vérifié', impostor: 'Imposteur', unverified: 'Non vérifié' };
const visitRow = (v) => [
  v.visited_at,
  v.bot_name,
  v.category_label,
  v.url,
  v.status === undefined ? '' : String(v.status),
  VERDICTS[v.verification] ?? 'Non vérifié',
  v.user_agent ?? '',
];

async function exportFrom(title, item) {
  const card = await driver.findElement(By.xpath(`//h3[normalize-space()="${title}"]/ancestor::div[contains(@class,"-card")][1]`));
  await card.findElement(By.css('.btn-export')).click();
  await card.findElement(By.xpath(`.//button[@role="menuitem"][normalize-space()="${item}"]`)).click();
  await driver.wait(until.elementLocated(By.xpath(`//h3[normalize-space()="${title}"]/..//*[@role="status"]`)), 15000);
  return card.findElement(By.css('[role="status"]')).getAttribute('textContent');
}

const saved = (name) => waitFor(() => existsSync(path.join(folder, name)) && readFileSync(path.join(folder, name)), {
  timeout: 10000,
  what: name,
});

test('a table is saved as CSV that a French spreadsheet reads back, under a name with site, what and range', async () => {
  const [start, end] = await driver.executeScript(
    "return [...document.querySelectorAll('.date-picker input.date-field')].map((i) => i.dataset.value)",
  );
  assert.equal(await exportFrom('Top 20 Robots', 'Tableau (CSV)'), 'Fichier enregistré');
  const bytes = await saved(`blog-ete_top-robots_${start}_${end}.csv`);
  assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf]);
  const rows = parse(bytes.toString('utf8'), { delimiter: ';', bom: true });
  const stats = await apiGet('/stats', { start_date: start, end_date: end });
  assert.deepEqual(rows[0], ['Robot', 'Catégorie', 'Visites']);
  assert.deepEqual(rows.slice(1), stats.by_bot.map((b) => [b.bot_name, b.category_label, String(b.count)]));
  // Only the file itself: the temporary copy was renamed over it.
  assert.deepEqual(readdirSync(folder), [`blog-ete_top-robots_${start}_${end}.csv`]);
});

test('a chart is saved as a PNG of the drawn chart, twice its size on screen', async () => {
  const [start, end] = await driver.executeScript(
    "return [...document.querySelectorAll('.date-picker input.date-field')].map((i) => i.dataset.value)",
  );
  const shown = await driver.executeScript(
    "const svg = [...document.querySelectorAll('svg.chart-svg:not(.chart-overlay)')][0]; const r = svg.getBoundingClientRect(); return [Math.round(r.width), Math.round(r.height)];",
  );
  assert.equal(await exportFrom('Évolution par jour', 'Image (PNG)'), 'Fichier enregistré');
  const png = await saved(`blog-ete_evolution-par-jour_${start}_${end}.png`);
  assert.deepEqual([...png.subarray(1, 4)].map((c) => String.fromCharCode(c)).join(''), 'PNG');
  // IHDR: width and height, big-endian, after the signature and the chunk header.
  // A 16-pixel margin on each side keeps axis labels that reach past the box.
  assert.equal(png.readUInt32BE(16), (shown[0] + 32) * 2);
  assert.ok(png.readUInt32BE(20) > shown[1] * 2, 'the title and the legend are drawn around the chart');
  assert.ok(png.length > 10000, `a drawn chart, not a blank canvas (${png.length} bytes)`);
});

test('the comparison’s bot table is saved with both periods and the change', async () => {
  await openView(driver, 'Comparer');
  const dates = await driver.executeScript(
    "return [...document.querySelectorAll('.compare-form input.date-field')].map((i) => i.dataset.value)",
  );
  await driver.findElement(By.css('.btn-compare')).click();
  await driver.wait(until.elementLocated(By.css('.comparison-results .diff-value')), 15000);
  assert.equal(await exportFrom('Détail par robot', 'Tableau (CSV)'), 'Fichier enregistré');
  const bytes = await saved(`blog-ete_comparaison-robots_${dates[0]}_${dates[3]}.csv`);
  const expected = await apiGet('/compare', {
    period1_start: dates[0], period1_end: dates[1], period2_start: dates[2], period2_end: dates[3],
  });
  const rows = parse(bytes.toString('utf8'), { delimiter: ';', bom: true });
  assert.deepEqual(rows[0], ['Robot', 'Période 1', 'Période 2', 'Variation', 'Variation (%)']);
  const number = (n) => (n === null || n === undefined ? '' : String(n).replace('.', ','));
  assert.deepEqual(
    rows.slice(1),
    expected.by_bot.map((b) => [b.bot_name, number(b.period1), number(b.period2), number(b.diff), number(b.diff_percent)]),
  );
});

test('the explorer saves the page of visits shown, with its filters', async () => {
  await driver.findElement(By.css('.nav-item[aria-label="Visites"]')).click();
  await driver.wait(until.elementLocated(By.css('.visits-table tbody tr .visit-time')), 15000);
  await driver.findElement(By.css('.visit-filters select option[value="social"]')).click();
  const [start, end] = await driver.executeScript(
    "return [...document.querySelectorAll('.date-picker input.date-field')].map((i) => i.dataset.value)",
  );
  const expected = await apiGet('/visits', { start_date: start, end_date: end, page: 1, per_page: 50, bot_category: 'social' });
  await waitFor(
    async () => (await driver.executeScript(
      "return document.querySelector('.visits-container.is-loading') === null && [...document.querySelectorAll('.visits-table .category-badge')].every((c) => c.textContent === 'Réseaux sociaux')",
    )),
    { timeout: 15000, what: 'the filtered page' },
  );
  assert.equal(await exportFrom('Liste des visites', 'CSV (cette page)'), 'Fichier enregistré');
  const rows = parse((await saved(`blog-ete_visites_${start}_${end}.csv`)).toString('utf8'), { delimiter: ';', bom: true });
  assert.deepEqual(rows[0], VISIT_HEADERS);
  assert.ok(expected.items.length > 0, 'the demo site has social visits in the range');
  assert.deepEqual(rows.slice(1), expected.items.map(visitRow));
});

// The file is streamed to the shell a page of 200 visits at a time: several
// pieces, one dialog, one file that reads back whole.
test('the explorer streams every page of visits to one file that reads back whole', async () => {
  const [start, end] = await driver.executeScript(
    "return [...document.querySelectorAll('.date-picker input.date-field')].map((i) => i.dataset.value)",
  );
  const name = `blog-ete_visites_${start}_${end}.csv`;
  rmSync(path.join(folder, name), { force: true });
  const first = await apiGet('/visits', { start_date: start, end_date: end, page: 1, per_page: 200, bot_category: 'social' });
  assert.ok(first.total_pages > 1, `${first.total} social visits: more than one piece`);
  const expected = [...first.items];
  for (let page = 2; page <= first.total_pages; page++) {
    expected.push(...(await apiGet('/visits', { start_date: start, end_date: end, page, per_page: 200, bot_category: 'social' })).items);
  }
  assert.equal(await exportFrom('Liste des visites', 'CSV (toutes les pages)'), 'Fichier enregistré');
  const rows = parse((await saved(name)).toString('utf8'), { delimiter: ';', bom: true });
  assert.deepEqual(rows[0], VISIT_HEADERS);
  assert.equal(rows.length - 1, first.total);
  assert.deepEqual(rows.slice(1), expected.map(visitRow));
  // Only the file: the temporary one it was written through is gone.
  assert.deepEqual(readdirSync(folder).filter((f) => f.startsWith('.')), []);
});
