// Steps through the real interface that several end-to-end tests share.

import { readFileSync, readdirSync } from 'node:fs';
import { waitFor, webdriver } from './harness.mjs';

const { By, until } = webdriver;

export async function openView(driver, label) {
  const entry = await driver.wait(until.elementLocated(By.css(`.nav-item[aria-label="${label}"]`)), 10000);
  await entry.click();
  await viewDrawn(driver);
}

/** Waits for the view's script, which comes with its first opening, and its drawing. */
export async function viewDrawn(driver) {
  await waitFor(() => driver.executeScript("return document.querySelector('main .lazy-pending') === null"), { what: 'the view drawn' });
}

/**
 * Sets a field's value the way typing does, in one step (long or odd texts
 * included). A field the page drew again meanwhile (the keys coming back from
 * the keychain just after a start re-render the view) is set again.
 */
export async function setField(driver, id, value) {
  await waitFor(
    () =>
      driver.executeScript(
        `const input = document.getElementById(arguments[0]);
         if (input.value !== arguments[1]) {
           Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, arguments[1]);
           input.dispatchEvent(new Event('input', { bubbles: true }));
         }
         return new Promise((resolve) => setTimeout(() => resolve(document.getElementById(arguments[0]).value === arguments[1]), 50));`,
        id,
        value,
      ),
    { what: `the field ${id} set`, timeout: 5000, interval: 50 },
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

/** The status texts (/proc/<pid>/status) of this desktop's processes whose name starts with `name`. */
function desktopProcesses(desktop, name) {
  const found = [];
  for (const pid of readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
    try {
      if (!readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith(name)) continue;
      if (!readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(`DISPLAY=${desktop.display}`)) continue;
      found.push(readFileSync(`/proc/${pid}/status`, 'utf8'));
    } catch {
      // The process ended meanwhile.
    }
  }
  return found;
}

const statusMb = (status, field) => Number(new RegExp(`${field}:\\s+(\\d+) kB`).exec(status)?.[1] ?? 0) / 1024;

/** Resident memory of the desktop's web processes, in MB. */
export function webProcessMemoryMb(desktop) {
  return desktopProcesses(desktop, 'WebKitWebProces').reduce((total, status) => total + statusMb(status, 'VmRSS'), 0);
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
 * Starts measuring the page's stalls: a timer meant to run every 16 ms notes
 * how late it ran. What it measures is what a click would wait for.
 */
export async function startStallProbe(driver) {
  await driver.executeScript(`
    clearInterval(window.__stallProbe?.timer);
    const probe = { longest: 0, last: performance.now() };
    probe.timer = setInterval(() => {
      const now = performance.now();
      probe.longest = Math.max(probe.longest, now - probe.last - 16);
      probe.last = now;
    }, 16);
    window.__stallProbe = probe;`);
}

/** The longest stall since the probe started, in ms (a reload of the page starts it afresh). */
export async function longestStallMs(driver) {
  return Math.round(await driver.executeScript('return window.__stallProbe ? Math.max(0, window.__stallProbe.longest) : null'));
}

/** Peak resident memory (VmHWM) of the desktop's web processes, in MB. */
export function webProcessPeakMb(desktop) {
  return Math.round(Math.max(0, ...desktopProcesses(desktop, 'WebKitWebProces').map((status) => statusMb(status, 'VmHWM'))));
}

/**
 * Whether the program still runs on this desktop. WebKitWebDriver ends the
 * process it started when its session closes, and a program waiting for the
 * keychain outlives it, so the program itself is looked for.
 */
export function programRunning(desktop) {
  return desktopProcesses(desktop, 'crawlwatch-dash').length > 0;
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
