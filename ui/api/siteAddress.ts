// What counts as a site address, checked before anything is sent. An address
// is stored and shown as the URL parser reads it, so what the user sees is
// the host that is contacted (its ASCII form, punycode for international
// names) and not a look-alike such as "ℓocalhost" or "0x7f000001".

export const MAX_ADDRESS_LENGTH = 2048;
export const MAX_NAME_LENGTH = 200;

export type Checked = { ok: true; value: string } | { ok: false; message: string };

export const ADDRESS_MESSAGES = {
  empty: "Veuillez saisir l'adresse du site.",
  tooLong: `L'adresse dépasse ${MAX_ADDRESS_LENGTH.toLocaleString('fr-FR')} caractères.`,
  notAnAddress: "Adresse invalide\u202F: saisissez une adresse complète, par exemple https://www.example.com.",
  scheme: 'Seules les adresses http:// et https:// sont acceptées.',
  credentials: "L'adresse ne doit contenir ni nom d'utilisateur ni mot de passe.",
  queryOrFragment: "L'adresse ne doit contenir ni paramètres (« ? ») ni ancre (« # ») : l'application y ajoute elle-même le chemin du plugin.",
} as const;

export const NAME_TOO_LONG = `Le nom dépasse ${MAX_NAME_LENGTH} caractères.`;

// Direction overrides and isolates, marks, zero-width characters and the byte
// order mark change how an address reads without being seen; C0 and C1
// controls (the parser drops tabs and line breaks silently) have no place in it.
export const INVISIBLE = /[\u0000-\u001f\u007f-\u009f\u061c\u200b-\u200f\u202a-\u202e\u2060-\u2069\ufeff]/gu;

export function withoutInvisible(text: string): string {
  return text.replace(INVISIBLE, '');
}

/**
 * The address a site is stored, shown and contacted under: the parser's
 * serialisation with one trailing "/" removed (the plugin path is appended as
 * text). Only http: and https: addresses with a host and no user name,
 * password, query or fragment are accepted.
 */
export function normaliseSiteAddress(typed: string): Checked {
  if (typed.length > MAX_ADDRESS_LENGTH) return { ok: false, message: ADDRESS_MESSAGES.tooLong };
  const text = withoutInvisible(typed).trim();
  if (text === '') return { ok: false, message: ADDRESS_MESSAGES.empty };
  const parsed = parseUrl(text);
  if (parsed === null) return { ok: false, message: ADDRESS_MESSAGES.notAnAddress };
  const refusal = refusalOf(parsed);
  if (refusal !== null) return { ok: false, message: refusal };
  if (parsed.href.includes('?') || parsed.href.includes('#')) {
    return { ok: false, message: ADDRESS_MESSAGES.queryOrFragment };
  }
  const value = parsed.href.endsWith('/') ? parsed.href.slice(0, -1) : parsed.href;
  if (value.length > MAX_ADDRESS_LENGTH) return { ok: false, message: ADDRESS_MESSAGES.tooLong };
  return { ok: true, value };
}

/** The parsed URL, or null (URL.parse is newer than the engines this page runs in). */
export function parseUrl(text: string): URL | null {
  try {
    return new URL(text);
  } catch {
    return null;
  }
}

/** Why a parsed address may not be contacted, or null when it may. */
export function refusalOf(url: URL): string | null {
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return ADDRESS_MESSAGES.scheme;
  if (url.hostname === '') return ADDRESS_MESSAGES.notAnAddress;
  if (url.username !== '' || url.password !== '') return ADDRESS_MESSAGES.credentials;
  return null;
}

export const NAME_EMPTY = 'Veuillez saisir le nom du site.';

/**
 * A display name as it is stored, for a new site and an edited one alike:
 * without control, direction or invisible characters (a NUL or a
 * right-to-left override would change how every list reads it) and without
 * spaces at its ends; refused when nothing is left, or when too long to keep.
 */
export function checkSiteName(name: string): Checked {
  if (name.length > MAX_NAME_LENGTH) return { ok: false, message: NAME_TOO_LONG };
  const value = withoutInvisible(name).trim();
  return value === '' ? { ok: false, message: NAME_EMPTY } : { ok: true, value };
}
