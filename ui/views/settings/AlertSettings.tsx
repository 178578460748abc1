import { ALERT_KINDS } from '../../state/alerts';
import { useDashboardStore } from '../../state/store';

/** « Alertes » in Paramètres: each kind on or off, all off at first. */
export function AlertSettings() {
  const settings = useDashboardStore((state) => state.alertSettings);
  const setAlertKind = useDashboardStore((state) => state.setAlertKind);
  const refreshOff = useDashboardStore((state) => state.autoRefresh === 'off');
  return (
    <section className="settings-section alert-settings" aria-labelledby="alert-settings-title">
      <h2 id="alert-settings-title">Alertes</h2>
      <p className="section-description">
        {'Vérifiées pour chaque site à chaque actualisation automatique, même fenêtre cachée\u202F; chacune est listée dans «\u202FAlertes\u202F» et envoyée en notification au bureau une seule fois.'}
      </p>
      {refreshOff && (
        <p className="alert alert-info" role="status">
          L’actualisation automatique est désactivée\u202F: aucune alerte n’est vérifiée tant qu’elle l’est.
        </p>
      )}
      <div className="alert-kinds">
        {ALERT_KINDS.map(({ kind, label, hint }) => (
          <label key={kind} className="alert-kind">
            <input type="checkbox" checked={settings[kind]} onChange={(event) => setAlertKind(kind, event.target.checked)} />
            <span>
              <span className="alert-kind-label">{label}</span>
              <span className="alert-kind-hint">{hint}</span>
            </span>
          </label>
        ))}
      </div>
    </section>
  );
}
