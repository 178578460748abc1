import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { HostError } from '../bridge/host';
import { createDashboardStore } from './dashboardStore';
import { memoryKeyVault } from './keyVault';
import type { CopyAnswer, RecordCopy } from './recordCopy';
import { MAX_RECORD_LENGTH } from './recordStorage';
import type { Site } from './site';

const STORAGE_KEY = 'crawlwatch-dashboard-storage';

function storedSite(n: number) {
  return { id: `id-${n}`, name: `Site ${n}`, url: `https://site${n}.fr`, type: 'crawlwatch-monitor', enabled: true };
}
function site(n: number): Site {
  return { ...storedSite(n), apiKey: `cle-${n}` };
}
function record(ns: number[], active: number | null = ns[0] ?? null): string {
  return JSON.stringify({ state: { sites: ns.map(storedSite), activeSiteId: active === null ? null : `id-${active}` }, version: 0 });
}
const storedText = () => localStorage.getItem(STORAGE_KEY);
// The messages keep French typography (no-break spaces); the cases read them plain.
const plain = (texts: string[]) => texts.map((t) => t.replace(/\u00a0/g, ' '));

/** The shell's copy in memory; records what it was asked, and what local storage held at each ask. */
function fakeCopy(initial: Partial<CopyAnswer> = {}) {
  const answer: CopyAnswer = { text: null, folderProblem: null, readProblem: null, setAside: [], ...initial };
  const calls: Array<{ op: string; text?: string; storageThen: string | null }> = [];
  const copy: RecordCopy = {
    async read() {
      calls.push({ op: 'read', storageThen: storedText() });
      return { ...answer };
    },
    async write(text) {
      calls.push({ op: 'write', text, storageThen: storedText() });
      answer.text = text;
    },
    async keepDamaged(text) {
      calls.push({ op: 'keep', text, storageThen: storedText() });
      return 'crawlwatch-dashboard-storage-damaged-2026-12-16T02-03-04Z.json';
    },
  };
  return { copy, calls, answer };
}

beforeEach(() => localStorage.clear());
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('our copy of the record', () => {
  test('follows every save that changed the text, one write at a time, never before the start check', async () => {
    localStorage.setItem(STORAGE_KEY, record([1]));
    const { copy, calls } = fakeCopy({ text: record([1]) });
    const store = createDashboardStore({ vault: memoryKeyVault({ 'id-1': 'cle-1' }), recordCopy: copy });
    store.getState().addSite(site(2));
    expect(calls).toEqual([]);
    await store.start();
    await store.whenCopied();
    store.getState().setLoading(true);
    store.getState().addSite(site(3));
    store.getState().addSite(site(4));
    await store.whenCopied();
    expect(calls.map((c) => c.op)).toEqual(['read', 'write', 'write', 'write']);
    expect(calls[1].text).toBe(record([1, 2]));
    expect(calls.at(-1)?.text).toBe(record([1, 2, 3, 4], 1));
    expect(store.getState().storageNotices).toEqual([]);
  });

  test.each([
    ['missing', null, 'absente'],
    ['4 KB of garbage', 'Z'.repeat(4096), 'illisible'],
    ['truncated', record([1, 2]).slice(0, 40), 'illisible'],
    ['of another version', JSON.stringify({ state: { sites: [storedSite(9)], activeSiteId: null }, version: 3 }), 'illisible'],
    ['sites that are not a list', JSON.stringify({ state: { sites: 'x' }, version: 0 }), 'illisible'],
  ])('a record %s at start is restored from the copy, and the user is told', async (_case, damaged, how) => {
    if (damaged !== null) localStorage.setItem(STORAGE_KEY, damaged);
    const { copy, calls } = fakeCopy({ text: record([1, 2], 2) });
    const store = createDashboardStore({ vault: memoryKeyVault({ 'id-2': 'cle-2' }), recordCopy: copy });
    // A change before the check ends must not replace the damaged record.
    store.getState().setLoading(true);
    if (damaged !== null) expect(storedText()).toBe(damaged);
    await store.start();
    await store.whenCopied();

    expect(store.getState().sites.map((s) => s.id)).toEqual(['id-1', 'id-2']);
    expect(store.getState().activeSiteId).toBe('id-2');
    expect(store.getState().sites[1].apiKey).toBe('cle-2');
    expect(storedText()).toBe(record([1, 2], 2));
    const [notice] = plain(store.getState().storageNotices);
    expect(notice).toContain(`La liste des sites enregistrée était ${how}\u202F: elle a été rétablie depuis la copie de sauvegarde (2 sites).`);
    if (damaged !== null) {
      // Kept aside first, while local storage still held it.
      const keep = calls.find((c) => c.op === 'keep');
      expect(keep).toEqual({ op: 'keep', text: damaged, storageThen: damaged });
      expect(notice).toContain('gardé sous « crawlwatch-dashboard-storage-damaged-2026-12-16T02-03-04Z.json »');
    } else {
      expect(calls.some((c) => c.op === 'keep')).toBe(false);
    }
  });

  test('sites added before the copy arrived are kept after the restored ones', async () => {
    const { copy } = fakeCopy({ text: record([1]) });
    const store = createDashboardStore({ vault: memoryKeyVault(), recordCopy: copy });
    store.getState().addSite(site(5));
    await store.start();
    expect(store.getState().sites.map((s) => s.id)).toEqual(['id-1', 'id-5']);
    expect(store.getState().activeSiteId).toBe('id-5');
  });

  test.each<[string, Partial<CopyAnswer>, string | null, string[]]>([
    ['a first launch says nothing', {}, null, []],
    ['an empty copy says nothing', { text: record([]) }, null, []],
    [
      'unreadable with no copy: kept aside, and the user is told it could not be restored',
      {},
      '{"state":',
      ['La liste des sites enregistrée était illisible et aucune copie de sauvegarde utilisable n’a été trouvée\u202F: elle n’a pas pu être rétablie. L’enregistrement illisible a été gardé sous « crawlwatch-dashboard-storage-damaged-2026-12-16T02-03-04Z.json ».'],
    ],
    [
      'a storage file the shell set aside, with a copy',
      { text: record([1]), setAside: ['crawlwatch_localhost_0.localstorage-damaged-2026-12-16T02-03-04Z'] },
      null,
      ['La liste des sites enregistrée était absente\u202F: elle a été rétablie depuis la copie de sauvegarde (1 site). Le fichier de stockage endommagé a été mis de côté (« crawlwatch_localhost_0.localstorage-damaged-2026-12-16T02-03-04Z »).'],
    ],
    [
      'a data folder that cannot be written',
      { folderProblem: 'Le dossier de données « /d » : un fichier occupe la place d’un dossier' },
      null,
      ['Les changements ne peuvent pas être enregistrés\u202F: Le dossier de données « /d » : un fichier occupe la place d’un dossier. Ils seront perdus à la fermeture de l’application.'],
    ],
  ])('%s', async (_case, answer, stored, notices) => {
    if (stored !== null) localStorage.setItem(STORAGE_KEY, stored);
    const { copy } = fakeCopy(answer);
    const store = createDashboardStore({ vault: memoryKeyVault(), recordCopy: copy });
    await store.start();
    expect(plain(store.getState().storageNotices)).toEqual(notices);
  });

  test('a copy longer than any record brings nothing back', async () => {
    const { copy } = fakeCopy({ text: record([1]) + ' '.repeat(MAX_RECORD_LENGTH) });
    const store = createDashboardStore({ vault: memoryKeyVault(), recordCopy: copy });
    await store.start();
    expect(store.getState().sites).toEqual([]);
  });

  test('an unreadable record that cannot be kept aside is never replaced', async () => {
    localStorage.setItem(STORAGE_KEY, 'garbage');
    const { copy } = fakeCopy({ text: record([1]) });
    copy.keepDamaged = async () => {
      throw new HostError('le disque est plein');
    };
    const store = createDashboardStore({ vault: memoryKeyVault(), recordCopy: copy });
    await store.start();
    store.getState().addSite(site(2));
    expect(storedText()).toBe('garbage');
    expect(store.getState().storageNotices[0]).toContain('n’a pas pu être mise de côté (le disque est plein)');
  });
});

describe('saving', () => {
  test('a record over the size limit is refused with a message, and what was saved stays whole', async () => {
    localStorage.setItem(STORAGE_KEY, record([1]));
    const { copy, answer } = fakeCopy({ text: record([1]) });
    const store = createDashboardStore({ vault: memoryKeyVault(), recordCopy: copy });
    await store.start();
    store.getState().addSite({ ...site(2), name: 'N'.repeat(MAX_RECORD_LENGTH) });
    await store.whenCopied();
    expect(storedText()).toBe(record([1]));
    expect(answer.text).toBe(record([1]));
    expect(store.getState().saveError).toMatch(/^La modification n’est pas enregistrée\u202F: la liste des sites occuperait 2[\s\u202f]000[\s\u202f]\d{3} caractères, au-delà de la limite de 2[\s\u202f]000[\s\u202f]000\./);
    // Once the list is small enough again, saving works and the message goes.
    store.getState().removeSite('id-2');
    expect(store.getState().saveError).toBeNull();
    expect(storedText()).toBe(record([1]));
  });

  test('a copy that cannot be written is reported, and the next good write clears it', async () => {
    const { copy } = fakeCopy();
    const write = vi.spyOn(copy, 'write').mockRejectedValueOnce(new HostError('le disque est plein'));
    const store = createDashboardStore({ vault: memoryKeyVault(), recordCopy: copy });
    await store.start();
    store.getState().addSite(site(1));
    await store.whenCopied();
    expect(store.getState().saveError).toBe('La copie de sauvegarde de la liste des sites n’a pas pu être écrite (le disque est plein).');
    store.getState().addSite(site(2));
    await store.whenCopied();
    expect(write).toHaveBeenCalledTimes(2);
    expect(store.getState().saveError).toBeNull();
  });
});

test('a change of the record made elsewhere is taken up, not overwritten, and known keys stay', async () => {
  localStorage.setItem(STORAGE_KEY, record([1]));
  const store = createDashboardStore({ vault: memoryKeyVault({ 'id-1': 'cle-1', 'id-2': 'cle-2' }), recordCopy: null });
  await store.start();
  const elsewhere = record([1, 2], 1);
  localStorage.setItem(STORAGE_KEY, elsewhere);
  window.dispatchEvent(new StorageEvent('storage', { key: STORAGE_KEY, newValue: elsewhere }));
  await vi.waitFor(() => expect(store.getState().sites.map((s) => s.id)).toEqual(['id-1', 'id-2']));
  expect(store.getState().sites[0].apiKey).toBe('cle-1');
  expect(store.getState().keyStates).toEqual({ 'id-2': 'waiting' });
  store.getState().addSite(site(3));
  expect(JSON.parse(storedText()!).state.sites.map((s: Site) => s.id)).toEqual(['id-1', 'id-2', 'id-3']);
});
