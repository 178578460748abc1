import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, test } from 'vitest';
import { ConfirmHost } from '../dialog/ConfirmHost';
import { addDemoSite, demoSiteForTests } from '../testing/demoDashboard';
import { RobotsView } from './RobotsView';

const site = demoSiteForTests({ start: '2025-06-01', end: '2025-06-14' });

const rows = () => [...document.querySelectorAll<HTMLElement>('.robots-table tbody tr')];
const rowOf = (name: string) => {
  const row = rows().find((tr) => tr.querySelector('.robots-bot .link-button')?.textContent === name);
  if (!row) throw new Error(`no row for ${name}`);
  return row;
};
const cell = (name: string, n: number) => rowOf(name).children[n].textContent;
const ruleOf = (name: string) => rowOf(name).querySelector('.rule-current')?.textContent;
/** Opens a bot's « Modifier » menu and chooses an action in it. */
function choose(name: string, action: string) {
  fireEvent.click(within(rowOf(name)).getByRole('button', { name: new RegExp(`^Modifier la règle de ${name} `) }));
  fireEvent.click(within(rowOf(name)).getByRole('menuitem', { name: action }));
}
const markedLines = () => [...document.querySelectorAll('.robots-line.applies')].map((line) => line.textContent?.trimEnd());
const posts = () => site().requests.filter((r) => r.method === 'POST').map((r) => JSON.parse(r.body) as { token: string; action: string });
const dialog = () => screen.getByRole('dialog');
// Generous: the demo site shares a busy machine with other builds.
const SLOW = { timeout: 10_000 };

function show(prefix = '') {
  addDemoSite(site(), 'Blog', prefix);
  render(
    <>
      <RobotsView />
      <ConfirmHost />
    </>,
  );
  return waitFor(() => expect(rows().length).toBeGreaterThan(20));
}

describe('the Robots.txt view against the demo site', { timeout: 30_000 }, () => {
  test('each crawler’s status, visits out of the rules and last visit, sorted and filtered; its lines marked', async () => {
    await show();
    const [request] = site().requests.filter((r) => r.path.endsWith('/robots'));
    expect(request.query).toEqual([['start_date', '2025-06-01'], ['end_date', '2025-06-14']]);
    expect([cell('Bytespider', 1), cell('GPTBot', 1), cell('Claude-User', 1)]).toEqual(['Bloqué', 'Partiel', 'Partiel']);
    expect(cell('Bytespider', 3)).toBe(cell('Bytespider', 2));
    expect([cell('GPTBot', 4), cell('Claude-User', 4), cell('Claude-User', 2)]).toEqual(['14/06/2025', '—', '0']);
    expect(rowOf('GPTBot').querySelector('.bot-about')?.textContent).toBe('OpenAI · Entraînement d’IA');

    fireEvent.click(screen.getByRole('button', { name: /Hors règles/ }));
    const disobeyed = rows().map((row) => Number(row.children[3].textContent!.replace(/\s/g, '')));
    expect(disobeyed).toEqual([...disobeyed].sort((a, b) => b - a));
    expect(rows()[0].querySelector('.robots-bot .link-button')?.textContent).toBe('Bytespider');

    fireEvent.change(screen.getByRole('combobox', { name: 'Usage' }), { target: { value: 'ai_assistant' } });
    const assistants = rows().map((row) => row.querySelector('.robots-bot .link-button')?.textContent);
    expect(assistants).toEqual(expect.arrayContaining(['ChatGPT-User', 'Perplexity-User', 'Claude-User']));
    expect(assistants).not.toContain('GPTBot');
    fireEvent.change(screen.getByRole('combobox', { name: 'Catégorie' }), { target: { value: 'seo' } });
    expect(screen.getByText('Aucun robot pour ces filtres.')).toBeTruthy();
    fireEvent.change(screen.getByRole('combobox', { name: 'Usage' }), { target: { value: '' } });
    fireEvent.change(screen.getByRole('combobox', { name: 'Catégorie' }), { target: { value: '' } });

    fireEvent.click(within(rowOf('Bytespider')).getByRole('button', { name: 'Bytespider' }));
    expect(markedLines()).toEqual(['User-agent: Bytespider', 'Disallow: /']);
    fireEvent.click(within(rowOf('curl')).getByRole('button', { name: 'curl' }));
    expect(markedLines()).toEqual(['User-agent: *', 'Disallow: /wp-admin/', 'Allow: /wp-admin/admin-ajax.php', 'Disallow: /brouillons/']);
  });

  test('a rule is changed only once confirmed, and the view shows the robots.txt the site now serves', async () => {
    await show();
    choose('Googlebot', 'Bloquer');
    expect(dialog().textContent).toMatch(/disparaîtront peu à peu des résultats de Google/);
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Annuler' }));
    expect(posts()).toEqual([]);

    choose('GPTBot', 'Bloquer');
    expect(dialog().textContent).toMatch(/ne collectera plus les pages du site pour entraîner les modèles d’IA de OpenAI/);
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Bloquer' }));
    await waitFor(() => expect(ruleOf('GPTBot')).toBe('Bloqué'), SLOW);
    expect(posts()).toEqual([{ token: 'GPTBot', action: 'block' }]);
    expect(cell('GPTBot', 1)).toBe('Bloqué');
    expect(markedLines()).toEqual(['User-agent: GPTBot', 'Disallow: /']);
    expect(screen.getByRole('status').textContent).toMatch(/GPTBot\u202F: bloqué/);

    choose('GPTBot', 'Rétablir');
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Rétablir' }));
    await waitFor(() => expect(ruleOf('GPTBot')).toBe('Aucune'), SLOW);
    expect(document.querySelector('.robots-content')?.textContent).not.toMatch(/Crawlwatch Monitor/);
  });

  test('one click blocks the AI-training crawlers and keeps AI search and assistants', async () => {
    await show();
    fireEvent.click(screen.getByRole('button', { name: /Bloquer l’entraînement des IA/ }));
    expect(dialog().textContent).toMatch(/restent autorisés/);
    expect(dialog().textContent).toMatch(/OAI-SearchBot/);
    fireEvent.click(within(dialog()).getByRole('button', { name: /^Bloquer \d/ }));
    // One request per crawler, one after the other.
    await waitFor(() => expect(screen.getByRole('status').textContent).toMatch(/entraînement des IA sont bloqués/), SLOW);
    const blocked = posts().map((p) => p.token);
    expect(blocked).toEqual(expect.arrayContaining(['GPTBot', 'ClaudeBot', 'CCBot', 'Google-Extended', 'Meta-ExternalAgent']));
    expect(blocked).not.toContain('Bytespider'); // the site had blocked it already
    expect(posts().every((p) => p.action === 'block')).toBe(true);
    for (const kept of ['OAI-SearchBot', 'ChatGPT-User', 'PerplexityBot', 'Googlebot']) expect(cell(kept, 1)).toBe('Partiel');
    expect(cell('ClaudeBot', 1)).toBe('Bloqué');
    expect(screen.getByRole('button', { name: /Bloquer l’entraînement des IA/ }).hasAttribute('disabled')).toBe(true);
  });

  test('a site that refuses changes: its message, and every button off saying where to allow them', async () => {
    await show('/_fail/remote-rules-off');
    choose('GPTBot', 'Refuser (403)');
    expect(dialog().textContent).toMatch(/même au véritable GPTBot/);
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Refuser' }));
    await waitFor(() => expect(document.querySelector('.robots-remote-off')).not.toBeNull());
    expect(document.querySelector('.robots-remote-off')?.textContent).toMatch(/Réglages → Crawlwatch Monitor/);
    const buttons = [...document.querySelectorAll<HTMLButtonElement>('.rule-menu > button')];
    expect(buttons.length).toBe(rows().length);
    expect(buttons.every((button) => button.disabled && /Autoriser le tableau de bord à modifier les règles robots\.txt/.test(button.title))).toBe(true);
    expect(ruleOf('GPTBot')).toBe('Aucune');
  });

  test('a robots.txt file: blocking and allowing are off and say why, refusing still works', async () => {
    await show('/_fail/robots-file');
    expect(document.querySelector('.robots-text-card h3')?.textContent).toBe('Fichier robots.txt du site');
    fireEvent.click(within(rowOf('GPTBot')).getByRole('button', { name: 'Modifier la règle de GPTBot (Aucune)' }));
    for (const name of ['Bloquer', 'Autoriser']) {
      const item = within(rowOf('GPTBot')).getByRole<HTMLButtonElement>('menuitem', { name: new RegExp(`^${name}`) });
      expect(item.disabled).toBe(true);
      expect(item.textContent).toMatch(/robots\.txt est un fichier du site\u202F: modifiez-le sur le serveur/);
    }
    fireEvent.click(within(rowOf('GPTBot')).getByRole('menuitem', { name: 'Refuser (403)' }));
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Refuser' }));
    await waitFor(() => expect(ruleOf('GPTBot')).toBe('Refusé (403)'), SLOW);
    // Bots without a token of their own have nothing to change.
    const curl = within(rowOf('curl')).getByRole<HTMLButtonElement>('button', { name: 'Modifier la règle de curl (Aucune)' });
    expect([curl.disabled, curl.title]).toEqual([true, 'Ce robot n’a pas de jeton robots.txt\u202F: il suit le groupe «\u202F*\u202F».']);
  });

  test('a hostile site’s markup is shown as text', async () => {
    await show('/_fail/markup');
    expect(document.querySelector('img')).toBeNull();
    expect(document.querySelector('.robots-content')?.textContent).toContain('<img src=x onerror=alert(1)>');
    expect(rows()[0].querySelector('.robots-bot .link-button')?.textContent).toMatch(/^<b>.*<\/b><img src=x/);
  });

  test('a plugin from before robots.txt: the view says to update it', async () => {
    addDemoSite(site(), 'Blog', '/ancien');
    render(<RobotsView />);
    await waitFor(() => expect(document.querySelector('.alert-error')?.textContent).toMatch(/^Ce site ne publie pas encore ce que dit son robots\.txt/), SLOW);
  });

  test('an answer of the wrong shape is refused, naming the member at fault', async () => {
    addDemoSite(site(), 'Blog', '/_fail/wrong-types');
    render(<RobotsView />);
    await waitFor(() => expect(document.querySelector('.alert-error')?.textContent).toBe('Réponse invalide du site\u202F: « bots[0].visits » doit être un nombre'), SLOW);
    expect(rows()).toEqual([]);
  });
});
