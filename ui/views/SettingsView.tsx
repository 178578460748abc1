import { useEffect, useRef, useState } from 'react';
import { Check, CircleAlert, Globe, Key, Plus, Trash2 } from 'lucide-react';
import { monitorClient } from '../api/monitorClient';
import { checkSiteName, normaliseSiteAddress, parseUrl } from '../api/siteAddress';
import { tooltipText, truncateForDisplay } from '../format';
import { createSite } from '../state/site';
import { useDashboardStore } from '../state/store';
import { confirmRemoval } from './confirmRemoval';
import { FormField } from './FormField';
import { siteStateText } from './settings/siteStateText';
import { AutoRefreshSelect } from './refresh/AutoRefreshSelect';

type TestStatus = 'none' | 'success' | 'error';

/** A name filled in from the site's answer is cut to what a typed name may hold. */
const MAX_FILLED_NAME = 200;

/** A remote logo; when it cannot be loaded its alternative text stands in its place. */
function IntegrationLogo({ src, alt }: { src: string; alt: string }) {
  const [failed, setFailed] = useState(false);
  if (failed) return <span className="integration-logo-fallback">{alt}</span>;
  return <img className="integration-logo" src={src} alt={alt} referrerPolicy="no-referrer" onError={() => setFailed(true)} />;
}

const INTEGRATIONS = [
  { name: 'Matomo', logo: 'https://matomo.org/wp-content/uploads/2018/11/fullsize-rgb-clr.png' },
  { name: 'Google Analytics', logo: 'https://www.gstatic.com/analytics-suite/header/suite/v2/ic_analytics.svg' },
] as const;

function SiteState({ tone, text }: { tone: string; text: string }) {
  return <span className={`site-status ${tone}`}>{text}</span>;
}

/** Register, test and remove the monitored sites. */
export function SettingsView() {
  const sites = useDashboardStore((state) => state.sites);
  const addSite = useDashboardStore((state) => state.addSite);
  const removeSite = useDashboardStore((state) => state.removeSite);
  const credentialError = useDashboardStore((state) => state.credentialError);
  const keyStates = useDashboardStore((state) => state.keyStates);
  const siteHealth = useDashboardStore((state) => state.siteHealth);

  const [name, setName] = useState('');
  const [url, setUrl] = useState('');
  const [apiKey, setApiKey] = useState('');
  const [testing, setTesting] = useState(false);
  const [testStatus, setTestStatus] = useState<TestStatus>('none');
  const [testMessage, setTestMessage] = useState('');

  // A test still running when the view is left finishes unseen.
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const showResult = (status: TestStatus, message: string): void => {
    setTestStatus(status);
    setTestMessage(message);
  };

  const testConnection = async (): Promise<void> => {
    // The values of the moment the button was pressed; typing meanwhile changes nothing.
    const testedUrl = url;
    const testedKey = apiKey;
    const nameWasEmpty = name === '';
    if (testedUrl === '' || testedKey === '') {
      showResult('error', "Veuillez remplir l'URL et la clé API");
      return;
    }
    // The address contacted is the one that would be stored; a refused one never leaves the page.
    const address = normaliseSiteAddress(testedUrl);
    if (!address.ok) {
      showResult('error', address.message);
      return;
    }
    setTesting(true);
    setTestStatus('none');

    let status: TestStatus;
    let message: string;
    let siteName: string | null = null;
    try {
      const ping = await monitorClient.ping(address.value);
      if (await monitorClient.authenticate(address.value, testedKey)) {
        status = 'success';
        message = `Connexion réussie à ${truncateForDisplay(ping.site)}`;
        // A ping that was sent elsewhere says so: the answer is not the address typed.
        if (ping.origin !== parseUrl(address.value)?.origin) message += ` (réponse de ${ping.origin})`;
        siteName = ping.site.slice(0, MAX_FILLED_NAME);
      } else {
        status = 'error';
        message = 'Clé API invalide';
      }
    } catch (error) {
      status = 'error';
      message = error instanceof Error ? error.message : 'Erreur de connexion';
    }

    if (!mounted.current) return;
    showResult(status, message);
    if (siteName !== null && nameWasEmpty) setName(siteName);
    setTesting(false);
  };

  const canAdd = name !== '' && url !== '' && apiKey !== '';

  const add = (): void => {
    if (!canAdd) return;
    const checkedName = checkSiteName(name);
    const address = normaliseSiteAddress(url);
    if (!checkedName.ok || !address.ok) {
      showResult('error', !checkedName.ok ? checkedName.message : (address as { message: string }).message);
      return;
    }
    // Stored as the parser reads it, so the list shows the host that is contacted.
    addSite({ ...createSite(name, url, apiKey), url: address.value });
    setName('');
    setUrl('');
    setApiKey('');
    showResult('none', '');
  };

  return (
    <div className="settings-page">
      <header className="dashboard-header">
        <h1>Paramètres</h1>
      </header>

      <section className="settings-section">
        <h2>Ajouter un site WordPress</h2>
        <p className="section-description">Connectez un site WordPress avec le plugin Crawlwatch Monitor installé.</p>
        <div className="add-site-form">
          <FormField id="site-name" icon={<Globe size={16} />} label="Nom du site" type="text"
            placeholder="Mon site WordPress" value={name} onValueChange={setName} />
          <FormField id="site-url" icon={<Globe size={16} />} label="URL du site" type="url"
            placeholder="https://www.example.com" value={url} onValueChange={setUrl} />
          <FormField id="api-key" icon={<Key size={16} />} label="Clé API" type="password"
            placeholder="cwm_xxxxxxxx..." autoComplete="off" value={apiKey} onValueChange={setApiKey} />

          {testStatus !== 'none' && (
            <div className={`test-result ${testStatus}`} role="status">
              {testStatus === 'success' ? <Check size={18} /> : <CircleAlert size={18} />}
              {testMessage}
            </div>
          )}

          {credentialError && (
            // Inside the form the rows are already spaced; the alert's own bottom margin would double it.
            <div className="alert alert-error" role="status" style={{ marginBottom: 0 }}>
              <CircleAlert size={18} />
              {credentialError}
            </div>
          )}

          <div className="form-actions">
            <button type="button" className="btn btn-secondary" disabled={testing} onClick={() => void testConnection()}>
              {testing ? 'Test...' : 'Tester la connexion'}
            </button>
            <button type="button" className="btn btn-primary" disabled={!canAdd} onClick={add}>
              <Plus size={18} />
              Ajouter le site
            </button>
          </div>
        </div>
      </section>

      <section className="settings-section">
        <h2>Sites configurés</h2>
        {sites.length === 0 ? (
          <p className="no-sites">Aucun site configuré</p>
        ) : (
          <div className="sites-list">
            {sites.map((site) => (
              <div className="site-item" key={site.id}>
                <div className="site-info">
                  <Globe size={20} />
                  <div>
                    <span className="site-name" title={tooltipText(site.name)}>{truncateForDisplay(site.name)}</span>
                    <span className="site-url" title={tooltipText(site.url)}>{truncateForDisplay(site.url)}</span>
                    <SiteState {...siteStateText(keyStates[site.id], siteHealth[site.id])} />
                  </div>
                </div>
                <div className="site-actions">
                  <span className={`site-type ${site.type}`}>{site.type}</span>
                  <button
                    type="button"
                    className="btn btn-icon btn-danger"
                    aria-label={`Supprimer ${site.name}`}
                    onClick={() => {
                      if (confirmRemoval()) removeSite(site.id);
                    }}
                  >
                    <Trash2 size={18} />
                  </button>
                </div>
              </div>
            ))}
          </div>
        )}
      </section>

      <section className="settings-section">
        <h2>Actualisation automatique</h2>
        <p className="section-description">
          Le tableau de bord et la vue d'ensemble se rechargent à cet intervalle lorsque la période inclut aujourd'hui,
          tant que la fenêtre est visible.
        </p>
        <div className="settings-field">
          <label htmlFor="auto-refresh">Intervalle</label>
          <AutoRefreshSelect id="auto-refresh" />
        </div>
      </section>

      <section className="settings-section">
        <h2>Intégrations externes</h2>
        <p className="section-description">Connectez Matomo ou Google Analytics pour un tableau de bord unifié.</p>
        <div className="integrations-grid">
          {INTEGRATIONS.map(({ name: integration, logo }) => (
            <div className="integration-card disabled" key={integration}>
              <IntegrationLogo src={logo} alt={integration} />
              <h3>{integration}</h3>
              <p>Bientôt disponible</p>
            </div>
          ))}
        </div>
      </section>
    </div>
  );
}
