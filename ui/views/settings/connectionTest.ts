import type { MonitorClient } from '../../api/monitorClient';
import { checkSiteName, MAX_NAME_LENGTH, normaliseSiteAddress, parseUrl, type Checked } from '../../api/siteAddress';
import { truncateForDisplay } from '../../format';

export type ConnectionClient = Pick<MonitorClient, 'ping' | 'authenticate'>;

export interface TestOutcome {
  status: 'success' | 'error';
  message: string;
  /** The name the site gives itself, on success; cut to what a typed name may hold. */
  siteName: string | null;
}

/** The key to test with: as typed, or read from where it is kept (an edit that leaves the field empty). */
export type KeySource = string | (() => Promise<Checked>);

export const FIELDS_MISSING = "Veuillez remplir l'URL et la clé API";

const refused = (message: string): TestOutcome => ({ status: 'error', message, siteName: null });

/**
 * Pings the address as it would be stored, then checks the key against it.
 * A refused address never leaves the page, and the key is sent only once the
 * site answered as the plugin. `contacting` is called just before the first
 * request (or the keychain read), after every check that needs no request.
 */
export async function testSiteConnection(
  client: ConnectionClient,
  typedUrl: string,
  key: KeySource,
  contacting: () => void = () => undefined,
): Promise<TestOutcome> {
  if (typedUrl === '' || key === '') return refused(FIELDS_MISSING);
  const address = normaliseSiteAddress(typedUrl);
  if (!address.ok) return refused(address.message);
  contacting();
  try {
    const usedKey = typeof key === 'string' ? ({ ok: true, value: key } as const) : await key();
    if (!usedKey.ok) return refused(usedKey.message);
    const ping = await client.ping(address.value);
    if (!(await client.authenticate(address.value, usedKey.value))) return refused('Clé API invalide');
    let message = `Connexion réussie à ${truncateForDisplay(ping.site)}`;
    // A ping that was sent elsewhere says so: the answer is not the address typed.
    if (ping.origin !== parseUrl(address.value)?.origin) message += ` (réponse de ${ping.origin})`;
    return { status: 'success', message, siteName: ping.site.slice(0, MAX_NAME_LENGTH) };
  } catch (error) {
    return refused(error instanceof Error ? error.message : 'Erreur de connexion');
  }
}

/** A site's name and address as they would be stored (the address in its one normalised form), or why not. */
export function checkSiteEntry(name: string, url: string): { ok: true; name: string; url: string } | { ok: false; message: string } {
  const checkedName = checkSiteName(name);
  if (!checkedName.ok) return checkedName;
  const address = normaliseSiteAddress(url);
  if (!address.ok) return address;
  return { ok: true, name: checkedName.value, url: address.value };
}
