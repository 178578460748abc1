// The desktop's own save dialog, answered by keyboard as a user does (xdotool
// on the private X server): a chosen path is written, a dismissed dialog
// writes nothing and says nothing, and the window keeps drawing meanwhile.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startDesktop, startApp, waitFor, run, repoRoot, webdriver } from './harness.mjs';
import { seedOlderRecord } from './ui-helpers.mjs';

const { By } = webdriver;
const { startDemoServer } = await import(path.join(repoRoot, 'tools/demo-server/server.mjs'));
const SITE_ID = '0a9b8c7d-6e5f-4a3b-9c2d-1e0f9a8b7c6d';

let server, desktop, app, driver, folder;

before(async () => {
  folder = mkdtempSync(path.join(tmpdir(), 'crawlwatch-dialog-'));
  server = await startDemoServer({ siteName: 'Blog' });
  desktop = await startDesktop();
  app = await startApp(desktop);
  driver = app.driver;
  await seedOlderRecord(driver, [{ id: SITE_ID, name: 'Blog', url: server.url, apiKey: server.apiKey }]);
  await waitFor(async () => {
    const text = await driver.executeScript("return document.querySelector('.stat-total .stat-value')?.textContent");
    return text && text !== '-';
  }, { timeout: 20000, what: 'the figures' });
});
after(async () => {
  await app?.quit();
  await desktop?.close();
  await server?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

const xdotool = (...args) => run('xdotool', args, { env: desktop.env, timeout: 15000 });

async function openDialog() {
  await driver.executeScript(`
    const card = [...document.querySelectorAll('.table-card')].find((c) => c.querySelector('h3')?.textContent === 'Top 20 Robots');
    card.querySelector('.btn-export').click();
  `);
  await driver.findElement(By.xpath('//button[@role="menuitem"][normalize-space()="Tableau (CSV)"]')).click();
  // The dialog is a window of its own, titled as the menu.
  await xdotool('search', '--sync', '--name', '^Exporter$', 'windowfocus', '--sync');
}

const status = () => driver.executeScript("return document.querySelector('.table-card [role=status]')?.textContent ?? null");

test('a path typed into the dialog receives the file; the page says it is saved', async () => {
  await openDialog();
  // While the dialog is open the page still runs: its main thread is not held.
  assert.equal(await driver.executeScript('return 6 * 7'), 42);
  const target = path.join(folder, 'choisi par moi.csv');
  await xdotool('key', 'ctrl+a');
  await xdotool('type', '--delay', '15', target);
  await xdotool('key', 'Return');
  await waitFor(() => existsSync(target), { timeout: 15000, what: 'the chosen file' });
  const text = readFileSync(target, 'utf8');
  assert.ok(text.startsWith('\uFEFFRobot;Catégorie;Visites\r\n'), text.slice(0, 40));
  await waitFor(async () => (await status()) === 'Fichier enregistré', { what: 'the saved notice' });
});

test('a dismissed dialog writes nothing and says nothing', async () => {
  const before = readdirSync(folder);
  await openDialog();
  await xdotool('key', 'Escape');
  await waitFor(
    async () => driver.executeScript("return !document.querySelector('.table-card .btn-export').disabled"),
    { what: 'the menu to be free again' },
  );
  assert.equal(await status(), null);
  assert.deepEqual(readdirSync(folder), before);
});
