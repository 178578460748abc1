// Steps through the real interface that several end-to-end tests share.

import { readFileSync, readdirSync } from 'node:fs';
import { waitFor, webdriver } from './harness.mjs';

const { By, until } = webdriver;

export async function openView(driver, label) {
  const entry = await driver.wait(until.elementLocated(By.css(`.nav-item[aria-label="${label}"]`)), 10000);
  await entry.click();
}

/** Sets a field's value the way typing does, in one step (long or odd texts included). */
export async function setField(driver, id, value) {
  await driver.executeScript(
    `const input = document.getElementById(arguments[0]);
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, arguments[1]);
     input.dispatchEvent(new Event('input', { bubbles: true }));`,
    id,
    value,
  );
}

/** Fills the settings form and presses a button of it ("Tester la connexion" or "Ajouter le site"). */
export async function submitSiteForm(driver, { name = '', url, key }, button) {
  await openView(driver, 'Paramètres');
  await setField(driver, 'site-name', name);
  await setField(driver, 'site-url', url);
  await setField(driver, 'api-key', key);
  const pressed = await driver.findElement(By.xpath(`//button[normalize-space(.)=${JSON.stringify(button)}]`));
  await driver.wait(until.elementIsEnabled(pressed), 5000);
  await pressed.click();
}

export async function addSite(driver, site) {
  await submitSiteForm(driver, site, 'Ajouter le site');
}

/** The text of the connection test's result box, once it shows. */
export async function testResult(driver) {
  return waitFor(
    async () => {
      const boxes = await driver.findElements(By.css('.test-result'));
      return boxes.length > 0 ? boxes[0].getText() : null;
    },
    { what: 'the test result' },
  );
}

/** Chooses a site by name in the sidebar's list, through whichever opener the width shows. */
export async function chooseSite(driver, name) {
  const narrow = await driver.executeScript('return innerWidth <= 1024');
  await driver.findElement(By.css(narrow ? '.site-selector-icon' : '.site-selector-btn')).click();
  const option = await driver.findElement(By.xpath(`//*[@role="option"][.//*[@class="site-name" and normalize-space(.)=${JSON.stringify(name)}]]`));
  await driver.executeScript('arguments[0].scrollIntoView({ block: "nearest" })', option);
  await option.click();
}

/** Resident memory of the desktop's web processes, in MB. */
export function webProcessMemoryMb(desktop) {
  let total = 0;
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      if (!readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces')) continue;
      if (!readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(`DISPLAY=${desktop.display}`)) continue;
      const rss = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (rss) total += Number(rss[1]) / 1024;
    } catch {
      // The process ended meanwhile.
    }
  }
  return total;
}

/** How long the page takes to answer a script call, in ms. */
export async function scriptLatencyMs(driver) {
  const started = Date.now();
  await driver.executeScript('return 1');
  return Date.now() - started;
}

/**
 * The median of several script calls: on a loaded machine one call can wait
 * for the scheduler, while a frozen page makes them all slow.
 */
export async function medianLatencyMs(driver, calls = 7) {
  const times = [];
  for (let i = 0; i < calls; i += 1) times.push(await scriptLatencyMs(driver));
  return times.sort((a, b) => a - b)[Math.floor(calls / 2)];
}

/** The message of the error alert, without the details and "Réessayer" under it. */
export async function alertText(driver, timeout = 10000) {
  const alert = await driver.wait(until.elementLocated(By.css('.alert.alert-error .alert-message')), timeout);
  return alert.getText();
}

/**
 * Seeds the sites as a record an older build wrote, keys inside, and reloads:
 * the page restores them and moves the keys into the keyring, as on an upgrade.
 * `sites` are `{ id, name, url, apiKey }`; the first is made active unless told otherwise.
 */
export async function seedOlderRecord(driver, sites, activeSiteId = sites[0]?.id ?? null) {
  const record = {
    state: { sites: sites.map((site) => ({ ...site, type: 'crawlwatch-monitor', enabled: true })), activeSiteId },
    version: 0,
  };
  await driver.executeScript('localStorage.setItem(arguments[0], arguments[1])', 'crawlwatch-dashboard-storage', JSON.stringify(record));
  await driver.navigate().refresh();
}

/**
 * Answers the page's own confirmation dialog: checks that it is a modal
 * dialog named `title` holding the focus, then presses `answer` ("Annuler",
 * "Supprimer"…) or, for "Escape", the key. Resolves once it has closed.
 */
export async function answerConfirmation(driver, title, answer) {
  const dialog = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-modal="true"]')), 10000);
  const heading = await driver.executeScript('return document.getElementById(arguments[0].getAttribute("aria-labelledby")).textContent', dialog);
  if (heading !== title) throw new Error(`confirmation titled ${JSON.stringify(heading)}, not ${JSON.stringify(title)}`);
  const focusInside = await driver.executeScript('return arguments[0].contains(document.activeElement)', dialog);
  if (!focusInside) throw new Error('the focus is not in the confirmation');
  if (answer === 'Escape') await driver.actions().sendKeys(webdriver.Key.ESCAPE).perform();
  else await dialog.findElement(By.xpath(`.//button[normalize-space(.)=${JSON.stringify(answer)}]`)).click();
  await waitFor(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0, { what: 'the confirmation to close' });
}
