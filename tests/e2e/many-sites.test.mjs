// Many sites, some of them hanging, against the real program: keys moved out
// of an older record survive a window closed at once, every restored key
// comes back however many sites there are, hanging sites cost only their own
// rows, and large answers refreshed automatically never stall the window.
// The figures measured are printed for the issue note.

import { test, before, beforeEach, after } from 'node:test';
import assert from 'node:assert/strict';
import { startDesktop, startApp, storedRecord, run, waitFor, webdriver } from './harness.mjs';
import { HOSTILE_KEY, startHangingSites, startHostileSite } from './hostile-site.mjs';
import { longestStallMs, openView, programRunning, seedOlderRecord, startStallProbe, webProcessPeakMb } from './ui-helpers.mjs';

const { By } = webdriver;
let site, hanging, desktop;
const desktops = [];

before(async () => {
  site = await startHostileSite({ elsewhere: 'http://127.0.0.1:9' });
  hanging = await startHangingSites(20);
});
// Each test its own desktop: a page that held another list would write it back over the one seeded.
beforeEach(async () => {
  desktop = await startDesktop();
  desktops.push(desktop);
});
after(async () => {
  for (const d of desktops) await d.close();
  await site?.close();
  await hanging?.close();
});

const idOf = (n) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const keyOf = (n) => `${HOSTILE_KEY}-${n}`;
const figure = (what, value) => console.log(`# figure: ${what}: ${value}`);

/** Every key of ours the keyring holds, by site id. */
async function keyringKeys() {
  const { stdout } = await run('secret-tool', ['search', '--all', 'xdg:schema', 'io.crawlwatch.crawlwatch-dashboard.ApiKey'], {
    env: desktop.env,
    maxBuffer: 16 * 1024 * 1024,
  });
  const keys = new Map();
  // secret-tool writes the attributes apart (on stderr); the item's label names the site id.
  for (const block of stdout.split(/^\[/m)) {
    const secret = /^secret = (.*)$/m.exec(block)?.[1];
    const id = /^label = .* du site (\S+)$/m.exec(block)?.[1];
    if (secret !== undefined && id !== undefined) keys.set(id, secret);
  }
  return keys;
}

const rowStates = (driver) =>
  driver.executeScript("return [...document.querySelectorAll('.overview-row')].map((row) => [row.dataset.siteId, row.querySelector('.site-state').textContent])");

test('120 keys from an older record, the window closed at once: every key is in the keyring after exit, and comes back', async () => {
  const sites = Array.from({ length: 120 }, (_, i) => ({ id: idOf(i + 1), name: `Site ${i + 1}`, url: `${site.url}/ok`, apiKey: keyOf(i + 1) }));
  let app = await startApp(desktop);
  await seedOlderRecord(app.driver, sites);
  await waitFor(() => app.driver.executeScript("return document.querySelector('.app') !== null"), { what: 'the page again' });
  const closed = Date.now();
  await app.quit();
  await waitFor(() => !programRunning(desktop), { timeout: 40_000, what: 'the program to end' });
  figure('program ended after the window closed (ms)', Date.now() - closed);
  const kept = await keyringKeys();
  const wrong = sites.filter((s) => kept.get(s.id) !== s.apiKey).map((s) => s.name);
  figure('keys kept of 120', 120 - wrong.length);
  assert.deepEqual(wrong, []);

  // The next start finds no key in the record and every site's key in the keyring.
  app = await startApp(desktop);
  try {
    const { driver } = app;
    await waitFor(async () => !JSON.stringify(await storedRecord(driver)).includes(HOSTILE_KEY), { what: 'the record without keys', timeout: 20_000 });
    await openView(driver, 'Paramètres');
    const started = Date.now();
    await waitFor(
      async () => {
        const states = await driver.executeScript("return [...document.querySelectorAll('.sites-list .site-status')].map((e) => e.textContent)");
        return states.length === 120 && states.every((text) => !/trousseau/i.test(text));
      },
      { timeout: 30_000, what: 'every site’s key back in Paramètres' },
    );
    figure('Paramètres: 120 keys back (ms)', Date.now() - started);

    // The overview shows 100 rows, and every one loads.
    await openView(driver, "Vue d'ensemble");
    const shown = Date.now();
    await waitFor(async () => (await rowStates(driver)).every(([, state]) => state === 'joignable'), {
      timeout: 45_000,
      what: 'every overview row loaded',
    }).catch(async (error) => {
      const states = await rowStates(driver);
      const count = {};
      for (const [, state] of states) count[state] = (count[state] ?? 0) + 1;
      const titles = await driver.executeScript("return [...new Set([...document.querySelectorAll('.overview-row .site-state')].map((e) => e.title))].slice(0, 5)");
      throw new Error(`${error.message}: ${JSON.stringify(count)} ${JSON.stringify(titles)}`);
    });
    figure('overview: 100 rows loaded (ms)', Date.now() - shown);
  } finally {
    await app.quit();
  }
});

test('100 sites of which 20 hang: the window stays responsive and "Actualiser" brings every healthy row back within seconds', async () => {
  const healthy = Array.from({ length: 80 }, (_, i) => ({ id: idOf(1000 + i), name: `Sain ${i + 1}`, url: `${site.url}/ok`, apiKey: keyOf(1000 + i) }));
  const stuck = hanging.urls.map((url, i) => ({ id: idOf(2000 + i), name: `Bloqué ${i + 1}`, url, apiKey: keyOf(2000 + i) }));
  // Hanging sites spread among the healthy ones, one in five.
  const sites = healthy.flatMap((s, i) => (i % 4 === 0 ? [stuck[i / 4], s] : [s]));
  const app = await startApp(desktop);
  try {
    const { driver } = app;
    await seedOlderRecord(driver, sites);
    await waitFor(async () => !JSON.stringify(await storedRecord(driver)).includes(HOSTILE_KEY), { what: 'the keys moved', timeout: 30_000 });
    const healthyIds = new Set(healthy.map((s) => s.id));
    const healthyBack = async () => {
      const states = await rowStates(driver);
      return states.filter(([id, state]) => healthyIds.has(id) && state === 'joignable').length === healthy.length;
    };

    await startStallProbe(driver);
    await openView(driver, "Vue d'ensemble");
    let started = Date.now();
    // The first time, which sites hang is not known yet: each holds a place for a while.
    await waitFor(healthyBack, { timeout: 120_000, interval: 200, what: 'the healthy rows' });
    figure('first opening: 80 healthy rows among 20 hanging (ms)', Date.now() - started);

    // Pressed while the hanging sites still run: each press starts the round again.
    const refresh = await driver.findElement(By.xpath('//button[normalize-space(.)="Actualiser"]'));
    let asked = 0;
    for (let press = 0; press < 5; press += 1) {
      if (press > 0) await new Promise((r) => setTimeout(r, 300));
      started = Date.now();
      asked = site.requests.length;
      await refresh.click();
    }
    await waitFor(healthyBack, { timeout: 30_000, interval: 200, what: 'the healthy rows after five presses' });
    assert.ok(site.requests.length - asked >= 2 * healthy.length, 'every healthy site asked again after the last press');
    const back = Date.now() - started;
    figure('after five presses of Actualiser: 80 healthy rows back (ms)', back);
    const stall = await longestStallMs(driver);
    figure('overview with hanging sites: longest stall (ms)', stall);
    figure('overview with hanging sites: web process peak memory (MB)', webProcessPeakMb(desktop));
    assert.ok(back < 15_000, `healthy rows back after ${back} ms`);
    // The aim is a click answered within 500 ms; the bound leaves room for a machine shared with
    // other builds (measured 180 to 250 ms alone, up to 670 ms at a load of 8 on two cores).
    assert.ok(stall < 1500, `the window stalled ${stall} ms`);
  } finally {
    await app.quit();
  }
});

test('automatic refresh of 10 MB answers every 2 s: read in the worker, the window never stalls long', async () => {
  const app = await startApp(desktop);
  try {
    const { driver } = app;
    await driver.executeScript("localStorage.setItem('crawlwatch-test-auto-refresh-ms', '2000')");
    await seedOlderRecord(driver, [{ id: idOf(5000), name: 'Grosses réponses', url: `${site.url}/big`, apiKey: keyOf(5000) }]);
    await openView(driver, 'Paramètres');
    await driver.findElement(By.css('#auto-refresh option[value="1"]')).click();
    await openView(driver, 'Tableau de bord');
    await driver.findElement(By.css('select.range-presets option[value="last7"]')).click();
    await driver.wait(webdriver.until.elementLocated(By.css('.stat-total .stat-value')), 30_000);
    const asked = () => site.requests.filter((r) => r.path.startsWith('/big') && r.path.includes('/stats') && r.method === 'GET').length;
    // The refreshes alone are measured: the probe starts once the first automatic one is asked,
    // after the first drawing of the answer and its charts' entrance.
    const first = asked();
    await waitFor(async () => asked() > first, { timeout: 20_000, interval: 50, what: 'the first automatic refresh' });
    const before = asked();
    await startStallProbe(driver);
    await waitFor(async () => asked() >= before + 8, { timeout: 40_000, interval: 250, what: 'four automatic refreshes' }).catch(async (error) => {
      const alert = await driver.executeScript("return document.querySelector('.alert')?.textContent ?? null");
      throw new Error(`${error.message}: ${asked() - before} asked, ${JSON.stringify(alert)}, ${JSON.stringify(site.requests.slice(-4).map((r) => r.path))}`);
    });
    const stall = await longestStallMs(driver);
    figure('automatic refresh of 10 MB answers: longest stall (ms)', stall);
    figure('automatic refresh of 10 MB answers: web process peak memory (MB)', webProcessPeakMb(desktop));
    // Reading and parsing happen in the worker, the same figures draw nothing again and the
    // refresh doesn't turn "Actualiser"'s arrows; measured 30 to 60 ms on a quiet machine.
    // The bound leaves room for a shared machine.
    assert.ok(stall < 1000, `the window stalled ${stall} ms`);
  } finally {
    await app.quit();
  }
});
