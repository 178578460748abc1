import { truncateForDisplay } from '../format';
import { askConfirmation } from './dialog/confirm';

/** Asks before a site is removed, naming it; true when the user confirms. */
export function confirmRemoval(name: string): Promise<boolean> {
  return askConfirmation({
    title: `Supprimer «\u202F${truncateForDisplay(name, 80)}\u202F»\u202F?`,
    message: 'Le site quitte la liste et sa clé API est effacée du trousseau. Les visites enregistrées sur le site lui-même ne sont pas touchées.',
    confirmLabel: 'Supprimer',
    danger: true,
  });
}
