import { useState } from 'react';
import { Globe, Key, Save, X } from 'lucide-react';
import { tooltipText, truncateForDisplay } from '../../format';
import type { Site } from '../../state/site';
import { dashboardStore } from '../../state/store';
import { FormField } from '../FormField';
import { mayCarryKey } from '../../api/redirects';
import { normaliseSiteAddress, parseUrl } from '../../api/siteAddress';
import { checkSiteEntry } from './connectionTest';
import { confirmKeyOrigin } from './confirmKeyOrigin';
import { duplicateProblem } from './duplicateSite';
import { storedKey } from './storedKey';
import { TestResultBox } from './TestResultBox';
import { useConnectionTest } from './useConnectionTest';

interface Props {
  site: Site;
  /** The form closes: after saving, or on "Annuler" with nothing changed. */
  onClose: () => void;
}

/**
 * A registered site's row turned into its form: name, address and key, with
 * the same connection test and checks as adding. The key is never shown back;
 * left empty it stays the one kept in the keychain.
 */
export function SiteEditForm({ site, onClose }: Props) {
  const [name, setName] = useState(site.name);
  const [url, setUrl] = useState(site.url);
  const [apiKey, setApiKey] = useState('');
  const { testing, result, run, show } = useConnectionTest();
  const fieldId = (what: string) => `edit-${what}-${site.id}`;
  // The stored key goes to another origin only once the user said so, for that origin.
  const [allowedOrigin, setAllowedOrigin] = useState<string | null>(null);

  /** The origin the typed address leads to when the stored key may not follow it there, else null. */
  const otherOrigin = (): string | null => {
    if (apiKey !== '') return null;
    const typed = normaliseSiteAddress(url);
    const to = typed.ok ? parseUrl(typed.value) : null;
    const from = parseUrl(site.url);
    if (to === null || from === null || mayCarryKey(from, to) || to.origin === allowedOrigin) return null;
    return to.origin;
  };

  /** Runs `action` now, or once the user agreed to send the stored key to the new origin. */
  const withKeyConsent = async (action: () => void): Promise<void> => {
    const to = otherOrigin();
    if (to === null) {
      action();
      return;
    }
    if (await confirmKeyOrigin(to, parseUrl(site.url)?.origin ?? site.url)) {
      setAllowedOrigin(to);
      action();
    } else {
      show('error', `La clé enregistrée n’est pas envoyée à ${to}\u202F: saisissez la clé API de cette adresse.`);
    }
  };

  const test = (): void =>
    void withKeyConsent(() => {
      const key = apiKey !== '' ? apiKey : () => storedKey(dashboardStore, site.id);
      void run(url, key);
    });

  // What is refused in any case is said before the key question is asked.
  const save = (): void => {
    const entry = checkSiteEntry(name, url);
    if (!entry.ok) {
      show('error', entry.message);
      return;
    }
    const duplicate = duplicateProblem(dashboardStore.getState().sites, entry.url, site.id);
    if (duplicate) {
      show('error', duplicate);
      return;
    }
    void withKeyConsent(() => {
      dashboardStore.getState().updateSite(site.id, {
        name: entry.name,
        url: entry.url,
        ...(apiKey !== '' ? { apiKey } : {}),
      });
      onClose();
    });
  };

  return (
    <form
      className="site-edit-form"
      aria-label={`Modifier ${site.name}`}
      onSubmit={(event) => {
        event.preventDefault();
        save();
      }}
    >
      <h3 className="site-edit-title" title={tooltipText(site.name)}>
        Modifier « {truncateForDisplay(site.name)} »
      </h3>
      <FormField id={fieldId('name')} icon={<Globe size={16} />} label="Nom du site" type="text"
        value={name} onValueChange={setName} />
      <FormField id={fieldId('url')} icon={<Globe size={16} />} label="URL du site" type="url"
        placeholder="https://www.example.com" value={url} onValueChange={setUrl} />
      <FormField id={fieldId('key')} icon={<Key size={16} />} label="Clé API" type="password" autoComplete="off"
        placeholder="Laisser vide pour garder la clé enregistrée" value={apiKey} onValueChange={setApiKey} />
      <TestResultBox result={result} />
      <div className="form-actions">
        <button type="button" className="btn btn-secondary" disabled={testing} onClick={test}>
          {testing ? 'Test...' : 'Tester la connexion'}
        </button>
        <button type="submit" className="btn btn-primary" disabled={name === '' || url === ''}>
          <Save size={18} />
          Enregistrer
        </button>
        <button type="button" className="btn" onClick={onClose}>
          <X size={18} />
          Annuler
        </button>
      </div>
    </form>
  );
}
