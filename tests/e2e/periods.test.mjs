// Presets and keyboard shortcuts of the dashboard in the real engine: WebKit
// hands F5, Ctrl+R and Alt+arrows to the page, which must reload its view,
// never the whole page.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startDesktop, startApp, waitFor, run, repoRoot, webdriver } from './harness.mjs';
import { addSite, openView } from './ui-helpers.mjs';

const { By, Key, until } = webdriver;
const { startDemoServer } = await import(path.join(repoRoot, 'tools/demo-server/server.mjs'));

let server, desktop, app, driver;

before(async () => {
  server = await startDemoServer({ siteName: 'Blog périodes' });
  desktop = await startDesktop();
  app = await startApp(desktop);
  driver = app.driver;
  await addSite(driver, { name: 'Blog périodes', url: server.url, key: server.apiKey });
  await openView(driver, 'Tableau de bord');
});
after(async () => {
  await app?.quit();
  await desktop?.close();
  await server?.close();
});

const day = (date) =>
  `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')}`;
const daysAgo = (n) => {
  const date = new Date();
  date.setDate(date.getDate() - n);
  return day(date);
};
const fields = () =>
  driver.executeScript("return [...document.querySelectorAll('.date-picker input.date-field')].map((i) => i.dataset.value)");
const statsAsked = () =>
  server.requests.filter((r) => r.path.endsWith('/stats')).map((r) => Object.fromEntries(r.query)).map((q) => `${q.start_date}..${q.end_date}`);

test('a preset loads its range; Alt+← steps back by its length; F5 and Ctrl+R reload the view, not the page', async () => {
  await driver.wait(until.elementLocated(By.css('.stat-db')), 15000);
  await driver.executeScript('window.__notReloaded = true');

  await driver.findElement(By.css('select.range-presets option[value="last7"]')).click();
  const week = `${daysAgo(6)}..${daysAgo(0)}`;
  await waitFor(async () => statsAsked().includes(week), { what: 'the preset’s load' });
  assert.deepEqual(await fields(), [daysAgo(6), daysAgo(0)]);

  await driver.actions().keyDown(Key.ALT).sendKeys(Key.ARROW_LEFT).keyUp(Key.ALT).perform();
  assert.deepEqual(await fields(), [daysAgo(13), daysAgo(7)]);
  await waitFor(async () => statsAsked().includes(`${daysAgo(13)}..${daysAgo(7)}`), { what: 'the earlier week' });

  for (const press of [() => driver.actions().sendKeys(Key.F5).perform(), () => driver.actions().keyDown(Key.CONTROL).sendKeys('r').keyUp(Key.CONTROL).perform()]) {
    await waitFor(async () => !(await driver.findElement(By.css('.header-actions .btn-primary')).getAttribute('disabled')), {
      what: 'the load to end',
    });
    const before = statsAsked().length;
    await press();
    await waitFor(async () => statsAsked().slice(before).includes(`${daysAgo(13)}..${daysAgo(7)}`), { what: 'a reload' });
  }
  assert.equal(await driver.executeScript('return window.__notReloaded === true'), true, 'the page itself was not reloaded');
  assert.deepEqual(await fields(), [daysAgo(13), daysAgo(7)]);
});

const frenchDay = (text) => text.split('-').reverse().join('/');
const field = async (i) => (await driver.findElements(By.css('.date-picker input.date-field')))[i];
const active = () => driver.executeScript('return document.activeElement?.dataset.day ?? document.activeElement?.className ?? null');

/** The day `n` days after a "yyyy-MM-dd" text, on the local calendar. */
const shift = (text, n) => {
  const [y, m, d] = text.split('-').map(Number);
  return day(new Date(y, m - 1, d + n));
};

test('the calendar by keyboard: Alt+↓ opens it on the last day, Page and arrow keys move, Enter twice chooses and loads', async () => {
  const [, end] = await fields();
  await (await field(0)).click();
  await driver.actions().keyDown(Key.ALT).sendKeys(Key.ARROW_DOWN).keyUp(Key.ALT).perform();
  const calendar = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-label="Choisir la période"]')), 5000);
  assert.equal(await active(), end, 'the focus is on the range’s last day');

  // Page up goes a month back, Page down comes back to the end's month; an arrow up is a week back.
  const [year, month] = end.split('-').map(Number);
  await driver.actions().sendKeys(Key.PAGE_UP).perform();
  assert.equal((await active()).slice(0, 7), month === 1 ? `${year - 1}-12` : `${year}-${String(month - 1).padStart(2, '0')}`);
  await driver.actions().sendKeys(Key.PAGE_DOWN).perform();
  const back = await active();
  assert.equal(back.slice(0, 7), end.slice(0, 7));
  await driver.actions().sendKeys(Key.ARROW_UP, Key.ENTER).perform();
  const start = shift(back, -7);
  assert.match(await calendar.findElement(By.css('.calendar-status')).getText(), new RegExp(`^Début\u202F: ${frenchDay(start)}\\. Choisissez le dernier jour\\.$`));

  // Four days on, Enter ends the range: the fields take it and the dashboard loads it.
  await driver.actions().sendKeys(Key.ARROW_RIGHT, Key.ARROW_RIGHT, Key.ARROW_RIGHT, Key.ARROW_RIGHT, Key.ENTER).perform();
  const chosen = [start, shift(start, 4)];
  await waitFor(async () => (await driver.findElements(By.css('.calendar-popover'))).length === 0, { what: 'the calendar to close' });
  assert.deepEqual(await fields(), chosen);
  await waitFor(async () => statsAsked().includes(`${chosen[0]}..${chosen[1]}`), { what: 'the chosen range’s load' });
  assert.equal(await active(), 'calendar-button', 'the focus is back on the calendar’s button');

  // Opened again from its button: tomorrow cannot be chosen, and Escape closes with nothing changed.
  await driver.actions().sendKeys(Key.ENTER).perform();
  await driver.wait(until.elementLocated(By.css('.calendar-popover')), 5000);
  // Today's month may not be shown yet: Page down brings it.
  const focusToday = () => driver.executeScript('const b = document.querySelector(`.calendar-day button[data-day="${arguments[0]}"]`); b?.focus(); return b !== null', daysAgo(0));
  if (!(await focusToday())) {
    await driver.actions().sendKeys(Key.PAGE_DOWN).perform();
    assert.ok(await focusToday(), 'today in the calendar');
  }
  await driver.actions().sendKeys(Key.ARROW_RIGHT, Key.ENTER, Key.ENTER).perform();
  assert.equal(await driver.findElement(By.css('.calendar-status')).getText(), `Du ${frenchDay(chosen[0])} au ${frenchDay(chosen[1])} · 5 jours`);
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitFor(async () => (await driver.findElements(By.css('.calendar-popover'))).length === 0, { what: 'Escape to close the calendar' });
  assert.deepEqual(await fields(), chosen);
});

test('dates typed in the usual forms are read, Enter applies them, a day that does not exist is explained; Alt+→ stops at today', async () => {
  const [start, end] = [daysAgo(20), daysAgo(10)];
  const typed = [start.split('-').reverse().join(''), end];
  for (const [i, text] of typed.entries()) {
    const input = await field(i);
    await input.click();
    await driver.executeScript('arguments[0].select()', input);
    await input.sendKeys(text);
  }
  await driver.actions().sendKeys(Key.ENTER).perform();
  await waitFor(async () => statsAsked().includes(`${start}..${end}`), { what: 'the typed range’s load' });
  assert.deepEqual(await driver.executeScript("return [...document.querySelectorAll('.date-picker input.date-field')].map((i) => i.value)"), [
    frenchDay(start),
    frenchDay(end),
  ]);

  const first = await field(0);
  await driver.executeScript('arguments[0].select()', first);
  await first.sendKeys('31/02/2026', Key.TAB);
  const problem = await driver.wait(until.elementLocated(By.css('.range-problem')), 5000);
  assert.equal(await problem.getText(), `Date de début\u202F: Le 31/02/2026 n’existe pas. La date reste le ${frenchDay(start)}.`);
  assert.deepEqual(await fields(), [start, end]);

  // Eleven days ending ten days ago: one step later would pass today, so it ends today; another does nothing.
  await driver.actions().keyDown(Key.ALT).sendKeys(Key.ARROW_RIGHT).keyUp(Key.ALT).perform();
  assert.deepEqual(await fields(), [daysAgo(10), daysAgo(0)]);
  // The load asks for the period before it once its own figures are in: both are counted before the next key.
  await waitFor(async () => [`${daysAgo(10)}..${daysAgo(0)}`, `${daysAgo(21)}..${daysAgo(11)}`].every((range) => statsAsked().includes(range)), {
    what: 'the load ending today and its previous period',
  });
  const asked = statsAsked().length;
  await driver.actions().keyDown(Key.ALT).sendKeys(Key.ARROW_RIGHT).keyUp(Key.ALT).perform();
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.deepEqual(await fields(), [daysAgo(10), daysAgo(0)]);
  assert.equal(statsAsked().length, asked);
});

test('« Aide › Raccourcis clavier » (F1, through the window’s menu) lists the shortcuts in the page', async () => {
  const xdotool = (...args) => run('xdotool', args, { env: desktop.env, timeout: 15000 });
  await xdotool('search', '--sync', '--onlyvisible', '--name', '^Crawlwatch Dashboard$', 'windowfocus', '--sync');
  await xdotool('key', 'F1');
  const dialog = await driver.wait(until.elementLocated(By.css('[role="dialog"].shortcuts-dialog')), 10000);
  const text = await dialog.getText();
  for (const said of ['Raccourcis clavier', 'Période précédente de même durée', 'Actualiser la vue affichée']) assert.ok(text.includes(said), said);
  await driver.actions().sendKeys(Key.ESCAPE).perform();
  await waitFor(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0, { what: 'the dialog to close' });
});
