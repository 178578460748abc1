// The page loads each view's script, the calendar's and the keyboard help's
// the first time they are shown. In the real program, from a cold start and
// again after the page was loaded anew: each part opens and shows its own
// heading or content, never a blank area or the notice of a script that
// could not be loaded.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startDesktop, startApp, waitFor, repoRoot, webdriver } from './harness.mjs';
import { openView, seedOlderRecord } from './ui-helpers.mjs';

const { By, Key } = webdriver;
const { startDemoServer } = await import(path.join(repoRoot, 'tools/demo-server/server.mjs'));
const SITES = [
  { id: '00000000-0000-4000-8000-000000000001', name: 'Blog paresseux' },
  { id: '00000000-0000-4000-8000-000000000002', name: 'Boutique paresseuse' },
];
const LOAD_FAILED = 'Cette partie de la page n’a pas pu être chargée.';
let server, desktop, app, driver;

before(async () => {
  server = await startDemoServer({ siteName: 'Blog paresseux' });
  desktop = await startDesktop();
  app = await startApp(desktop);
  driver = app.driver;
  // Two sites, so that the overview is offered.
  await seedOlderRecord(driver, SITES.map((site) => ({ ...site, url: server.url, apiKey: server.apiKey })));
});
after(async () => {
  await app?.quit();
  await desktop?.close();
  await server?.close();
});

const texts = (css) => driver.executeScript('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)', css);
const click = async (css) => driver.executeScript('arguments[0].click()', await driver.wait(webdriver.until.elementLocated(By.css(css)), 20000));

/** Shows the dashboard and waits for its top bots, which the bot page and the calendar start from. */
async function dashboardShown() {
  await openView(driver, 'Tableau de bord');
  await waitFor(async () => (await texts('.tables-grid .bot-name .link-button')).length > 0, { timeout: 20000, what: 'the top bots' });
}

/** Each part loaded on first use: how it is opened, what shows it is there, and how it is left. */
const PARTS = [
  { name: 'overview', open: () => openView(driver, "Vue d'ensemble"), shown: 'h1', text: 'Vue d\'ensemble' },
  { name: 'explorer', open: () => openView(driver, 'Visites'), shown: 'h1', text: 'Visites' },
  { name: 'comparison', open: () => openView(driver, 'Comparer'), shown: 'h1', text: 'Comparer les périodes' },
  { name: 'robots.txt', open: () => openView(driver, 'Robots.txt'), shown: 'h1', text: 'Robots.txt' },
  { name: 'alerts', open: () => openView(driver, 'Alertes'), shown: 'h1', text: 'Alertes' },
  { name: 'settings', open: () => openView(driver, 'Paramètres'), shown: 'h1', text: 'Paramètres' },
  {
    name: 'bot page',
    open: async () => {
      await dashboardShown();
      const bot = (await texts('.tables-grid .bot-name .link-button'))[0];
      await click('.tables-grid .bot-name .link-button');
      return bot;
    },
    shown: '.bot-page h1',
  },
  {
    name: 'calendar',
    open: async () => {
      await dashboardShown();
      await click('.dashboard-header .calendar-button');
    },
    shown: '[role="dialog"][aria-label="Choisir la période"] [role="grid"], [role="dialog"][aria-label="Choisir la période"] table',
    leave: () => driver.actions().sendKeys(Key.ESCAPE).perform(),
  },
  {
    name: 'keyboard shortcuts',
    open: () => driver.executeScript("window.dispatchEvent(new Event('crawlwatch:shortcuts'))"),
    shown: '.shortcuts-dialog .shortcut-group',
    text: 'Périodes (tableau de bord et visites)',
    leave: () => driver.actions().sendKeys(Key.ESCAPE).perform(),
  },
];

/** Opens each part in turn and checks it shows; returns the parts that did not. */
async function openEachPart() {
  const failed = [];
  for (const part of PARTS) {
    const expected = (await part.open()) ?? part.text;
    try {
      await waitFor(
        async () => {
          const found = await texts(part.shown);
          return found.length > 0 && (expected === undefined || found.some((t) => t.includes(expected)));
        },
        { timeout: 20000, what: part.name },
      );
    } catch {
      failed.push(part.name);
    }
    assert.ok(!(await texts('.alert-message')).includes(LOAD_FAILED), `${part.name}: its script could not be loaded`);
    await part.leave?.();
  }
  return failed;
}

/** The scripts the page has fetched beyond its entry, by file name. */
const chunksLoaded = () =>
  driver.executeScript(
    "return performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname).filter((p) => p.startsWith('/assets/') && p.endsWith('.js'))",
  );

test('from a cold start, each part loaded on first use opens', async () => {
  // The start needs the entry script alone; a part's script comes with its opening.
  const atStart = await chunksLoaded();
  assert.ok(!atStart.some((p) => /SettingsView|CalendarPopover|ShortcutsDialog/.test(p)), `loaded at start: ${atStart.join(', ')}`);
  assert.deepEqual(await openEachPart(), []);
});

// When the page's web process ends, the shell loads the page again. The
// driver's session does not outlive that process, so the test loads the page
// again itself, as the shell does, and opens each part in the new page.
test('after the page was loaded anew, each part still opens', async () => {
  await driver.navigate().refresh();
  await waitFor(() => driver.executeScript("return document.querySelectorAll('.nav-item').length > 0"), { what: 'the page again' });
  assert.deepEqual(await openEachPart(), []);
});
