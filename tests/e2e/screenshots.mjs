// Takes screenshots of the real program with the demo server's data, for
// looking at by eye (not a test): node tests/e2e/screenshots.mjs [out-folder]
// CW_SHOTS_MODE=large answers with the demo server's large data;
// CW_SHOTS_THEME=dark draws the page in its dark theme (GTK's dark variant).
// Needs imagemagick (import) and xdotool beside what scripts/test installs.

import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { startDesktop, startApp, waitFor, run, repoRoot, webdriver } from './harness.mjs';
import { viewDrawn } from './ui-helpers.mjs';

const { By, until } = webdriver;
const out = path.resolve(process.argv[2] ?? path.join(repoRoot, 'build', 'screenshots'));
mkdirSync(out, { recursive: true });
const { startDemoServer } = await import(path.join(repoRoot, 'tools/demo-server/server.mjs'));

const server = await startDemoServer({ siteName: 'Blog de démonstration', failMode: process.env.CW_SHOTS_MODE || null });
const desktop = await startDesktop();
const app = await startApp(desktop, { extraEnv: process.env.CW_SHOTS_THEME === 'dark' ? { GTK_THEME: 'Adwaita:dark' } : {} });
const { driver } = app;

async function shoot(name, settle = true) {
  if (settle) await new Promise((r) => setTimeout(r, 2300)); // the donut starts after 400 ms and sweeps for 1.5 s
  await run('import', ['-window', 'root', path.join(out, `${name}.png`)], { env: desktop.env });
  console.log(path.join(out, `${name}.png`));
}
async function press(text) {
  const button = await driver.wait(until.elementLocated(By.xpath(`//button[normalize-space(.)=${JSON.stringify(text)}]`)), 10000);
  await driver.wait(until.elementIsEnabled(button), 10000);
  await button.click();
  // A view opened for the first time draws once its script is in.
  await viewDrawn(driver);
}

// The real pointer, so the picture shows what a user's hover shows.
async function hoverDailyChart() {
  const chart = await driver.findElement(By.css('.chart-card .chart')).getRect();
  const win = await driver.manage().window().getRect();
  const menuBar = win.height - (await driver.executeScript('return innerHeight'));
  const x = Math.round(win.x + chart.x + chart.width / 2);
  const y = Math.round(win.y + menuBar + chart.y + chart.height / 2);
  await run('xdotool', ['mousemove', String(x), String(y - 5), 'mousemove', String(x), String(y)], { env: desktop.env });
  await new Promise((r) => setTimeout(r, 700));
}

try {
  await shoot('01-first-start');
  await press('Paramètres');
  await driver.findElement(By.id('site-url')).sendKeys(server.url);
  await driver.findElement(By.id('api-key')).sendKeys(server.apiKey);
  await press('Tester la connexion');
  await driver.wait(until.elementLocated(By.css('.test-result')), 10000);
  await shoot('02-settings-tested');
  await press('Ajouter le site');
  await shoot('03-settings-added');
  await press('Tableau de bord');
  // The cards are replaced by a loading line until the site's figures arrive.
  await waitFor(async () => {
    const [value] = await driver.findElements(By.css('.stat-total .stat-value'));
    return value !== undefined && (await value.getText()) !== '-';
  }, { timeout: 30000, what: 'figures' });
  await shoot('04-dashboard');
  await hoverDailyChart();
  await shoot('05-dashboard-hover', false);
  await press('Comparer');
  await driver.findElement(By.css('.btn-compare')).click();
  await driver.wait(until.elementLocated(By.css('.comparison-results')), 10000);
  await shoot('06-compare');
  await driver.executeScript('window.scrollTo(0, document.body.scrollHeight)');
  await shoot('07-compare-tables');
  await driver.executeScript('window.scrollTo(0, 0)');
  await press('Paramètres');
  for (const width of [1400, 1025, 1024]) {
    await driver.manage().window().setRect({ width, height: 900 });
    await shoot(`08-settings-${width}`);
  }
  await press('Tableau de bord');
  await shoot('09-dashboard-1024');
  for (const width of [1000, 1400]) {
    await driver.manage().window().setRect({ width, height: 900 });
    await press('Tableau de bord');
    await shoot(`10-dashboard-${width}`);
    await driver.executeScript('document.querySelector(".referrals-section").scrollIntoView()');
    await shoot(`10-dashboard-referrals-${width}`, false);
    await driver.executeScript('window.scrollTo(0, 0)');
    await hoverDailyChart();
    await shoot(`11-dashboard-hover-${width}`, false);
    await press('Comparer');
    await driver.findElement(By.css('.btn-compare')).click();
    await shoot(`12-compare-${width}`);
  }
  // Two more sites, one of them failing, for the overview; then the explorer opened from a bot.
  // The second answers like the first under another address: one address is registered once.
  const sameAnswers = `${server.url}/_fail/${process.env.CW_SHOTS_MODE || 'none'}`;
  for (const [name, url] of [['Boutique', sameAnswers], ['Site en panne', `${server.url}/_fail/html500`]]) {
    await press('Paramètres');
    await driver.findElement(By.id('site-name')).sendKeys(name);
    await driver.findElement(By.id('site-url')).sendKeys(url);
    await driver.findElement(By.id('api-key')).sendKeys(server.apiKey);
    await press('Ajouter le site');
  }
  for (const width of [1000, 1400]) {
    await driver.manage().window().setRect({ width, height: 900 });
    await driver.findElement(By.css('.nav-item[aria-label="Vue d\'ensemble"]')).click();
    await viewDrawn(driver);
    await shoot(`13-overview-${width}`);
    await press('Tableau de bord');
    // Pressed by script: the real pointer left over the chart above can take a synthesised click.
    await driver.executeScript('arguments[0].click()', await driver.wait(until.elementLocated(By.css('.tables-grid .bot-name .link-button')), 10000));
    await driver.wait(until.elementLocated(By.css('.bot-page .stat-total .stat-value')), 10000);
    await shoot(`13b-bot-${width}`);
    await driver.executeScript('window.scrollTo(0, document.body.scrollHeight)');
    await shoot(`13c-bot-pages-${width}`, false);
    await driver.findElement(By.css('.bot-visits-button')).click();
    await driver.wait(until.elementLocated(By.css('.visits-table tbody tr')), 10000);
    await driver.wait(async () => (await driver.findElements(By.css('.visits-container.is-loading'))).length === 0, 10000);
    await shoot(`14-visits-${width}`);
    await driver.findElement(By.css('.visits-page .export-menu > button')).click();
    await shoot(`15-visits-export-${width}`, false);
    await driver.findElement(By.css('.visits-page .export-menu > button')).click();
    await press('Paramètres');
    await driver.wait(until.elementLocated(By.css('button[aria-label="Modifier Boutique"]')), 10000).click();
    await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', await driver.wait(until.elementLocated(By.css('.site-edit-form')), 10000));
    await new Promise((r) => setTimeout(r, 300));
    await shoot(`16-settings-edit-${width}`, false);
    await press('Annuler');
    await driver.executeScript("document.querySelector('.alert-settings').scrollIntoView({ block: 'start' })");
    await shoot(`16b-settings-alerts-${width}`, false);
    await press('Tableau de bord');
    await driver.executeScript("document.querySelector('.crawl-health').scrollIntoView({ block: 'center' })", await driver.wait(until.elementLocated(By.css('.crawl-health')), 15000));
    await shoot(`17-crawl-health-${width}`);
    await driver.executeScript('arguments[0].click()', await driver.findElement(By.css('.nav-item[aria-label="Alertes"]')));
    await viewDrawn(driver);
    await shoot(`18-alerts-${width}`, false);
    await driver.executeScript('arguments[0].click()', await driver.findElement(By.css('.nav-item[aria-label="Robots.txt"]')));
    await driver.wait(until.elementLocated(By.css('.robots-table tbody tr')), 15000);
    await shoot(`19-robots-${width}`);
  }
} finally {
  await app.quit();
  await desktop.close();
  await server.close();
}
