// Texts shown next to the site form when the keychain fails. The host's own
// reason is added in parentheses, with the key masked in case it echoes it.

function unavailable(error: unknown, key: string): string {
  let reason = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  if (key !== '') reason = reason.split(key).join('•••');
  reason = reason.trim();
  return `Le trousseau du système est indisponible${reason === '' ? '' : ` (${reason})`}`;
}

export function keyNotSavedMessage(siteName: string, error: unknown, key: string): string {
  return `${unavailable(error, key)}\u202F: la clé API du site « ${siteName} » est gardée en mémoire pour cette session seulement.`;
}

export function keyNotReadMessage(siteName: string, error: unknown): string {
  return `${unavailable(error, '')}\u202F: la clé API du site « ${siteName} » n’a pas pu être lue\u202F; ses requêtes seront refusées.`;
}

export function keyNotDeletedMessage(siteName: string, error: unknown): string {
  return `${unavailable(error, '')}\u202F: la clé API du site supprimé « ${siteName} » n’a pas pu en être effacée.`;
}
