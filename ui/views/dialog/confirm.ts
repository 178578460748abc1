// Every confirmation the page asks goes through here, and the one
// ConfirmHost in the frame shows it: a question at a time, answered by a
// promise, in our own dialog rather than the engine's.
import { useSyncExternalStore } from 'react';

export interface ConfirmRequest {
  title: string;
  message?: string;
  /** The confirming button's text ("Supprimer"); the other is always "Annuler". */
  confirmLabel: string;
  /** The confirmation destroys something: its button is drawn in the danger colour. */
  danger?: boolean;
}

interface Pending extends ConfirmRequest {
  answer: (confirmed: boolean) => void;
}

let queue: Pending[] = [];
const listeners = new Set<() => void>();

function changed(next: Pending[]): void {
  queue = next;
  listeners.forEach((listener) => listener());
}

/** Asks the question; resolves to true when the user confirms, false when they cancel. */
export function askConfirmation(request: ConfirmRequest): Promise<boolean> {
  return new Promise((resolve) => {
    const pending: Pending = {
      ...request,
      answer: (confirmed) => {
        changed(queue.filter((item) => item !== pending));
        resolve(confirmed);
      },
    };
    changed([...queue, pending]);
  });
}

/** The question shown now, if any. */
export function useConfirmation(): Pending | null {
  return useSyncExternalStore(
    (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    () => queue[0] ?? null,
  );
}
