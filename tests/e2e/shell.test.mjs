// The real executable under Xvfb: its window, the page it serves from the
// bundle, its storage, its dialogs, links handed to the desktop, and its exit.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync, chmodSync, readFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { startDesktop, startApp, waitFor, run, binary, repoRoot, webdriver } from './harness.mjs';

const { startDemoServer } = await import(path.join(repoRoot, 'tools/demo-server/server.mjs'));

const { By } = webdriver;
let desktop;

before(async () => {
  desktop = await startDesktop();
});
after(async () => {
  await desktop?.close();
});

test('the page gets 1400 × 900 in a centred window and never less than 1000 × 700', async () => {
  const app = await startApp(desktop);
  try {
    const { driver } = app;
    const inner = () => driver.executeScript('return [window.innerWidth, window.innerHeight]');
    // The menu bar sits inside the window, above the web view: the window is
    // taller than the page by its height.
    assert.deepEqual(await inner(), [1400, 900]);
    const rect = await driver.manage().window().getRect();
    const menu = rect.height - 900;
    assert.ok(menu > 10 && menu < 60, `menu bar ${menu} px`);
    assert.equal(rect.x, (1920 - rect.width) / 2);
    assert.ok(Math.abs(rect.y - (1080 - rect.height) / 2) <= 1, `y ${rect.y}`);
    await driver.manage().window().setRect({ width: 600, height: 400 });
    await waitFor(async () => (await inner())[0] <= 1000, { what: 'the shrink' });
    assert.deepEqual(await inner(), [1000, 700]);
    await driver.manage().window().setRect({ width: 1800, height: 1000 + menu });
    await waitFor(async () => (await inner())[0] === 1800, { what: 'the growth' });
    assert.deepEqual(await inner(), [1800, 1000]);
  } finally {
    await app.quit();
  }
});

test('the page comes from the bundle, and unknown paths yield the document', async () => {
  const app = await startApp(desktop);
  try {
    const { driver } = app;
    assert.equal(await driver.getCurrentUrl(), 'crawlwatch://localhost/');
    const root = await driver.findElement(By.id('root'));
    await waitFor(async () => (await root.getText()).includes('Crawlwatch Dashboard'), { what: 'App in #root' });
    await driver.get('crawlwatch://localhost/settings/deeper?x=1');
    await waitFor(async () => (await driver.findElements(By.css('#root .app'))).length > 0, { what: 'the document on an unknown path' });
  } finally {
    await app.quit();
  }
});

test('local storage written in one run is read in the next', async () => {
  const first = await startApp(desktop);
  await first.driver.executeScript("localStorage.setItem('e2e-probe', 'persisted')");
  await first.quit();
  const second = await startApp(desktop);
  try {
    assert.equal(await second.driver.executeScript("return localStorage.getItem('e2e-probe')"), 'persisted');
    assert.ok(existsSync(path.join(desktop.dirs.data, 'io.crawlwatch.crawlwatch-dashboard')), 'data under the identifier');
  } finally {
    await second.quit();
  }
});

test('a confirmation question returns true when accepted and false when dismissed', async () => {
  const app = await startApp(desktop);
  try {
    const { driver } = app;
    for (const [answer, expected] of [['accept', true], ['dismiss', false]]) {
      await driver.executeScript("setTimeout(() => { window.__answer = confirm('Supprimer ce site ?'); }, 0)");
      const alert = await waitFor(() => driver.switchTo().alert().catch(() => null), { what: 'the dialog' });
      assert.equal(await alert.getText(), 'Supprimer ce site ?');
      await alert[answer]();
      const answered = await waitFor(async () => {
        const value = await driver.executeScript('return window.__answer');
        return value === undefined || value === null ? null : { value };
      }, { what: 'the answer' });
      assert.equal(answered.value, expected);
      await driver.executeScript('delete window.__answer');
    }
  } finally {
    await app.quit();
  }
});

test('a target="_blank" https link goes to the desktop default handler, not the window', async () => {
  // A stand-in browser registered as the https handler in this desktop's folders.
  const received = path.join(desktop.dirs.root, 'opened-url');
  const handler = path.join(desktop.dirs.root, 'fake-browser.sh');
  writeFileSync(handler, `#!/bin/sh\nprintf '%s' "$1" > "${received}"\n`);
  chmodSync(handler, 0o755);
  const apps = path.join(desktop.dirs.data, 'applications');
  mkdirSync(apps, { recursive: true });
  writeFileSync(path.join(apps, 'fake-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Fake browser\nExec=${handler} %u\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\n`);
  const defaults = '[Default Applications]\nx-scheme-handler/https=fake-browser.desktop\nx-scheme-handler/http=fake-browser.desktop\n';
  writeFileSync(path.join(desktop.dirs.config, 'mimeapps.list'), defaults);

  const app = await startApp(desktop);
  try {
    const { driver } = app;
    await driver.executeScript(`
      const a = document.createElement('a');
      a.href = 'https://example.com/rapport?x=1'; a.target = '_blank'; a.id = 'e2e-link'; a.textContent = 'lien';
      a.style.cssText = 'position:fixed;top:300px;left:600px;z-index:1000';
      document.body.appendChild(a);`);
    await driver.findElement(By.id('e2e-link')).click();
    const url = await waitFor(() => (existsSync(received) ? readFileSync(received, 'utf8') : null), { what: 'the default handler' });
    assert.equal(url, 'https://example.com/rapport?x=1');
    assert.equal(await driver.getCurrentUrl(), 'crawlwatch://localhost/');
    assert.equal((await driver.getAllWindowHandles()).length, 1);
  } finally {
    await app.quit();
  }
});

test('when the page\'s process dies the page comes back with its stored state', async () => {
  // A site stored by an earlier run; its loads show on the demo server.
  const server = await startDemoServer({});
  const seeding = await startApp(desktop);
  const site = { id: '0b7e4c1a-2d3f-4a5b-8c6d-7e8f9a0b1c2d', name: 'Blog', url: server.url, apiKey: server.apiKey, type: 'crawlwatch-monitor', enabled: true };
  await seeding.driver.executeScript('localStorage.setItem(arguments[0], arguments[1])', 'crawlwatch-dashboard-storage',
    JSON.stringify({ state: { sites: [site], activeSiteId: site.id }, version: 0 }));
  await seeding.quit();

  // Started directly: a WebDriver session does not outlive the page's process.
  const app = spawn(binary, [], { env: desktop.env, stdio: 'ignore' });
  const loads = () => server.requests.filter((r) => r.method === 'GET' && r.path.endsWith('/stats')).length;
  try {
    // A load asks for the range and for the period before it: wait until it has asked for all it asks.
    let seen = -1;
    await waitFor(() => {
      const now = loads();
      const settled = now > 0 && now === seen;
      seen = now;
      return settled;
    }, { what: 'the first load', timeout: 15000, interval: 1000 });
    const { stdout } = await run('pgrep', ['-P', String(app.pid), '-f', 'WebKitWebProcess']);
    process.kill(Number(stdout.trim().split('\n')[0]), 'SIGKILL');
    await waitFor(() => loads() > seen, { what: 'the page to load again', timeout: 15000 });
  } finally {
    app.kill();
    await server.close();
  }
});

test('closing the window ends the process with status 0', async () => {
  const app = await startApp(desktop);
  await app.driver.close();
  const ended = await waitFor(() => (app.exitStatus() === null ? null : { status: app.exitStatus() }), { what: 'the process to end' });
  await app.quit();
  assert.equal(ended.status, 0);
});
