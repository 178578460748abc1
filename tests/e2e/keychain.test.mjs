// A keychain that never answers, and a long site list: the window draws at
// once, the user learns within seconds why a site's figures do not come, no
// request leaves with an empty key, and only the active site's key is asked.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startDesktop, startApp, startSilentKeychain, waitFor, firstPaint, repoRoot, webdriver } from './harness.mjs';

const { By, until } = webdriver;
const { startDemoServer } = await import(path.join(repoRoot, 'tools/demo-server/server.mjs'));

const STORAGE_KEY = 'crawlwatch-dashboard-storage';
let server;

before(async () => {
  server = await startDemoServer({ siteName: 'Blog e2e' });
});
after(async () => {
  await server?.close();
});

function siteRecord(count, url) {
  const sites = Array.from({ length: count }, (_, i) => ({
    id: `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
    name: `Site ${i + 1}`,
    url,
    type: 'crawlwatch-monitor',
    enabled: true,
  }));
  return JSON.stringify({ state: { sites, activeSiteId: sites[0].id }, version: 0 });
}

// The bound on the first drawing. On a quiet machine the page draws in about
// 0.7 s, with 10,000 sites too; the machine running the tests is shared, and
// when its load slows every launch the bound becomes the time of the same page
// with one site and nothing to wait for (measured just before, best of a few
// launches) plus half a second. That still catches the faults: a hung
// keychain once blanked the window for 50 s, and 10,000 sites cost seconds.
const DRAW_LIMIT_MS = 1000;
const MARGIN_MS = 500;

/** The best first-drawing time of a few launches of what the desktop holds now. */
async function bestDrawing(desktop, launches = 3) {
  const times = [];
  for (let run = 0; run < launches && !(times.length > 0 && Math.min(...times) < DRAW_LIMIT_MS / 2); run++) {
    const app = await startApp(desktop);
    try {
      times.push(await firstPaint(app.driver, '.sidebar'));
    } finally {
      await app.quit();
    }
  }
  return Math.min(...times);
}

/** Stores the record in one run, so the next run starts from it. */
async function seed(desktop, record) {
  const app = await startApp(desktop);
  try {
    const { driver } = app;
    // The page still holds the earlier list and writes it back at its next
    // change (a key coming back, say); once it has read the new one, it keeps it.
    await waitFor(
      async () => {
        await driver.executeScript('localStorage.setItem(arguments[0], arguments[1])', STORAGE_KEY, record);
        await driver.navigate().refresh();
        await new Promise((resolve) => setTimeout(resolve, 500));
        return (await driver.executeScript('return localStorage.getItem(arguments[0])', STORAGE_KEY)) === record;
      },
      { what: 'the seeded record', timeout: 30000 },
    );
  } finally {
    await app.quit();
  }
}

test('a keychain that never answers: the page draws at once, says so within 3 s, and sends no request', async () => {
  const desktop = await startDesktop({ keyring: false });
  let keychain;
  try {
    await seed(desktop, siteRecord(1, server.url));
    // The same page while no keychain exists at all (which fails at once).
    const reference = await bestDrawing(desktop);
    const drawLimit = Math.max(DRAW_LIMIT_MS, reference + MARGIN_MS);
    keychain = await startSilentKeychain(desktop);
    server.clearRequests();
    // The best of a few launches: the machine running the tests is shared, and
    // its load only ever adds time.
    const runs = [];
    // The notice comes with the keychain's 2 s limit, counted from the drawing.
    const ok = (r) => r.drawn < drawLimit && r.told < drawLimit + 2000;
    for (let run = 0; run < 3 && !runs.some(ok); run++) {
      const app = await startApp(desktop);
      try {
        const { driver } = app;
        const drawn = await firstPaint(driver, '.sidebar');
        const told = await waitFor(
          () => driver.executeScript("return document.querySelector('[data-notice=\"key-unavailable\"]') ? performance.now() : null"),
          { what: 'the keychain notice', interval: 50, timeout: 8000 },
        );
        runs.push({ drawn, told });
        const notice = await driver.findElement(By.css('[data-notice="key-unavailable"]')).getText();
        assert.match(notice, /La clé API du site « Site 1 » n’a pas pu être lue dans le trousseau du système \(le trousseau ne répond pas \(délai de 2 s dépassé\)\)/);
        assert.ok(!(await driver.findElement(By.css('body')).getText()).includes('Clé API invalide'));
        // Retrying keeps the window alive and still sends nothing.
        await driver.findElement(By.xpath("//button[normalize-space(.)='Réessayer']")).click();
        await driver.wait(until.elementLocated(By.css('[data-notice="key-waiting"]')), 2000);
        assert.equal(await driver.executeScript('return 1 + 1'), 2);
      } finally {
        await app.quit();
      }
    }
    const summary = runs.map((r) => `drawn ${Math.round(r.drawn)} ms, told ${Math.round(r.told)} ms`).join('; ');
    assert.ok(runs.some(ok), `${summary} (one site, nothing awaited: ${Math.round(reference)} ms)`);
    assert.deepEqual(server.requests.filter((r) => r.path.includes('/crawlwatch-monitor/')), []);
  } finally {
    await keychain?.close();
    await desktop.close();
  }
});

test('10,000 stored sites: the first drawing comes within 1 s and only the active key is asked', async () => {
  const desktop = await startDesktop();
  try {
    await seed(desktop, siteRecord(1, server.url));
    const reference = await bestDrawing(desktop);
    await seed(desktop, siteRecord(10000, server.url));
    server.clearRequests();
    const app = await startApp(desktop);
    try {
      const { driver } = app;
      // The keyring holds no key for these sites: the active one says so, and no request leaves.
      await driver.wait(until.elementLocated(By.css('[data-notice="key-missing"]')), 5000);
      assert.equal(await driver.executeScript('return document.querySelectorAll(".host-notice").length'), 1);
      assert.equal(await storedRecordSites(driver), 10000);
    } finally {
      await app.quit();
    }
    const drawn = await bestDrawing(desktop);
    assert.ok(
      drawn < Math.max(DRAW_LIMIT_MS, reference + MARGIN_MS),
      `first drawing after ${Math.round(drawn)} ms (one site, nothing awaited: ${Math.round(reference)} ms)`,
    );
    assert.deepEqual(server.requests.filter((r) => r.path.includes('/stats')), []);
  } finally {
    await desktop.close();
  }
});

async function storedRecordSites(driver) {
  return driver.executeScript(`return JSON.parse(localStorage.getItem('${STORAGE_KEY}')).state.sites.length`);
}
