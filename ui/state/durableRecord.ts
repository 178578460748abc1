import type { PersistStorage } from 'zustand/middleware';
import { readPersistedState, type PersistedState, type RestoredState } from './persistedRecord';
import type { RecordCopy } from './recordCopy';
import { createRecordStorage, MAX_RECORD_LENGTH } from './recordStorage';
import {
  copyNotSavedMessage,
  damagedNotKeptMessage,
  folderProblemMessage,
  recordNotSavedMessage,
  recordTooLargeMessage,
  restoreMessage,
} from './storageMessages';

export interface DurableRecordHooks {
  /** Why the latest change is not saved, or null once saving works again. */
  saveProblem(message: string | null): void;
}

function parseCopy(text: string): RestoredState | null {
  // No record of ours is longer: a larger copy is damage, not a site list.
  if (text.length > MAX_RECORD_LENGTH) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const { state, version } = value as Record<string, unknown>;
  if (typeof version === 'number' && version !== 0) return null;
  if (typeof state !== 'object' || state === null || Array.isArray(state)) return null;
  if ('sites' in state && !Array.isArray((state as Record<string, unknown>).sites)) return null;
  return readPersistedState(state, { sites: [], activeSiteId: null });
}

/**
 * The persisted record made durable: the web view's storage, plus our own copy
 * in the shell's data folder, refreshed after every save that changed the
 * text. At start the copy brings back a record that went missing or became
 * unreadable, and an unreadable record is kept aside before anything replaces
 * it. Every refused save is reported at once.
 */
export function createDurableRecord(copy: RecordCopy | null, hooks: DurableRecordHooks) {
  let recordProblem: string | null = null;
  let copyProblem: string | null = null;
  let reported: string | null = null;
  function report(): void {
    const problem = recordProblem ?? copyProblem;
    if (problem === reported) return;
    reported = problem;
    hooks.saveProblem(problem);
  }

  // Until the start check is done the copy is not written: the page may hold an
  // empty list then, and the copy is what would bring the real one back.
  let copyOpen = false;
  let latestSaved: string | null = null;
  // The last text handed to the copy, written or not: the same text is not
  // tried again (a failed write is retried with the next change).
  let lastCopied: string | null = null;
  let copyPending: string | null = null;
  let copying: Promise<void> | null = null;

  function scheduleCopy(text: string): void {
    latestSaved = text;
    if (!copy || !copyOpen || text === lastCopied || text === copyPending) return;
    copyPending = text;
    copying ??= pumpCopies();
  }

  // One write at a time, and only the newest waiting text is written.
  async function pumpCopies(): Promise<void> {
    while (copy && copyPending !== null) {
      const text = copyPending;
      copyPending = null;
      lastCopied = text;
      try {
        await copy.write(text);
        copyProblem = null;
      } catch (error) {
        copyProblem = copyNotSavedMessage(error);
      }
      report();
    }
    copying = null;
  }

  const records = createRecordStorage(
    {
    saved(text) {
      recordProblem = null;
      report();
      scheduleCopy(text);
    },
    refused(reason, detail, length) {
      recordProblem = reason === 'too-large' ? recordTooLargeMessage(length, MAX_RECORD_LENGTH) : recordNotSavedMessage(detail);
      report();
    },
    },
    copy !== null,
  );

  /**
   * Compares the record read at start with the copy. `restore` lays the copy's
   * sites over the store; the result is the notices for the user.
   */
  async function check(restore: (state: RestoredState) => void): Promise<string[]> {
    if (!copy) return [];
    const start = records.startRead();
    const notices: string[] = [];
    let answer;
    try {
      answer = await copy.read();
    } catch (error) {
      answer = { text: null, folderProblem: null, readProblem: error instanceof Error ? error.message : String(error), setAside: [] };
    }
    if (answer.folderProblem) notices.push(folderProblemMessage(answer.folderProblem));

    let keptAs: string | null = null;
    if (start.status === 'unreadable') {
      try {
        keptAs = await copy.keepDamaged(start.text);
      } catch (error) {
        // Writes stay held: the unreadable record is never replaced unkept.
        notices.push(damagedNotKeptMessage(error));
        return notices;
      }
    }
    copyOpen = true;
    records.release();

    // A copy equal to the record needs no write.
    lastCopied = answer.text;
    const lost = start.status === 'missing' || start.status === 'unreadable';
    const fromCopy = !lost || answer.text === null ? null : parseCopy(answer.text);
    const worthTelling = start.status === 'unreadable' || answer.setAside.length > 0 || (fromCopy?.sites.length ?? 0) > 0;
    if (lost && worthTelling) {
      const usable = fromCopy !== null && (fromCopy.sites.length > 0 || start.status === 'unreadable');
      if (usable) restore(fromCopy);
      notices.push(
        restoreMessage({
          record: start.status === 'missing' ? 'missing' : 'unreadable',
          restored: usable ? fromCopy.sites.length : null,
          keptAs,
          setAside: answer.setAside,
        }),
      );
    } else if (answer.setAside.length > 0) {
      notices.push(`Un fichier de stockage endommagé a été mis de côté (${answer.setAside.map((n) => `« ${n} »`).join(', ')}).`);
    }
    // The copy follows the record from now on, starting with the one read.
    const current = latestSaved ?? (start.status === 'ok' ? start.text : null);
    if (current !== null) scheduleCopy(current);
    return notices;
  }

  return {
    storage: records.storage as PersistStorage<PersistedState> | undefined,
    check,
    /** Settles once the copy writes started so far have ended. */
    whenCopied: () => copying ?? Promise.resolve(),
  };
}
