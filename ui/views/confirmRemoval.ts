/** Asks the modal question before a site is removed; true when the user confirms. */
export function confirmRemoval(): boolean {
  return window.confirm('Supprimer ce site ?');
}
