// The real program's layout with large data and many sites, in the light
// and the dark theme: nothing runs past its card or the window, no card
// stands alone on a row it could share, the narrowed sidebar still changes
// site, the site list reaches every entry, and dates read in French under
// the C locale.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startDesktop, startApp, waitFor, repoRoot, webdriver } from './harness.mjs';
import { addSite, openView, seedOlderRecord } from './ui-helpers.mjs';

const { By, Key } = webdriver;
const { startDemoServer } = await import(path.join(repoRoot, 'tools/demo-server/server.mjs'));
const STORAGE = 'crawlwatch-dashboard-storage';
let server, desktop, app, driver;

before(async () => {
  server = await startDemoServer({ siteName: 'Blog e2e', today: '2025-06-15' });
  desktop = await startDesktop();
  // The C locale writes the engine's own date fields in US order.
  app = await startApp(desktop, { extraEnv: { LANG: 'C', LC_ALL: 'C' } });
  driver = app.driver;
  await addSite(driver, { name: 'Blog large', url: `${server.url}/_fail/large`, key: server.apiKey });
  await addSite(driver, { name: 'Blog normal', url: server.url, key: server.apiKey });
  const record = JSON.parse(await driver.executeScript('return localStorage.getItem(arguments[0])', STORAGE));
  for (let i = 3; i <= 20; i += 1) {
    record.state.sites.push({
      id: `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
      name: `Site ${i} au nom assez long pour être coupé dans la liste`,
      url: `https://site-${i}.example.com/${'chemin/'.repeat(12)}`,
      type: 'crawlwatch-monitor',
      enabled: true,
    });
  }
  await driver.executeScript('localStorage.setItem(arguments[0], arguments[1])', STORAGE, JSON.stringify(record));
  await driver.navigate().refresh();
  // With several sites the overview comes first.
  await waitFor(async () => (await driver.findElements(By.css('.nav-item'))).length === 7, { what: 'the page again' });
});
after(async () => {
  await app?.quit();
  await desktop?.close();
  await server?.close();
});

async function setWidth(width, on = driver) {
  await on.manage().window().setRect({ width, height: 900 });
  await waitFor(async () => (await on.executeScript('return innerWidth')) === width, { what: `a ${width} px page` });
}

/** Every card or value wider inside than it is, and the page's own sideways overflow. */
function overflow(on = driver) {
  return on.executeScript(`
    const wider = [...document.querySelectorAll('.stat-card, .stat-value, .chart-card, .table-card, .table-container, .comparison-card, .compare-form, .dashboard-header')]
      .filter((e) => e.scrollWidth > e.clientWidth + 1)
      .map((e) => e.className + ' ' + e.scrollWidth + '>' + e.clientWidth);
    return { page: document.documentElement.scrollWidth - innerWidth, wider };
  `);
}

/** The stat cards per row, top to bottom. */
async function cardRows(on) {
  const tops = await on.executeScript("return [...document.querySelectorAll('.stat-card')].map((c) => Math.round(c.getBoundingClientRect().top))");
  return [...new Set(tops)].map((top) => tops.filter((t) => t === top).length);
}

/** The checks of both themes, at each width: overflow, cards sharing their rows, the comparison's periods level. */
async function checkLayout(on, widths) {
  for (const width of widths) {
    await setWidth(width, on);
    await openView(on, 'Tableau de bord');
    await waitFor(async () => (await on.findElements(By.css('.stat-db'))).length > 0, { what: 'the figures' });
    assert.deepEqual(await overflow(on), { page: 0, wider: [] }, `dashboard at ${width} px`);
    // Seven cards: one row where they fit, else four and three, never six and one alone.
    assert.deepEqual(await cardRows(on), width >= 1400 ? [7] : [4, 3], `stat cards at ${width} px`);
    await openView(on, 'Comparer');
    await on.wait(webdriver.until.elementLocated(By.css('.btn-compare')), 10000).click();
    await waitFor(async () => (await on.findElements(By.css('.comparison-results .more-rows'))).length > 0, { what: 'the comparison' });
    assert.deepEqual(await overflow(on), { page: 0, wider: [] }, `comparison at ${width} px`);
    // Both period boxes start and end level, their first fields too.
    const boxes = await on.executeScript(
      "return [...document.querySelectorAll('.period-selector')].map((b) => [b.getBoundingClientRect().top, b.getBoundingClientRect().bottom, b.querySelector('input').getBoundingClientRect().top].map(Math.round))",
    );
    assert.deepEqual(boxes[0], boxes[1], `period boxes at ${width} px`);
  }
}

test('light theme: no sideways scrolling, no card overflow, no card alone, level periods at 1000, 1280 and 1400 px with large data', async () => {
  assert.equal(await driver.executeScript("return matchMedia('(prefers-color-scheme: dark)').matches"), false);
  await checkLayout(driver, [1400, 1280, 1000]);
});

test('dark theme, as GTK’s dark variant asks: the same layout, on dark surfaces', async () => {
  const dark = await startDesktop();
  const app = await startApp(dark, { extraEnv: { LANG: 'C', LC_ALL: 'C', GTK_THEME: 'Adwaita:dark' } });
  try {
    const on = app.driver;
    assert.equal(await on.executeScript("return matchMedia('(prefers-color-scheme: dark)').matches"), true);
    await seedOlderRecord(on, [
      { id: '00000000-0000-4000-8000-000000000001', name: 'Blog large', url: `${server.url}/_fail/large`, apiKey: server.apiKey },
      { id: '00000000-0000-4000-8000-000000000002', name: 'Blog normal', url: server.url, apiKey: server.apiKey },
    ]);
    await checkLayout(on, [1400, 1000]);
    // The surfaces are the dark theme's, and the text the light one on them.
    const colours = await on.executeScript(`
      const style = (selector, property) => getComputedStyle(document.querySelector(selector)).getPropertyValue(property);
      return [style('body', 'background-color'), style('.table-card', 'background-color'), style('body', 'color')];`);
    assert.deepEqual(colours, ['rgb(15, 19, 28)', 'rgb(26, 32, 48)', 'rgb(230, 233, 240)']);
  } finally {
    await app.quit();
    await dark.close();
  }
});

test('at 1000 px the site is changed through the narrowed sidebar', async () => {
  await setWidth(1000);
  await openView(driver, 'Tableau de bord');
  assert.equal(await driver.findElement(By.css('.site-selector-btn')).isDisplayed(), false);
  await driver.findElement(By.css('.site-selector-icon')).click();
  const list = await driver.findElement(By.css('.site-dropdown'));
  // Beside the 70 px sidebar, not under it.
  assert.ok((await list.getRect()).x >= 70);
  await driver.findElement(By.xpath('//*[@role="option"][.//*[normalize-space(.)="Blog normal"]]')).click();
  await waitFor(async () => (await driver.executeScript("return document.querySelector('.site-badge').textContent")) === 'Blog normal', {
    what: 'the new site',
  });
  assert.equal((await driver.findElements(By.css('.site-dropdown'))).length, 0);
});

test('with 20 sites every site and "Ajouter un site" can be reached, and Escape closes the list', async () => {
  for (const [width, opener] of [[1400, '.site-selector-btn'], [1000, '.site-selector-icon']]) {
    await setWidth(width);
    await driver.findElement(By.css(opener)).click();
    const inWindow = () =>
      driver.executeScript(`
        const r = document.activeElement.getBoundingClientRect();
        return r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth;`);
    // Focus starts on the active site; Home, then the arrows through every entry.
    await driver.actions().sendKeys(Key.HOME).perform();
    const reached = [];
    for (let i = 0; i < 21; i += 1) {
      reached.push(await driver.executeScript('return document.activeElement.textContent'));
      assert.ok(await inWindow(), `entry ${i} in view at ${width} px`);
      await driver.actions().sendKeys(Key.ARROW_DOWN).perform();
    }
    assert.equal(reached.length, 21);
    assert.equal(new Set(reached).size, 21);
    assert.equal(reached.at(-1), 'Ajouter un site');
    // "Ajouter un site" stays in the window while the list is scrolled to its top.
    await driver.actions().sendKeys(Key.HOME).perform();
    const addRect = await driver.findElement(By.css('.site-dropdown .add-site')).getRect();
    assert.ok(addRect.y + addRect.height <= 900, `"Ajouter un site" at ${addRect.y} px`);
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    assert.equal((await driver.findElements(By.css('.site-dropdown'))).length, 0);
  }
});

test('date fields read and write French dates under the C locale', async () => {
  await setWidth(1400);
  await openView(driver, 'Tableau de bord');
  const fields = () => driver.executeScript("return [...document.querySelectorAll('input.date-field')].map((i) => [i.value, i.dataset.value])");
  for (const [shown, value] of await fields()) {
    const [y, m, d] = value.split('-');
    assert.equal(shown, `${d}/${m}/${y}`);
  }
  const start = await driver.findElement(By.css('input.date-field[aria-label="Date de début"]'));
  await start.click();
  await start.sendKeys(Key.END, ...Array(10).fill(Key.BACK_SPACE), '01/06/2025');
  assert.equal(await start.getAttribute('data-value'), '2025-06-01');
  server.clearRequests();
  await driver.findElement(By.xpath('//button[normalize-space(.)="Actualiser"]')).click();
  await waitFor(() => server.requests.some((r) => r.path.endsWith('/stats')), { what: 'the request' });
  const stats = server.requests.find((r) => r.path.endsWith('/stats'));
  assert.deepEqual(stats.query[0], ['start_date', '2025-06-01']);
  await openView(driver, 'Comparer');
  const compared = await fields();
  assert.equal(compared.length, 4);
  for (const [shown] of compared) assert.match(shown, /^\d{2}\/\d{2}\/\d{4}$/);
});
