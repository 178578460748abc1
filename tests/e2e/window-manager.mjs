// A real window manager on the test's X server, for tests that minimise the
// window: bare Xvfb has none, and without one an iconify request is a no-op.
// twm is the smallest in Debian that honours the ICCCM iconify request that
// `xdotool windowminimize` sends (it unmaps the window and shows an icon).

import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { run, waitFor } from './harness.mjs';

// The X server's built-in "fixed" font: twm stops at start when its default fonts are not installed.
const TWM_RC = ['RandomPlacement', 'NoTitle', ...['Title', 'Icon', 'Menu', 'Resize', 'IconManager'].map((what) => `${what}Font "fixed"`)];

/** Starts twm on the desktop's display. Returns { close() }. */
export function startWindowManager(desktop) {
  const rc = path.join(desktop.dirs.root, 'twmrc');
  writeFileSync(rc, `${TWM_RC.join('\n')}\n`);
  const wm = spawn('twm', ['-f', rc], { env: desktop.env, stdio: 'ignore' });
  return {
    async close() {
      if (wm.exitCode === null && wm.signalCode === null) process.kill(wm.pid, 'SIGTERM');
    },
  };
}

const visibility = (driver) => driver.executeScript('return document.visibilityState');

/**
 * The program's toplevel window. Its client leader is never mapped, but a
 * tooltip or the popup list of a <select> is a small window of the same
 * class and title, which the window manager does not manage: the largest is
 * the main window.
 */
async function appWindow(desktop) {
  const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '^Crawlwatch Dashboard$'], { env: desktop.env });
  let largest = { id: '', area: -1 };
  for (const id of stdout.trim().split('\n')) {
    const geometry = (await run('xdotool', ['getwindowgeometry', '--shell', id], { env: desktop.env })).stdout;
    const size = (name) => Number(new RegExp(`^${name}=(\\d+)`, 'm').exec(geometry)?.[1] ?? 0);
    const area = size('WIDTH') * size('HEIGHT');
    if (area > largest.area) largest = { id, area };
  }
  return largest.id;
}

/**
 * Minimises the window through the window manager and waits until the page
 * sees itself hidden. The request is sent again until it takes, since twm
 * may still be adopting the window when the test starts.
 */
export async function minimise(desktop, driver) {
  const id = await appWindow(desktop);
  await waitFor(
    async () => {
      await run('xdotool', ['windowminimize', id], { env: desktop.env });
      return (await visibility(driver)) === 'hidden';
    },
    { what: 'the minimised window', interval: 300 },
  );
  return id;
}

/** Maps the minimised window again (twm de-iconifies it) and waits until the page is visible. */
export async function restore(desktop, driver, id) {
  await waitFor(
    async () => {
      await run('xdotool', ['windowmap', id], { env: desktop.env });
      return (await visibility(driver)) === 'visible';
    },
    { what: 'the restored window', interval: 300 },
  );
}
