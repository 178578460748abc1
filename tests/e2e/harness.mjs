// Everything an end-to-end test needs, started and stopped by process id: a
// private X server, a private D-Bus session with an unlocked keyring, fresh
// data folders, and WebKitWebDriver driving the real executable.

import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, rmSync, chmodSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import webdriver from 'selenium-webdriver';
import http from 'selenium-webdriver/http/index.js';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '../..');
export const binary = process.env.CRAWLWATCH_BINARY ?? path.join(repoRoot, 'build', 'crawlwatch-dashboard');
export const appId = 'io.crawlwatch.crawlwatch-dashboard';
export const run = promisify(execFile);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function waitFor(check, { timeout = 10000, interval = 100, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(interval);
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

function readLine(stream) {
  return new Promise((resolve, reject) => {
    let text = '';
    const onData = (chunk) => {
      text += chunk;
      const nl = text.indexOf('\n');
      if (nl >= 0) {
        stream.off('data', onData);
        resolve(text.slice(0, nl).trim());
      }
    };
    stream.on('data', onData);
    stream.on('error', reject);
    setTimeout(() => reject(new Error('no line from child process')), 10000);
  });
}

function stop(child) {
  if (child && child.exitCode === null && child.signalCode === null) {
    try {
      process.kill(child.pid, 'SIGTERM');
    } catch {}
  }
}

// A session bus that starts no service on demand: with it and no keyring
// running, the desktop has no Secret Service at all.
const busWithoutActivation = `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
`;

/**
 * Starts Xvfb (1920×1080), a private session bus and (unless `keyring` is
 * false) an unlocked keyring, with data, cache and config folders of its own.
 * Call close() when done.
 */
export async function startDesktop({ keyring: withKeyring = true } = {}) {
  const root = mkdtempSync(path.join(tmpdir(), 'crawlwatch-e2e-'));
  const dirs = {
    root,
    home: path.join(root, 'home'),
    data: path.join(root, 'data'),
    cache: path.join(root, 'cache'),
    config: path.join(root, 'config'),
    runtime: path.join(root, 'runtime'),
  };
  for (const d of Object.values(dirs)) mkdirSync(d, { recursive: true, mode: 0o700 });
  const children = [];

  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  children.push(xvfb);
  const display = `:${await readLine(xvfb.stdio[3])}`;

  const busConfig = path.join(root, 'bus.conf');
  writeFileSync(busConfig, busWithoutActivation);
  const busArgs = withKeyring ? ['--session'] : [`--config-file=${busConfig}`];
  const dbus = spawn('dbus-daemon', [...busArgs, '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
    env: { ...process.env, HOME: dirs.home, XDG_RUNTIME_DIR: dirs.runtime },
  });
  children.push(dbus);
  const busAddress = await readLine(dbus.stdout);

  const env = {
    ...process.env,
    DISPLAY: display,
    HOME: dirs.home,
    XDG_DATA_HOME: dirs.data,
    XDG_CACHE_HOME: dirs.cache,
    XDG_CONFIG_HOME: dirs.config,
    XDG_RUNTIME_DIR: dirs.runtime,
    DBUS_SESSION_BUS_ADDRESS: busAddress,
    NO_AT_BRIDGE: '1',
    LANG: 'C.UTF-8',
  };

  if (withKeyring) await startKeyring(env, children);

  return {
    env,
    dirs,
    display,
    async close() {
      for (const c of children.reverse()) stop(c);
      await sleep(100);
      rmSync(root, { recursive: true, force: true });
    },
  };
}

async function startKeyring(env, children) {
  // A non-empty password unlocks the login keyring without any prompt.
  const keyring = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], {
    stdio: ['pipe', 'ignore', 'ignore'],
    env,
  });
  children.push(keyring);
  keyring.stdin.end('e2e-password\n');
  await waitFor(
    async () => {
      try {
        const { stdout } = await run('dbus-send', ['--session', '--print-reply', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus.NameHasOwner', 'string:org.freedesktop.secrets'], { env });
        return stdout.includes('true');
      } catch {
        return false;
      }
    },
    { what: 'the keyring on the session bus' },
  );
}

/**
 * Starts WebKitWebDriver in the desktop's environment and opens a session on
 * the real executable. The app's exit status is written to desktop.dirs.root/exit-status.
 */
export async function startApp(desktop, { extraEnv = {}, binary: program = binary } = {}) {
  const port = await freePort();
  const statusFile = path.join(desktop.dirs.root, 'exit-status');
  rmSync(statusFile, { force: true });
  // WebKitWebDriver starts the binary itself; a wrapper records how it ended.
  const wrapper = path.join(desktop.dirs.root, 'app-wrapper.sh');
  writeFileSync(wrapper, `#!/bin/sh\n"${program}" "$@"\necho $? > "${statusFile}"\n`);
  chmodSync(wrapper, 0o755);

  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    stdio: ['ignore', 'ignore', 'ignore'],
    env: { ...desktop.env, ...extraEnv },
  });
  const url = `http://127.0.0.1:${port}`;
  await waitFor(
    () =>
      new Promise((resolve) => {
        const socket = net.connect(port, '127.0.0.1', () => {
          socket.end();
          resolve(true);
        });
        socket.on('error', () => resolve(false));
      }),
    { what: 'WebKitWebDriver' },
  );
  const capabilities = new webdriver.Capabilities({
    'webkitgtk:browserOptions': { binary: wrapper, args: ['--automation'] },
  });
  const driver = await webdriver.WebDriver.createSession(new http.Executor(new http.HttpClient(url)), capabilities);
  // The page's renderer commits after the document has loaded: wait for the
  // frame itself, or a test's first look may find nothing yet.
  await waitFor(
    async () => driver.executeScript("return document.readyState === 'complete' && document.querySelector('.app') !== null"),
    { timeout: 20000, what: 'the page' },
  );

  return {
    driver,
    statusFile,
    exitStatus() {
      try {
        const text = readFileSync(statusFile, 'utf8').trim();
        return text === '' ? null : Number(text);
      } catch {
        return null;
      }
    },
    async quit() {
      try {
        await driver.quit();
      } catch {}
      stop(driverProcess);
      await sleep(100);
    },
  };
}

export { webdriver };

/**
 * Puts a Secret Service on the desktop's bus that never answers (start the
 * desktop with `keyring: false`). Returns { close() }.
 */
export async function startSilentKeychain(desktop) {
  const program = path.join(path.dirname(binary), 'tests', 'fake-secret-service');
  const child = spawn(program, [], { stdio: ['ignore', 'pipe', 'inherit'], env: desktop.env });
  const line = await readLine(child.stdout);
  if (line !== 'ready') throw new Error(`the silent keychain did not start: ${line}`);
  return {
    async close() {
      stop(child);
      await sleep(50);
    },
  };
}

/**
 * Puts a desktop notification server on the desktop's bus (see
 * fake_notification_server.cpp). `shown` fills with each notification it is
 * given; `click(id)` makes it say that the notification was clicked.
 */
export async function startNotificationServer(desktop) {
  const program = path.join(path.dirname(binary), 'tests', 'fake-notification-server');
  const child = spawn(program, [], { stdio: ['pipe', 'pipe', 'inherit'], env: desktop.env });
  const line = await readLine(child.stdout);
  if (line !== 'ready') throw new Error(`the notification server did not start: ${line}`);
  const shown = [];
  let rest = '';
  child.stdout.on('data', (chunk) => {
    rest += chunk;
    let nl;
    while ((nl = rest.indexOf('\n')) >= 0) {
      shown.push(JSON.parse(rest.slice(0, nl)));
      rest = rest.slice(nl + 1);
    }
  });
  return {
    shown,
    click(id, action = 'default') {
      child.stdin.write(`invoke ${id} ${action}\n`);
    },
    async close() {
      stop(child);
      await sleep(50);
    },
  };
}

/** The persisted record as the page holds it in local storage. */
export async function storedRecord(driver) {
  return JSON.parse(await driver.executeScript("return localStorage.getItem('crawlwatch-dashboard-storage')"));
}

/**
 * When the page first painted, in milliseconds from the start of its
 * navigation, or, in an engine without paint timing, when `selector` was
 * first seen by polling.
 */
export async function firstPaint(driver, selector = '.app') {
  const seen = await waitFor(
    () => driver.executeScript('return document.querySelector(arguments[0]) ? performance.now() : null', selector),
    { what: `${selector} drawn`, interval: 20 },
  );
  // The paint entry is delivered a little after the paint itself.
  const paint = await waitFor(
    () => driver.executeScript("return performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint')?.startTime ?? null"),
    { what: 'the paint entry', interval: 20, timeout: 1000 },
  ).catch(() => null);
  return paint ?? seen;
}
