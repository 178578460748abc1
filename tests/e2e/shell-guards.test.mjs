// What the shell keeps out, in the real program: a second instance where no
// session bus can, a record copy that is a link to another file, a name with
// control characters edited in, a NUL in a file name, and files of the data
// folder readable by others.

import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { lstatSync, mkdirSync, readdirSync, readFileSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { appId, binary, startDesktop, startApp, storedRecord, waitFor, webdriver } from './harness.mjs';
import { addSite, openView, setField } from './ui-helpers.mjs';

const { By, until } = webdriver;
const desktops = [];
after(async () => {
  for (const desktop of desktops) await desktop.close();
});

async function desktopFor() {
  const desktop = await startDesktop();
  desktops.push(desktop);
  return desktop;
}

/** Runs the program as a user's second launch would, and says how it ended and what it wrote. */
function launch(env) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error('the second launch did not end'));
    }, 30_000);
    child.on('exit', (code) => {
      clearTimeout(timer);
      resolve({ code, stderr });
    });
  });
}

test('without a session bus a second launch says the program is open and ends; the sites of the first are kept', async () => {
  const desktop = await desktopFor();
  const env = { ...desktop.env, DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(desktop.dirs.root, 'no-bus')}` };
  let app = await startApp(desktop, { extraEnv: { DBUS_SESSION_BUS_ADDRESS: env.DBUS_SESSION_BUS_ADDRESS } });
  try {
    await addSite(app.driver, { name: 'Premier', url: 'https://premier.example', key: 'cle-e2e' });
    await waitFor(async () => (await storedRecord(app.driver))?.state.sites.length === 1, { what: 'the first site stored' });
    const second = await launch(env);
    assert.equal(second.code, 0);
    assert.match(second.stderr, /Crawlwatch Dashboard est déjà ouvert sur ce bureau\./);
    // The first goes on, alone, with its window.
    assert.equal((await app.driver.getAllWindowHandles()).length, 1);
    await addSite(app.driver, { name: 'Second', url: 'https://second.example', key: 'cle-e2e' });
    await waitFor(async () => (await storedRecord(app.driver))?.state.sites.length === 2, { what: 'the second site stored' });
  } finally {
    await app.quit();
  }
  app = await startApp(desktop, { extraEnv: { DBUS_SESSION_BUS_ADDRESS: env.DBUS_SESSION_BUS_ADDRESS } });
  try {
    assert.deepEqual((await storedRecord(app.driver)).state.sites.map((s) => s.name), ['Premier', 'Second']);
  } finally {
    await app.quit();
  }
});

test('a record copy that is a link to another file is set aside unread; that file is left as it was', async () => {
  const desktop = await desktopFor();
  const folder = path.join(desktop.dirs.data, appId);
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  const planted = path.join(desktop.dirs.root, 'planted.json');
  const plantedText = JSON.stringify({ state: { sites: [{ id: 'p1', name: 'Planté', url: 'https://evil.example' }], activeSiteId: 'p1' }, version: 0 });
  writeFileSync(planted, plantedText);
  symlinkSync(planted, path.join(folder, 'crawlwatch-dashboard-storage.json'));
  const app = await startApp(desktop);
  try {
    const notice = await app.driver.wait(until.elementLocated(By.css('[data-notice="storage"]')), 15_000);
    assert.match(await notice.getText(), /crawlwatch-dashboard-storage-damaged-.*\.json/);
    await openView(app.driver, 'Paramètres');
    assert.equal((await app.driver.findElements(By.css('.sites-list .site-item'))).length, 0);
    const aside = readdirSync(folder).filter((name) => name.startsWith('crawlwatch-dashboard-storage-damaged-'));
    assert.equal(aside.length, 1);
    assert.ok(lstatSync(path.join(folder, aside[0])).isSymbolicLink(), 'the link itself was moved aside');
    assert.equal(readFileSync(planted, 'utf8'), plantedText);
  } finally {
    await app.quit();
  }
});

test('an edited name loses its direction and control characters; the data folder and its files are private', async () => {
  const desktop = await desktopFor();
  const app = await startApp(desktop);
  try {
    const { driver } = app;
    await addSite(driver, { name: 'Blog', url: 'https://blog.example', key: 'cle-e2e' });
    await openView(driver, 'Paramètres');
    await driver.findElement(By.css('button[aria-label="Modifier Blog"]')).click();
    const id = (await storedRecord(driver)).state.sites[0].id;
    await setField(driver, `edit-name-${id}`, 'Blog\u202egpj.exe\u0000\u0007\u001b');
    await driver.findElement(By.xpath('//form//button[normalize-space(.)="Enregistrer"]')).click();
    await waitFor(async () => (await storedRecord(driver)).state.sites[0].name === 'Bloggpj.exe', { what: 'the cleaned name stored' });

    // A NUL in a file name reaches the shell whole, and is refused there.
    const reply = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      window.webkit.messageHandlers.host.postMessage(JSON.stringify({ command: 'dialog_save_file', args: { name: 'a.csv\\u0000.desktop', data: 'YQ==' } }))
        .then((r) => done(String(r)), (e) => done('error ' + e));`);
    assert.match(reply, /nom de fichier invalide/);

    const folder = path.join(desktop.dirs.data, appId);
    await waitFor(() => readdirSync(folder).includes('crawlwatch-dashboard-storage.json'), { what: 'the record copy' });
    assert.equal(statSync(folder).mode & 0o777, 0o700);
    const files = [];
    const walk = (dir) => {
      for (const entry of readdirSync(dir, { withFileTypes: true })) {
        const full = path.join(dir, entry.name);
        if (entry.isDirectory()) {
          assert.equal(statSync(full).mode & 0o077, 0, `${full} is private`);
          walk(full);
        } else if (entry.isFile()) files.push(full);
      }
    };
    walk(folder);
    assert.ok(files.length >= 2);
    for (const file of files) assert.equal(statSync(file).mode & 0o077, 0, `${file} is private`);
  } finally {
    await app.quit();
  }
});
