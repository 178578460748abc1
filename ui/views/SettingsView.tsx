import { useEffect, useState } from 'react';
import { AlertSettings } from './settings/AlertSettings';
import { CircleAlert, Globe, Key, Pencil, Plus, RotateCcw, Trash2 } from 'lucide-react';
import { tooltipText, truncateForDisplay } from '../format';
import { createSite } from '../state/site';
import { dashboardStore, useDashboardStore } from '../state/store';
import { confirmRemoval } from './confirmRemoval';
import { FormField } from './FormField';
import { checkSiteEntry } from './settings/connectionTest';
import { duplicateProblem } from './settings/duplicateSite';
import { SiteEditForm } from './settings/SiteEditForm';
import { siteStateText } from './settings/siteStateText';
import { TestResultBox } from './settings/TestResultBox';
import { useConnectionTest } from './settings/useConnectionTest';
import { AutoRefreshSelect } from './refresh/AutoRefreshSelect';
import { useNow } from './useNow';
import { INTEGRATIONS } from './settings/IntegrationLogos';

function SiteState({ tone, text }: { tone: string; text: string }) {
  return <span className={`site-status ${tone}`}>{text}</span>;
}

/** Register, test, edit and remove the monitored sites. */
export function SettingsView() {
  const sites = useDashboardStore((state) => state.sites);
  const addSite = useDashboardStore((state) => state.addSite);
  const removeSite = useDashboardStore((state) => state.removeSite);
  const credentialError = useDashboardStore((state) => state.credentialError);
  const keyStates = useDashboardStore((state) => state.keyStates);
  const siteHealth = useDashboardStore((state) => state.siteHealth);
  const unsavedKeys = useDashboardStore((state) => state.unsavedKeys);
  const retryKeyWrite = useDashboardStore((state) => state.retryKeyWrite);
  const activeSiteId = useDashboardStore((state) => state.activeSiteId);
  const now = useNow(30_000);

  // Each site's line says whether its key is there: every restored key is asked for.
  useEffect(() => {
    const { requestKey } = dashboardStore.getState();
    for (const [id, state] of Object.entries(keyStates)) if (state === 'waiting') requestKey(id);
  }, [keyStates]);

  const [name, setName] = useState('');
  const [url, setUrl] = useState('');
  const [apiKey, setApiKey] = useState('');
  const { testing, result, run, show, clear } = useConnectionTest();
  // One site is edited at a time, in its own row.
  const [editedId, setEditedId] = useState<string | null>(null);

  const testConnection = (): void => {
    // The values of the moment the button was pressed; typing meanwhile changes nothing.
    const nameWasEmpty = name === '';
    void run(url, apiKey, nameWasEmpty ? setName : undefined);
  };

  const canAdd = name !== '' && url !== '' && apiKey !== '';

  const add = (): void => {
    if (!canAdd) return;
    const entry = checkSiteEntry(name, url);
    if (!entry.ok) {
      show('error', entry.message);
      return;
    }
    const duplicate = duplicateProblem(sites, entry.url);
    if (duplicate) {
      show('error', duplicate);
      return;
    }
    // Stored as the parser reads it, so the list shows the host that is contacted.
    addSite({ ...createSite(entry.name, url, apiKey), url: entry.url });
    setName('');
    setUrl('');
    setApiKey('');
    clear();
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

          <TestResultBox result={result} />

          {credentialError && (
            // Inside the form the rows are already spaced; the alert's own bottom margin would double it.
            <div className="alert alert-error" role="status" style={{ marginBottom: 0 }}>
              <CircleAlert size={18} />
              {credentialError}
            </div>
          )}

          <div className="form-actions">
            <button type="button" className="btn btn-secondary" disabled={testing} onClick={testConnection}>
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
            {sites.map((site) =>
              site.id === editedId ? (
                <div className="site-item editing" key={site.id}>
                  <SiteEditForm site={site} onClose={() => setEditedId(null)} />
                </div>
              ) : (
              <div className={site.id === activeSiteId ? 'site-item active' : 'site-item'} key={site.id} aria-current={site.id === activeSiteId || undefined}>
                <div className="site-info">
                  <Globe size={20} />
                  <div>
                    <span className="site-name-line">
                      <span className="site-name" title={tooltipText(site.name)}>{truncateForDisplay(site.name)}</span>
                      {site.id === activeSiteId && <span className="site-active">Site actif</span>}
                    </span>
                    <span className="site-url" title={tooltipText(site.url)}>{truncateForDisplay(site.url)}</span>
                    <SiteState {...siteStateText(keyStates[site.id], siteHealth[site.id], now)} />
                    {unsavedKeys[site.id] !== undefined && (
                      <span className="site-key-unsaved" role="status">
                        <SiteState tone="error" text={`Clé non enregistrée dans le trousseau (${unsavedKeys[site.id]})\u202F: gardée en mémoire pour cette session`} />
                        <button type="button" className="btn btn-secondary btn-small" onClick={() => retryKeyWrite(site.id)}>
                          <RotateCcw size={14} />
                          Réessayer
                        </button>
                      </span>
                    )}
                  </div>
                </div>
                <div className="site-actions">
                  <span className={`site-type ${site.type}`}>{site.type}</span>
                  <button
                    type="button"
                    className="btn btn-icon"
                    aria-label={`Modifier ${site.name}`}
                    title="Modifier"
                    onClick={() => setEditedId(site.id)}
                  >
                    <Pencil size={18} />
                  </button>
                  <button
                    type="button"
                    className="btn btn-icon btn-danger"
                    aria-label={`Supprimer ${site.name}`}
                    onClick={() => {
                      void confirmRemoval(site.name === '' ? site.url : site.name).then((confirmed) => {
                        if (confirmed) removeSite(site.id);
                      });
                    }}
                  >
                    <Trash2 size={18} />
                  </button>
                </div>
              </div>
              ),
            )}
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

      <AlertSettings />

      <section className="settings-section">
        <h2>Intégrations externes</h2>
        <p className="section-description">Connectez Matomo ou Google Analytics pour un tableau de bord unifié.</p>
        <div className="integrations-grid">
          {INTEGRATIONS.map(({ name: integration, Logo }) => (
            <div className="integration-card disabled" key={integration}>
              <Logo />
              <h3>{integration}</h3>
              <p>Bientôt disponible</p>
            </div>
          ))}
        </div>
      </section>
    </div>
  );
}
