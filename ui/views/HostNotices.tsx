import { KeyRound, RefreshCw, X } from 'lucide-react';
import { useDashboardStore } from '../state/store';
import { activeSiteOf } from './activeSite';

/**
 * What the user must know about the keychain and about saving, above every
 * view: the active site's key still awaited or not given (with a retry), a
 * change that is not saved, and what was found of the stored site list at start.
 */
export function HostNotices() {
  const state = useDashboardStore();
  const { keyStates, keychainProblem, saveError, storageNotices, retryKeys, dismissStorageNotices } = state;
  const site = activeSiteOf(state);
  const keyState = site ? keyStates[site.id] : undefined;

  return (
    <>
      {saveError && (
        <div className="alert alert-error host-notice" role="alert" data-notice="save">
          {saveError}
        </div>
      )}
      {storageNotices.length > 0 && (
        <div className="alert alert-error host-notice" role="alert" data-notice="storage">
          <div>
            {storageNotices.map((text) => (
              <p key={text}>{text}</p>
            ))}
          </div>
          <button type="button" className="btn btn-secondary" aria-label="Fermer" onClick={dismissStorageNotices}>
            <X size={16} />
          </button>
        </div>
      )}
      {site && keyState === 'waiting' && (
        <div className="alert alert-info host-notice" role="status" data-notice="key-waiting">
          <KeyRound size={16} />
          <span>Clé API du site « {site.name} » : en attente du trousseau du système…</span>
        </div>
      )}
      {site && keyState === 'unavailable' && (
        <div className="alert alert-error host-notice" role="alert" data-notice="key-unavailable">
          <KeyRound size={16} />
          <span>
            La clé API du site « {site.name} » n’a pas pu être lue dans le trousseau du système
            {keychainProblem ? ` (${keychainProblem})` : ''}. Aucune requête n’est envoyée au site sans elle.
          </span>
          <button type="button" className="btn btn-secondary" onClick={retryKeys}>
            <RefreshCw size={16} />
            Réessayer
          </button>
        </div>
      )}
      {site && keyState === 'missing' && (
        <div className="alert alert-error host-notice" role="alert" data-notice="key-missing">
          <KeyRound size={16} />
          <span>
            Le trousseau du système ne contient pas de clé API pour le site « {site.name} » : supprimez le site puis
            ajoutez-le de nouveau avec sa clé.
          </span>
        </div>
      )}
    </>
  );
}
