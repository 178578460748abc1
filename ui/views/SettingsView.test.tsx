// The connection test talks to the real demo companion server on 127.0.0.1.
import { afterAll, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { monitorClient } from '../api/monitorClient';
import { dashboardStore } from '../state/store';
import type { Site } from '../state/site';
import type { DashboardState } from '../state/dashboardStore';
import { startDemoSite, type DemoSite } from './testing/demoSite';
import { SettingsView } from './SettingsView';
import { ConfirmHost } from './dialog/ConfirmHost';

// The name the demo server gives itself in its ping answer.
const SITE_NAME = 'Blog de démonstration';
const PING = '/wp-json/crawlwatch-monitor/v1/ping';
const AUTH = '/wp-json/crawlwatch-monitor/v1/auth';
// Long enough for the test to be seen running; each request of a slow test waits this long.
const SLOW_MS = 250;

let demo: DemoSite;
/** An address of the demo server whose every answer comes after SLOW_MS. */
let slowUrl: string;

beforeAll(async () => {
  // Confirmations are the page's own dialog: the engine's is never asked.
  window.confirm = () => {
    throw new Error('unexpected confirmation question');
  };
  demo = await startDemoSite({ delayMs: SLOW_MS });
  slowUrl = `${demo.url}/_fail/slow`;
});
afterAll(() => demo.close());

beforeEach(() => {
  demo.clearRequests();
  dashboardStore.setState({ sites: [], activeSiteId: null, credentialError: null });
});

function site(id: string, name: string): Site {
  return { id, name, url: `https://${id}.example.com`, apiKey: `cle-${id}`, type: 'crawlwatch-monitor', enabled: true };
}

function renderSettings() {
  const user = userEvent.setup();
  const view = render(
    <>
      <SettingsView />
      <ConfirmHost />
    </>,
  );
  return { user, ...view };
}

const field = (label: string) => screen.getByLabelText<HTMLInputElement>(label);
const testButton = () => document.querySelector<HTMLButtonElement>('.form-actions .btn-secondary')!;
const addButton = () => screen.getByRole<HTMLButtonElement>('button', { name: 'Ajouter le site' });
const resultBox = () => document.querySelector('.test-result');
/** Plain paths of the requests the demo server received, pre-flights left out. */
const paths = () => demo.requests.filter((r) => r.method !== 'OPTIONS').map((r) => `${r.method} ${r.path}`);

async function fill(user: ReturnType<typeof userEvent.setup>, values: { name?: string; url?: string; key?: string }) {
  if (values.name) await user.type(field('Nom du site'), values.name);
  if (values.url) await user.type(field('URL du site'), values.url);
  if (values.key) await user.type(field('Clé API'), values.key);
}

async function expectResult(status: 'success' | 'error', message: string) {
  const box = await screen.findByText(message, { selector: '.test-result' }, { timeout: 3000 });
  expect(box.className).toBe(`test-result ${status}`);
  expect(testButton().disabled).toBe(false);
}

describe('form', () => {
  test('fields, labels and the empty registry', () => {
    renderSettings();
    expect([field('Nom du site'), field('URL du site'), field('Clé API')].map((i) => [i.id, i.type, i.placeholder])).toEqual([
      ['site-name', 'text', 'Mon site WordPress'],
      ['site-url', 'url', 'https://www.example.com'],
      ['api-key', 'password', 'cwm_xxxxxxxx...'],
    ]);
    expect(resultBox()).toBeNull();
    expect(screen.getByText('Aucun site configuré').className).toBe('no-sites');
    // The logos are drawn by the page: nothing is loaded from elsewhere to show them.
    expect(screen.getAllByRole('img').map((img) => img.getAttribute('aria-label'))).toEqual(['Matomo', 'Google Analytics']);
    expect(document.querySelectorAll('img, image, [src], [href]')).toHaveLength(0);
    expect(document.querySelectorAll('.integration-card.disabled')).toHaveLength(2);
  });

  test.each([
    { filled: 'nothing', values: {}, addEnabled: false },
    { filled: 'URL and key only', values: { url: 'https://a.example.com', key: 'k' }, addEnabled: false },
    { filled: 'name and URL only', values: { name: 'A', url: 'https://a.example.com' }, addEnabled: false },
    { filled: 'name and key only', values: { name: 'A', key: 'k' }, addEnabled: false },
    { filled: 'all three', values: { name: 'A', url: 'https://a.example.com', key: 'k' }, addEnabled: true },
  ])('with $filled, adding enabled: $addEnabled; testing is always offered', async ({ values, addEnabled }) => {
    const { user } = renderSettings();
    await fill(user, values);
    expect(addButton().disabled).toBe(!addEnabled);
    expect(testButton().disabled).toBe(false);
    expect(testButton().textContent).toBe('Tester la connexion');
  });

  test.each([
    ['no URL', { name: 'A', key: 'k' }],
    ['no key', { name: 'A', url: 'https://a.example.com' }],
  ])('testing with %s asks for both and sends nothing', async (_case, values) => {
    const { user } = renderSettings();
    await fill(user, values);
    await user.click(testButton());
    await expectResult('error', "Veuillez remplir l'URL et la clé API");
    expect(demo.requests).toEqual([]);
  });

  test('the keychain notice stands just above the buttons', () => {
    const notice = 'Le trousseau du système est indisponible : la clé API du site « A » est gardée en mémoire pour cette session seulement.';
    dashboardStore.setState({ credentialError: notice });
    renderSettings();
    const alert = screen.getByText(notice);
    expect(alert.className).toBe('alert alert-error');
    expect(alert.getAttribute('role')).toBe('status');
    expect(alert.nextElementSibling?.className).toBe('form-actions');
    expect(alert.parentElement?.className).toBe('add-site-form');
  });
});

describe('connection test against the demo server', () => {
  test('success with an empty name fills it from the site and enables adding', async () => {
    const { user } = renderSettings();
    await fill(user, { url: demo.url, key: demo.apiKey });
    expect(addButton().disabled).toBe(true);
    await user.click(testButton());
    await expectResult('success', `Connexion réussie à ${SITE_NAME}`);
    expect(resultBox()!.querySelector('svg')).not.toBeNull();
    expect(field('Nom du site').value).toBe(SITE_NAME);
    expect(addButton().disabled).toBe(false);
    expect(paths()).toEqual([`GET ${PING}`, `POST ${AUTH}`]);
  });

  test('success keeps a name typed before the test', async () => {
    const { user } = renderSettings();
    await fill(user, { name: 'Mon blog', url: demo.url, key: demo.apiKey });
    await user.click(testButton());
    await expectResult('success', `Connexion réussie à ${SITE_NAME}`);
    expect(field('Nom du site').value).toBe('Mon blog');
  });

  test('a wrong key is refused, and adding stays possible', async () => {
    const { user } = renderSettings();
    await fill(user, { name: 'Mon blog', url: demo.url, key: 'cwm_pas_la_bonne' });
    await user.click(testButton());
    await expectResult('error', 'Clé API invalide');
    expect(addButton().disabled).toBe(false);
  });

  test('an address without the plugin is "Site non accessible" and the key is never sent', async () => {
    const { user } = renderSettings();
    await fill(user, { url: `${demo.url}/pas-de-wordpress`, key: demo.apiKey });
    await user.click(testButton());
    await expectResult('error', 'Site non accessible');
    expect(paths()).toEqual([`GET /pas-de-wordpress${PING}`]);
    expect(field('Nom du site').value).toBe('');
  });

  test('the test runs on the values of the moment it was pressed', async () => {
    const { user } = renderSettings();
    await fill(user, { url: slowUrl, key: demo.apiKey });
    await user.click(testButton());
    expect(testButton().textContent).toBe('Test...');
    expect(testButton().disabled).toBe(true);
    // Typed during the test: the key used stays the first one, and the empty name still gets filled.
    await user.type(field('Clé API'), 'xyz');
    await user.type(field('Nom du site'), 'Tapé pendant le test');
    await expectResult('success', `Connexion réussie à ${SITE_NAME}`);
    expect(field('Nom du site').value).toBe(SITE_NAME);
    expect(testButton().textContent).toBe('Tester la connexion');
  });
});

describe('the address', () => {
  test('is tested and stored in the one normalised form, without its trailing slash', async () => {
    const { user } = renderSettings();
    await fill(user, { name: 'Démo', url: `${demo.url}/`, key: demo.apiKey });
    await user.click(testButton());
    await expectResult('success', `Connexion réussie à ${SITE_NAME}`);
    // The address contacted is the one that will be stored and shown.
    expect(paths()).toEqual([`GET ${PING}`, `POST ${AUTH}`]);

    await user.click(addButton());
    const [added] = dashboardStore.getState().sites;
    expect(added).toMatchObject({ name: 'Démo', url: demo.url, apiKey: demo.apiKey, type: 'crawlwatch-monitor', enabled: true });
    expect(added.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    // The first site added becomes the active one.
    expect(dashboardStore.getState().activeSiteId).toBe(added.id);
    expect(document.querySelector('.sites-list .site-url')?.textContent).toBe(demo.url);
    expect(document.querySelector('.site-type')?.className).toBe('site-type crawlwatch-monitor');

    // The form is emptied and the result box is gone; adding sent nothing.
    expect([field('Nom du site').value, field('URL du site').value, field('Clé API').value]).toEqual(['', '', '']);
    expect(resultBox()).toBeNull();
    expect(paths()).toHaveLength(2);
  });

  test('an address typed with a look-alike host is stored as the host it reaches', async () => {
    const { user } = renderSettings();
    const port = new URL(demo.url).port;
    await fill(user, { name: 'Démo', url: `HTTP://0x7f000001:${port}/`, key: demo.apiKey });
    await user.click(testButton());
    await expectResult('success', `Connexion réussie à ${SITE_NAME}`);
    await user.click(addButton());
    expect(dashboardStore.getState().sites[0].url).toBe(`http://127.0.0.1:${port}`);
  });

  test.each([
    ['a data address', 'data:application/json,{"site":"DATA-SITE","authenticated":true}#', 'Seules les adresses http:// et https:// sont acceptées.'],
    ['a password', 'http://user:secretpw@127.0.0.1/', "L'adresse ne doit contenir ni nom d'utilisateur ni mot de passe."],
    ['no scheme', 'blog.example', 'Adresse invalide : saisissez une adresse complète, par exemple https://www.example.com.'],
  ])('with %s is refused in place by the test and by adding, before any request', async (_case, address, message) => {
    const { user } = renderSettings();
    await fill(user, { name: 'Démo', key: demo.apiKey });
    // Typed through the value setter: user-event reads braces as key names.
    act(() => {
      const input = field('URL du site');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, address);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await user.click(testButton());
    await expectResult('error', message);
    await user.click(addButton());
    await expectResult('error', message);
    expect(dashboardStore.getState().sites).toEqual([]);
    expect(paths()).toEqual([]);
  });

  test('a name over 200 characters is refused with its reason', async () => {
    const { user } = renderSettings();
    act(() => {
      const input = field('Nom du site');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, 'n'.repeat(201));
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await fill(user, { url: demo.url, key: demo.apiKey });
    await user.click(addButton());
    await expectResult('error', 'Le nom dépasse 200 caractères.');
    expect(dashboardStore.getState().sites).toEqual([]);
  });
});

describe('a test still running', () => {
  test('when the view is left, its outcome appears nowhere', async () => {
    const authenticate = vi.spyOn(monitorClient, 'authenticate');
    const { user, rerender } = renderSettings();
    await fill(user, { url: slowUrl, key: demo.apiKey });
    await user.click(testButton());

    rerender(<div />);
    rerender(<SettingsView />);
    await vi.waitFor(() => expect(authenticate).toHaveBeenCalled(), { timeout: 3000 });
    await act(() => authenticate.mock.results[0].value);

    expect(resultBox()).toBeNull();
    expect(field('Nom du site').value).toBe('');
    expect(testButton().textContent).toBe('Tester la connexion');
    authenticate.mockRestore();
  });

  test('when the site is added meanwhile, it ends under the emptied form', async () => {
    const { user } = renderSettings();
    await fill(user, { url: slowUrl, key: demo.apiKey });
    await user.click(testButton());
    await user.type(field('Nom du site'), 'Ajouté pendant le test');
    await user.click(addButton());
    expect(dashboardStore.getState().sites.map((s) => s.name)).toEqual(['Ajouté pendant le test']);

    // The name was empty when the test started, so the site's own name fills the emptied field.
    await expectResult('success', `Connexion réussie à ${SITE_NAME}`);
    expect(field('Nom du site').value).toBe(SITE_NAME);
    expect(field('URL du site').value).toBe('');
  });
});

describe('removing a site', () => {
  test.each([
    { name: 'confirmed, the active site', remove: 'Blog A', answer: 'Supprimer', left: ['b'], active: null },
    { name: 'confirmed, another site', remove: 'Blog B', answer: 'Supprimer', left: ['a'], active: 'a' },
    { name: 'cancelled', remove: 'Blog A', answer: 'Annuler', left: ['a', 'b'], active: 'a' },
    { name: 'cancelled with Escape', remove: 'Blog B', answer: '{Escape}', left: ['a', 'b'], active: 'a' },
  ])('$name', async ({ remove, answer, left, active }) => {
    dashboardStore.setState({ sites: [site('a', 'Blog A'), site('b', 'Blog B')], activeSiteId: 'a' });
    const { user } = renderSettings();

    const trash = screen.getByRole('button', { name: `Supprimer ${remove}` });
    await user.click(trash);
    const dialog = screen.getByRole('dialog', { name: `Supprimer «\u202F${remove}\u202F»\u202F?` });
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    // The harmless answer has the focus, and Tab keeps it within the dialog.
    expect(document.activeElement?.textContent).toBe('Annuler');
    await user.tab();
    expect(document.activeElement?.textContent).toBe('Supprimer');
    await user.tab();
    expect(document.activeElement?.textContent).toBe('Annuler');
    expect(dashboardStore.getState().sites).toHaveLength(2);

    if (answer.startsWith('{')) await user.keyboard(answer);
    else await user.click(within(dialog).getByRole('button', { name: answer }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(dashboardStore.getState().sites.map((s) => s.id)).toEqual(left);
    expect(dashboardStore.getState().activeSiteId).toBe(active);
    expect([...document.querySelectorAll('.site-item .site-name')].map((n) => n.textContent)).toEqual(
      left.map((id) => `Blog ${id.toUpperCase()}`),
    );
    // Cancelled, the focus is back on the button that asked.
    if (left.length === 2) expect(document.activeElement).toBe(trash);
  });
});

describe('editing a site', () => {
  const STATS = { total_visits: 3, by_day: [], by_category: [], by_bot: [], top_urls: [] };
  /** A site registered at the demo server, whose figures were loaded. */
  function registered(extra: Partial<DashboardState> = {}) {
    const demoSite: Site = { ...site('a', 'Blog A'), url: demo.url, apiKey: demo.apiKey };
    dashboardStore.setState({
      sites: [demoSite, site('b', 'Blog B')],
      activeSiteId: 'a',
      keyStates: {},
      stats: STATS,
      figuresSiteId: 'a',
      ...extra,
    });
    return demoSite;
  }
  const form = () => screen.getByRole('form', { name: 'Modifier Blog A' });
  const inForm = (label: string) => within(form()).getByLabelText<HTMLInputElement>(label);
  const formButton = (name: string) => within(form()).getByRole<HTMLButtonElement>('button', { name });
  async function openEdit(user: ReturnType<typeof userEvent.setup>) {
    await user.click(screen.getByRole('button', { name: 'Modifier Blog A' }));
  }

  test('an address another site already has is refused, when adding as when editing; the active site is marked', async () => {
    registered();
    const { user } = renderSettings();
    expect([...document.querySelectorAll('.site-item')].map((row) => row.querySelector('.site-active')?.textContent ?? null)).toEqual([
      'Site actif',
      null,
    ]);
    await user.type(field('Nom du site'), 'Encore A');
    await user.type(field('URL du site'), `${demo.url.toUpperCase().replace('HTTP://', 'http://')}/`);
    await user.type(field('Clé API'), 'cle');
    await user.click(addButton());
    await expectResult('error', 'Ce site est déjà configuré (Blog A)');
    expect(dashboardStore.getState().sites).toHaveLength(2);

    await user.click(screen.getByRole('button', { name: 'Modifier Blog B' }));
    const editB = screen.getByRole('form', { name: 'Modifier Blog B' });
    const url = within(editB).getByLabelText<HTMLInputElement>('URL du site');
    await user.clear(url);
    await user.type(url, demo.url);
    await user.click(within(editB).getByRole('button', { name: 'Enregistrer' }));
    expect(within(editB).getByRole('status').textContent).toBe('Ce site est déjà configuré (Blog A)');
    expect(dashboardStore.getState().sites[1].url).toBe('https://b.example.com');
    expect(paths()).toEqual([]);
  });

  test('opens in its row with the name and address filled, the key never shown; Annuler changes nothing', async () => {
    const before = registered();
    const { user } = renderSettings();
    await openEdit(user);
    expect(form().closest('.site-item')?.className).toBe('site-item editing');
    expect(within(form()).getByRole('heading').textContent).toBe('Modifier « Blog A »');
    expect([inForm('Nom du site').value, inForm('URL du site').value, inForm('Clé API').value]).toEqual(['Blog A', demo.url, '']);
    // The other row and the add form stay as they were.
    expect(screen.getByRole('button', { name: 'Modifier Blog B' })).toBeTruthy();
    expect(document.querySelector('.add-site-form #site-name')).not.toBeNull();

    await user.clear(inForm('Nom du site'));
    await user.type(inForm('Nom du site'), 'Abandonné');
    await user.type(inForm('Clé API'), 'cle-abandonnee');
    await user.click(formButton('Annuler'));
    expect(screen.queryByRole('form', { name: 'Modifier Blog A' })).toBeNull();
    expect(dashboardStore.getState().sites[0]).toEqual(before);
    expect(paths()).toEqual([]);
  });

  test('a new name alone keeps the key and the figures', async () => {
    const before = registered();
    const { user } = renderSettings();
    await openEdit(user);
    await user.clear(inForm('Nom du site'));
    await user.type(inForm('Nom du site'), 'Blog renommé');
    await user.click(formButton('Enregistrer'));
    expect(dashboardStore.getState().sites[0]).toEqual({ ...before, name: 'Blog renommé' });
    expect(dashboardStore.getState()).toMatchObject({ stats: STATS, figuresSiteId: 'a' });
    expect(document.querySelector('.sites-list .site-name')?.textContent).toBe('Blog renommé');
    expect(paths()).toEqual([]);
  });

  test('a new address and key are tested, stored normalised, and drop the figures of the old address', async () => {
    registered();
    dashboardStore.setState({ sites: [{ ...site('a', 'Blog A'), url: 'https://ancienne.example.com' }, site('b', 'Blog B')] });
    const { user } = renderSettings();
    await openEdit(user);
    await user.clear(inForm('URL du site'));
    await user.type(inForm('URL du site'), `${demo.url}/`);
    await user.type(inForm('Clé API'), demo.apiKey);
    await user.click(formButton('Tester la connexion'));
    await screen.findByText(`Connexion réussie à ${SITE_NAME}`, { selector: '.test-result' }, { timeout: 3000 });
    expect(paths()).toEqual([`GET ${PING}`, `POST ${AUTH}`]);

    await user.click(formButton('Enregistrer'));
    expect(dashboardStore.getState().sites[0]).toMatchObject({ name: 'Blog A', url: demo.url, apiKey: demo.apiKey });
    expect(dashboardStore.getState()).toMatchObject({ stats: null, figuresSiteId: null });
  });

  test.each([
    { source: 'memory', restored: false },
    // A restored site whose key was not read yet: the keychain is asked for it.
    { source: 'keychain', restored: true },
  ])('with the key field empty, the test uses the key kept in $source and saving keeps it', async ({ restored }) => {
    const before = registered();
    if (restored) {
      await dashboardStore.whenKeysSaved();
      dashboardStore.getState().updateSite('a', { apiKey: demo.apiKey });
      await dashboardStore.whenKeysSaved();
      dashboardStore.setState({
        sites: [{ ...before, apiKey: '' }, site('b', 'Blog B')],
        keyStates: { a: 'waiting' },
      });
    }
    const { user } = renderSettings();
    await openEdit(user);
    await user.click(formButton('Tester la connexion'));
    await screen.findByText(`Connexion réussie à ${SITE_NAME}`, { selector: '.test-result' }, { timeout: 3000 });
    expect(paths()).toEqual([`GET ${PING}`, `POST ${AUTH}`]);
    await user.click(formButton('Enregistrer'));
    expect(dashboardStore.getState().sites[0].apiKey).toBe(demo.apiKey);
    expect(dashboardStore.getState().keyStates).toEqual({});
  });

  // A mistyped address must not get the key: with the key field empty, another origin is asked about first.
  test('a new origin with the key left empty: nothing is sent until the user agrees, and Annuler keeps the key home', async () => {
    registered();
    dashboardStore.setState({ sites: [{ ...site('a', 'Blog A'), url: 'https://ancienne.example.com', apiKey: demo.apiKey }, site('b', 'Blog B')] });
    const { user } = renderSettings();
    await openEdit(user);
    await user.clear(inForm('URL du site'));
    await user.type(inForm('URL du site'), demo.url);
    const newOrigin = new URL(demo.url).origin;

    await user.click(formButton('Enregistrer'));
    const question = await screen.findByRole('dialog', { name: `Envoyer la clé enregistrée à ${newOrigin}\u202F?` });
    expect(question.textContent).toContain('La clé de ce site a été donnée pour https://ancienne.example.com.');
    expect(document.activeElement?.textContent).toBe('Annuler');
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    await screen.findByText(`La clé enregistrée n’est pas envoyée à ${newOrigin} : saisissez la clé API de cette adresse.`, { selector: '.test-result' });
    expect(dashboardStore.getState().sites[0].url).toBe('https://ancienne.example.com');
    expect(paths()).toEqual([]);

    await user.click(formButton('Tester la connexion'));
    await user.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'Envoyer la clé' }));
    await screen.findByText(`Connexion réussie à ${SITE_NAME}`, { selector: '.test-result' }, { timeout: 3000 });
    expect(paths()).toEqual([`GET ${PING}`, `POST ${AUTH}`]);
    // Agreed once for this origin: saving asks no more.
    await user.click(formButton('Enregistrer'));
    expect(dashboardStore.getState().sites[0]).toMatchObject({ url: demo.url, apiKey: demo.apiKey });
  });

  test.each<[string, { name?: string; url?: string }, string]>([
    ['an address refused', { url: 'blog.example' }, 'Adresse invalide : saisissez une adresse complète, par exemple https://www.example.com.'],
    ['a name too long', { name: 'n'.repeat(201) }, 'Le nom dépasse 200 caractères.'],
  ])('%s is said in place before any request, and nothing is saved', async (_case, typed, message) => {
    const before = registered();
    const { user } = renderSettings();
    await openEdit(user);
    act(() => {
      for (const [member, label] of [['name', 'Nom du site'], ['url', 'URL du site']] as const) {
        const text = typed[member];
        if (text === undefined) continue;
        const input = inForm(label);
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, text);
        input.dispatchEvent(new Event('input', { bubbles: true }));
      }
    });
    if (typed.url) {
      await user.click(formButton('Tester la connexion'));
      await screen.findByText(message, { selector: '.test-result' });
    }
    await user.click(formButton('Enregistrer'));
    await screen.findByText(message, { selector: '.test-result' });
    expect(form()).toBeTruthy();
    expect(dashboardStore.getState().sites[0]).toEqual(before);
    expect(paths()).toEqual([]);
  });
});
