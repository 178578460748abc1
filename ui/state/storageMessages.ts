// Plain-French texts about saving the site list, shown above the views.

import { formatCount } from '../format/count';

function reasonOf(error: unknown): string {
  const reason = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return reason.trim() === '' ? 'raison inconnue' : reason.trim();
}

export function recordTooLargeMessage(length: number, limit: number): string {
  return (
    `La modification n’est pas enregistrée\u202F: la liste des sites occuperait ${formatCount(length)} caractères, ` +
    `au-delà de la limite de ${formatCount(limit)}. Supprimez des sites ou raccourcissez leurs noms\u202F; ` +
    'la liste enregistrée auparavant est intacte.'
  );
}

export function recordNotSavedMessage(error: unknown): string {
  const quota = error instanceof DOMException && (error.name === 'QuotaExceededError' || error.code === 22);
  const why = quota ? 'le stockage de l’application est plein' : reasonOf(error);
  return `La modification n’est pas enregistrée (${why})\u202F: elle sera perdue à la fermeture de l’application.`;
}

export function copyNotSavedMessage(error: unknown): string {
  return `La copie de sauvegarde de la liste des sites n’a pas pu être écrite (${reasonOf(error)}).`;
}

export function folderProblemMessage(problem: string): string {
  return `Les changements ne peuvent pas être enregistrés\u202F: ${problem}. Ils seront perdus à la fermeture de l’application.`;
}

export function damagedNotKeptMessage(error: unknown): string {
  return (
    `La liste des sites enregistrée est illisible et n’a pas pu être mise de côté (${reasonOf(error)})\u202F: ` +
    'elle n’est pas remplacée, et les changements de cette session ne seront pas enregistrés.'
  );
}

export interface RestoreReport {
  /** How the web view's record stood at start. */
  record: 'missing' | 'unreadable';
  /** Sites brought back from the copy; null when no usable copy was found. */
  restored: number | null;
  /** The unreadable record's new name, when it was kept aside. */
  keptAs: string | null;
  /** Storage files the shell set aside. */
  setAside: string[];
}

export function restoreMessage({ record, restored, keptAs, setAside }: RestoreReport): string {
  const how = record === 'missing' ? 'absente' : 'illisible';
  let text =
    restored === null
      ? `La liste des sites enregistrée était ${how} et aucune copie de sauvegarde utilisable n’a été trouvée\u202F: elle n’a pas pu être rétablie.`
      : `La liste des sites enregistrée était ${how}\u202F: elle a été rétablie depuis la copie de sauvegarde ` +
        `(${formatCount(restored)}\u00a0site${restored > 1 ? 's' : ''}).`;
  if (setAside.length > 0) text += ` Le fichier de stockage endommagé a été mis de côté (${setAside.map((n) => `«\u00a0${n}\u00a0»`).join(', ')}).`;
  if (keptAs) text += ` L’enregistrement illisible a été gardé sous «\u00a0${keptAs}\u00a0».`;
  return text;
}
