// One running instance per desktop session: a second launch hands over to the
// first (which comes to the front) and ends with status 0, so two processes
// never keep rival copies of the site list.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { startDesktop, startApp, storedRecord, binary, webdriver } from './harness.mjs';

const { By, until } = webdriver;

async function addSite(driver, name) {
  await driver.findElement(By.xpath("//button[normalize-space(.)='Paramètres']")).click();
  await driver.wait(until.elementLocated(By.id('site-name')), 15000).sendKeys(name);
  await driver.findElement(By.id('site-url')).sendKeys(`https://${name.toLowerCase()}.example`);
  await driver.findElement(By.id('api-key')).sendKeys('cle-e2e');
  await driver.findElement(By.xpath("//button[normalize-space(.)='Ajouter le site']")).click();
  await driver.wait(async () => (await storedRecord(driver))?.state.sites.some((s) => s.name === name), 5000);
}

function launch(env) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, [], { env, stdio: 'ignore' });
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error('the second launch did not end'));
    }, 15000);
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal });
    });
  });
}

test('a second launch raises the first window and ends with 0; the sites of both moments are kept', async () => {
  const desktop = await startDesktop();
  try {
    let app = await startApp(desktop);
    try {
      const { driver } = app;
      await addSite(driver, 'Premier');
      assert.deepEqual(await launch(desktop.env), { code: 0, signal: null });
      assert.deepEqual(await launch(desktop.env), { code: 0, signal: null });
      // The first instance still has its one window and goes on working.
      assert.equal((await driver.getAllWindowHandles()).length, 1);
      assert.equal(app.exitStatus(), null);
      await addSite(driver, 'Second');
    } finally {
      await app.quit();
    }
    app = await startApp(desktop);
    try {
      const names = (await storedRecord(app.driver)).state.sites.map((s) => s.name);
      assert.deepEqual(names, ['Premier', 'Second']);
    } finally {
      await app.quit();
    }
  } finally {
    await desktop.close();
  }
});
