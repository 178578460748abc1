import { truncateForDisplay } from '../../format';
import { askConfirmation } from '../dialog/confirm';

/**
 * Asks before the stored key goes to another origin than the one it was
 * given for: a mistyped address must not receive it. True when the user
 * agrees; "Annuler" has the focus and Escape answers it.
 */
export function confirmKeyOrigin(to: string, from: string): Promise<boolean> {
  return askConfirmation({
    title: `Envoyer la clé enregistrée à ${truncateForDisplay(to, 80)}\u202F?`,
    message: `La clé de ce site a été donnée pour ${truncateForDisplay(from, 80)}. Sans votre accord, elle n’est envoyée nulle part ailleurs.`,
    confirmLabel: 'Envoyer la clé',
  });
}
