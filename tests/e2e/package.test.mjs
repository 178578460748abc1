// The Debian package built by CPack: its metadata validates, it holds what a
// desktop needs, it depends on the libraries it links, and the executable
// unpacked from it starts and shows its page.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { run, repoRoot, startDesktop, startApp, appId } from './harness.mjs';

const deb = process.env.CRAWLWATCH_DEB ?? path.join(repoRoot, 'build', 'crawlwatch-dashboard_1.0.0_amd64.deb');
let root;

before(async () => {
  assert.ok(existsSync(deb), `no package at ${deb}: run cpack in the build folder first`);
  root = mkdtempSync(path.join(tmpdir(), 'crawlwatch-deb-'));
  await run('dpkg-deb', ['-x', deb, root]);
});
after(() => root && rmSync(root, { recursive: true, force: true }));

test('the package holds the program, its desktop entry, metainfo and icons', async () => {
  const { stdout } = await run('dpkg-deb', ['-c', deb]);
  for (const file of [
    './usr/bin/crawlwatch-dashboard',
    `./usr/share/applications/${appId}.desktop`,
    `./usr/share/metainfo/${appId}.metainfo.xml`,
    `./usr/share/icons/hicolor/32x32/apps/${appId}.png`,
    `./usr/share/icons/hicolor/128x128/apps/${appId}.png`,
    `./usr/share/icons/hicolor/256x256/apps/${appId}.png`,
  ]) {
    assert.ok(stdout.includes(file), `missing ${file}`);
  }
});

test('its control data names the linked libraries and the keyring', async () => {
  const field = async (name) => (await run('dpkg-deb', ['-f', deb, name])).stdout.trim();
  assert.equal(await field('Package'), 'crawlwatch-dashboard');
  assert.equal(await field('Version'), '1.0.0');
  const depends = await field('Depends');
  assert.match(depends, /libwebkit2gtk-4\.1-0/);
  assert.match(depends, /libsecret-1-0/);
  assert.match(depends, /libbrotli1/);
  assert.match(await field('Recommends'), /gnome-keyring/);
  assert.match(await field('Description'), /surveillance des robots SEO\/GEO/);
});

test('the desktop entry and the metainfo validate', async () => {
  await run('desktop-file-validate', [path.join(root, `usr/share/applications/${appId}.desktop`)]);
  await run('appstreamcli', ['validate', '--no-net', path.join(root, `usr/share/metainfo/${appId}.metainfo.xml`)]);
});

test('the unpacked executable starts, shows its page and closes', async () => {
  const desktop = await startDesktop();
  const app = await startApp(desktop, { binary: path.join(root, 'usr/bin/crawlwatch-dashboard') });
  try {
    assert.equal(await app.driver.getTitle(), 'Crawlwatch Dashboard');
    assert.ok((await app.driver.executeScript("return document.querySelector('#root').childElementCount")) > 0);
  } finally {
    await app.quit();
    await desktop.close();
  }
});
