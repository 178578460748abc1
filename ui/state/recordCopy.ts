import { hostAvailable, invoke } from '../bridge/host';

/** What the shell tells at start about its copy of the record and its data folder. */
export interface CopyAnswer {
  /** The copy's text, or null when there is none yet. */
  text: string | null;
  /** Why the data folder cannot take writes, or null when it can. */
  folderProblem: string | null;
  /** Why the copy could not be read, or null. */
  readProblem: string | null;
  /** Web-view storage files the shell found damaged and renamed before the page started. */
  setAside: string[];
}

/**
 * Our own copy of the persisted record, kept by the shell in a file of the data
 * folder, outside the web view's storage. Every operation may reject.
 */
export interface RecordCopy {
  read(): Promise<CopyAnswer>;
  write(text: string): Promise<void>;
  /** Keeps a record that could not be read under a dated name; resolves with that name. */
  keepDamaged(text: string): Promise<string>;
}

function text(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

export function hostRecordCopy(): RecordCopy {
  return {
    async read() {
      const answer = (await invoke<Record<string, unknown> | null>('record_copy_read')) ?? {};
      return {
        text: text(answer.text),
        folderProblem: text(answer.folder_problem),
        readProblem: text(answer.read_problem),
        setAside: Array.isArray(answer.set_aside) ? answer.set_aside.filter((n): n is string => typeof n === 'string') : [],
      };
    },
    async write(record) {
      await invoke('record_copy_write', { text: record });
    },
    async keepDamaged(record) {
      return String(await invoke('record_keep_damaged', { text: record }));
    },
  };
}

/** Inside the shell the host keeps the copy; elsewhere (a plain browser, tests) there is none. */
export function defaultRecordCopy(): RecordCopy | null {
  return hostAvailable() ? hostRecordCopy() : null;
}
