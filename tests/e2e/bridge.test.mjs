// What the page sends to the shell is bounded and cleaned: an oversized
// message is refused before it is read, and the URL opener hands the desktop
// only the parsed, re-serialised address.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { startDesktop, startApp, waitFor } from './harness.mjs';

let desktop;
let received;

before(async () => {
  desktop = await startDesktop();
  // A stand-in for the browser and the mail program, registered in this desktop's folders.
  received = path.join(desktop.dirs.root, 'opened');
  const handler = path.join(desktop.dirs.root, 'fake-handler.sh');
  writeFileSync(handler, `#!/bin/sh\nprintf '%s|%s' "$#" "$1" > "${received}"\n`);
  chmodSync(handler, 0o755);
  const apps = path.join(desktop.dirs.data, 'applications');
  mkdirSync(apps, { recursive: true });
  writeFileSync(path.join(apps, 'fake-handler.desktop'),
    `[Desktop Entry]\nType=Application\nName=Fake handler\nExec=${handler} %u\nMimeType=x-scheme-handler/https;x-scheme-handler/mailto;\n`);
  writeFileSync(path.join(desktop.dirs.config, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=fake-handler.desktop\nx-scheme-handler/mailto=fake-handler.desktop\n');
});
after(async () => {
  await desktop?.close();
});

/** Sends a raw message to the shell as a page script could, and returns its reply or its refusal. */
function send(driver, message) {
  return driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    window.webkit.messageHandlers.host.postMessage(arguments[0]).then(
      (reply) => done({ reply }), (error) => done({ error: String(error && error.message || error) }));`, message);
}

test('the URL opener hands on the parsed address, never raw control characters or attachments', async () => {
  const app = await startApp(desktop);
  try {
    for (const [url, expected] of [
      ['https://example.com/a\n--new-window', '1|https://example.com/a--new-window'],
      ['mailto:a@b.example?subject=Rapport&attach=/etc/passwd', '1|mailto:a@b.example?subject=Rapport'],
    ]) {
      rmSync(received, { force: true });
      const { reply } = await send(app.driver, JSON.stringify({ command: 'opener_open_url', args: { url } }));
      assert.deepEqual(JSON.parse(reply), { ok: true, value: null });
      assert.equal(await waitFor(() => (existsSync(received) ? readFileSync(received, 'utf8') : null), { what: 'the handler' }), expected);
    }
    const { reply } = await send(app.driver, JSON.stringify({ command: 'opener_open_url', args: { url: 'file:///etc/passwd' } }));
    assert.equal(JSON.parse(reply).ok, false);
  } finally {
    await app.quit();
  }
});

test('a message over the size cap is refused unread, and the bridge keeps working', async () => {
  const app = await startApp(desktop);
  try {
    const { driver } = app;
    const refused = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const text = JSON.stringify({ command: 'record_copy_write', args: { text: 'x'.repeat(5 * 1024 * 1024) } });
      window.webkit.messageHandlers.host.postMessage(text).then(() => done('accepted'), (e) => done(String(e.message || e)));`);
    assert.equal(refused, 'message à l’hôte trop long');
    const { reply } = await send(driver, JSON.stringify({ command: 'record_copy_read' }));
    assert.equal(JSON.parse(reply).ok, true);
    const copy = path.join(desktop.dirs.data, 'io.crawlwatch.crawlwatch-dashboard', 'crawlwatch-dashboard-storage.json');
    assert.ok(!existsSync(copy) || !readFileSync(copy, 'utf8').includes('xxxx'), 'the refused text was not written');
  } finally {
    await app.quit();
  }
});
