import { Fragment } from 'react';
import { Dialog } from '../dialog/Dialog';

type Shortcut = readonly [keys: readonly string[][], what: string];

// Each entry: the key combinations (each a list of keys pressed together), then what they do.
const GROUPS: readonly { title: string; shortcuts: readonly Shortcut[] }[] = [
  {
    title: 'Périodes (tableau de bord et visites)',
    shortcuts: [
      [[['Alt', '←']], 'Période précédente de même durée'],
      [[['Alt', '→']], 'Période suivante, jusqu’à aujourd’hui'],
      [[['Entrée']], 'Dans un champ de date\u202F: afficher les dates saisies'],
      [[['↑'], ['↓']], 'Dans un champ de date\u202F: jour suivant, jour précédent'],
      [[['Alt', '↓']], 'Dans un champ de date\u202F: ouvrir le calendrier'],
    ],
  },
  {
    title: 'Calendrier',
    shortcuts: [
      [[['←'], ['→'], ['↑'], ['↓']], 'Jour voisin, même jour de la semaine voisine'],
      [[['Début'], ['Fin']], 'Lundi, dimanche de la semaine'],
      [[['Page préc.'], ['Page suiv.']], 'Mois précédent, mois suivant (avec Maj\u202F: année)'],
      [[['Entrée'], ['Espace']], 'Choisir le jour\u202F: le premier, puis le dernier de la période'],
      [[['Échap']], 'Fermer sans rien changer'],
    ],
  },
  {
    title: 'Vues',
    shortcuts: [
      [[['Ctrl', 'R'], ['F5']], 'Actualiser la vue affichée'],
      [[['Alt', '←']], 'Sur la page d’un robot\u202F: revenir à la vue d’où elle a été ouverte'],
      [[['←'], ['→'], ['Début'], ['Fin']], 'Sur le graphique d’évolution\u202F: parcourir les points'],
      [[['Échap']], 'Fermer un menu, une bulle ou une boîte de dialogue'],
    ],
  },
  {
    title: 'Fenêtre',
    shortcuts: [
      [[['F1']], 'Cette liste des raccourcis'],
      [[['F11']], 'Plein écran'],
      [[['Ctrl', 'M']], 'Réduire la fenêtre'],
      [[['Ctrl', 'W']], 'Fermer la fenêtre'],
      [[['Ctrl', 'Q']], 'Quitter'],
    ],
  },
];

/** "Raccourcis clavier", opened from the Aide menu or with F1. */
export function ShortcutsDialog({ onClose }: { onClose: () => void }) {
  return (
    <Dialog title="Raccourcis clavier" onCancel={onClose} className="shortcuts-dialog">
      <div className="shortcut-groups">
        {GROUPS.map(({ title, shortcuts }) => (
          <section key={title} className="shortcut-group">
            <h3>{title}</h3>
            <dl>
              {shortcuts.map(([keys, what]) => (
                <Fragment key={what}>
                  <dt>
                    {keys.map((combination, i) => (
                      <Fragment key={i}>
                        {i > 0 && <span className="shortcut-or"> ou </span>}
                        {combination.map((key, j) => (
                          <Fragment key={key}>
                            {j > 0 && '+'}
                            <kbd>{key}</kbd>
                          </Fragment>
                        ))}
                      </Fragment>
                    ))}
                  </dt>
                  <dd>{what}</dd>
                </Fragment>
              ))}
            </dl>
          </section>
        ))}
      </div>
      <div className="dialog-actions">
        <button type="button" className="btn btn-primary" onClick={onClose}>
          Fermer
        </button>
      </div>
    </Dialog>
  );
}
