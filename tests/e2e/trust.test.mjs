// Trust and robots.txt in the real program against the demo site: the
// impostor notice opens the explorer on those visits, and a rule changed in
// the Robots.txt view reaches the site (POST across origins, with the key)
// and the view shows the robots.txt it now serves; a site that refuses
// changes has its buttons say why.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { startDesktop, startApp, waitFor, repoRoot, webdriver } from './harness.mjs';
import { openView, seedOlderRecord, chooseSite } from './ui-helpers.mjs';

const { By, until } = webdriver;
const { startDemoServer } = await import(path.join(repoRoot, 'tools/demo-server/server.mjs'));

const OPEN = 'a1111111-1111-4111-8111-111111111111';
const CLOSED = 'b2222222-2222-4222-8222-222222222222';

let demo, desktop, app, driver;

before(async () => {
  demo = await startDemoServer({ siteName: 'Démo' });
  desktop = await startDesktop();
  app = await startApp(desktop);
  driver = app.driver;
  await seedOlderRecord(driver, [
    { id: OPEN, name: 'Ouvert', url: demo.url, apiKey: demo.apiKey },
    { id: CLOSED, name: 'Fermé', url: `${demo.url}/_fail/remote-rules-off`, apiKey: demo.apiKey },
  ]);
});

after(async () => {
  await app?.quit();
  await desktop?.close();
  await demo?.close();
});

const texts = (css) => driver.executeScript('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)', css);
const lastQuery = (route) => Object.fromEntries(demo.requests.filter((r) => r.method === 'GET' && r.path.endsWith(route)).at(-1)?.query ?? []);

async function press(css) {
  const element = await driver.wait(until.elementLocated(By.css(css)), 10000);
  await driver.wait(until.elementIsEnabled(element), 10000);
  await element.click();
}

/** Chooses an action in the « Modifier » menu of a bot's row in the Robots.txt view. */
async function chooseInRow(bot, label) {
  const row = await driver.wait(
    until.elementLocated(By.xpath(`//table[contains(@class,"robots-table")]//tr[.//td[contains(@class,"robots-bot")]//button[normalize-space(.)=${JSON.stringify(bot)}]]`)),
    15000,
  );
  const opener = await row.findElement(By.css('.rule-menu > button'));
  await driver.wait(until.elementIsEnabled(opener), 10000);
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', opener);
  await opener.click();
  await (await row.findElement(By.xpath(`.//button[@role="menuitem"][normalize-space(.)=${JSON.stringify(label)}]`))).click();
  return row;
}

test('the impostor notice says who was claimed and opens the explorer on those visits', async () => {
  await waitFor(async () => (await texts('.impostor-notice')).length === 1, { timeout: 30000, what: 'the impostor notice' });
  const [notice] = await texts('.impostor-notice');
  assert.match(notice, /^[\d\u202f]+\u00a0visites d’imposteurs se disant Googlebot, /);
  await press('.impostor-notice .link-button');
  await waitFor(async () => lastQuery('/visits').verification === 'impostor', { what: 'the explorer asked for impostors' });
  await waitFor(async () => (await texts('.visits-table tbody .verdict')).length === 50, { what: 'a page of impostors' });
  assert.deepEqual([...new Set(await texts('.visits-table tbody .verdict'))], ['Imposteur']);
  const selected = await driver.executeScript('return [...document.querySelectorAll(".visit-filters select")].map((s) => s.value)');
  assert.ok(selected.includes('impostor'), 'the « Authenticité » filter shows it');

  await press('.visits-table tbody tr .agent-toggle');
  const [agent] = await texts('.user-agent-row code');
  assert.match(agent, /^User-Agent\u202F: \S/);
});

test('a rule is changed in the Robots.txt view after its confirmation, and the new robots.txt is shown', async () => {
  await openView(driver, 'Robots.txt');
  demo.clearRequests();
  const row = await chooseInRow('GPTBot', 'Bloquer');
  const dialog = await driver.wait(until.elementLocated(By.css('.dialog')), 10000);
  assert.match(await dialog.getText(), /entraîner les modèles d’IA de OpenAI/);
  await dialog.findElement(By.xpath('.//div[contains(@class,"dialog-actions")]//button[normalize-space(.)="Bloquer"]')).click();

  await waitFor(async () => (await row.findElement(By.css('.rule-current')).getText().catch(() => '')) === 'Bloqué', { what: 'our rule shown' });
  const [post] = demo.requests.filter((r) => r.method === 'POST');
  assert.deepEqual(JSON.parse(post.body), { token: 'GPTBot', action: 'block' });
  assert.equal(post.headers['x-crawlwatch-api-key'], demo.apiKey);
  assert.ok(!post.path.includes(demo.apiKey) && !JSON.stringify(post.query).includes(demo.apiKey));
  assert.deepEqual(await texts('.robots-line.applies'), ['User-agent: GPTBot\n', 'Disallow: /\n']);
  assert.match((await texts('.robots-content'))[0], /^# Crawlwatch Monitor\nUser-agent: GPTBot\nDisallow: \//);
  demo.clearRobotsRules();
});

test('a site that refuses changes from the dashboard: its message, and buttons that say where to allow them', async () => {
  await chooseSite(driver, 'Fermé');
  await chooseInRow('ClaudeBot', 'Refuser (403)');
  const dialog = await driver.wait(until.elementLocated(By.css('.dialog')), 10000);
  await dialog.findElement(By.xpath('.//div[contains(@class,"dialog-actions")]//button[normalize-space(.)="Refuser"]')).click();
  await waitFor(async () => (await texts('.robots-remote-off')).length === 1, { what: 'the refusal' });
  assert.match((await texts('.robots-remote-off'))[0], /Réglages → Crawlwatch Monitor/);
  const titles = await driver.executeScript('return [...document.querySelectorAll(".rule-menu > button")].map((b) => [b.disabled, b.title])');
  assert.ok(titles.length > 20 && titles.every(([disabled, title]) => disabled && /Autoriser le tableau de bord à modifier les règles robots\.txt/.test(title)));
});
