import type { PersistStorage, StorageValue } from 'zustand/middleware';
import type { PersistedState } from './persistedRecord';

/**
 * The longest record written, in characters. The web view's storage takes
 * about 5 MB per origin; a record that would pass it is refused with a message
 * rather than by the engine, and the limit leaves room for 10,000 sites.
 */
export const MAX_RECORD_LENGTH = 2_000_000;

/** How the record stood when the page started. */
export type StartRead =
  | { status: 'ok'; text: string }
  | { status: 'missing' }
  | { status: 'unreadable'; text: string }
  | { status: 'unavailable' };

export interface RecordStorageEvents {
  /** The web view's storage took this text. */
  saved(text: string): void;
  /** A write was refused: too large, storage full, or storage failing. */
  refused(reason: 'too-large' | 'failed', detail: unknown, length: number): void;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// Only this program writes the record, so anything it would not have written
// is damage: not JSON, another version, no state object, or sites that are
// not a list.
function readable(value: unknown): boolean {
  if (!isObject(value) || !isObject(value.state)) return false;
  if (typeof value.version === 'number' && value.version !== 0) return false;
  return !('sites' in value.state) || Array.isArray(value.state.sites);
}

export interface RecordStorage {
  /** Absent when local storage cannot be opened: the store then keeps its state in memory. */
  storage: PersistStorage<PersistedState> | undefined;
  /** The record as read at start (the first read). */
  startRead(): StartRead;
  /** Lets held writes through, the latest first and only. */
  release(): void;
}

/**
 * With `holdUnreadable`, a record found unreadable at start holds every write
 * back until `release`, so it can be kept aside before anything replaces it.
 */
export function createRecordStorage(events: RecordStorageEvents, holdUnreadable = false): RecordStorage {
  let start: StartRead | null = null;
  let held = false;
  let heldWrite: { name: string; text: string } | null = null;

  function local(): Storage {
    const storage = globalThis.localStorage;
    if (!storage) throw new Error('local storage unavailable');
    return storage;
  }

  let last: { sites: unknown; activeSiteId: string | null; version: number | undefined; text: string } | null = null;
  let available = true;
  try {
    local();
  } catch {
    available = false;
  }

  function write(name: string, text: string): void {
    if (text.length > MAX_RECORD_LENGTH) {
      events.refused('too-large', null, text.length);
      return;
    }
    if (held) {
      heldWrite = { name, text };
      return;
    }
    try {
      local().setItem(name, text);
    } catch (error) {
      events.refused('failed', error, text.length);
      return;
    }
    events.saved(text);
  }

  const storage: PersistStorage<PersistedState> = {
    getItem(name) {
      let text: string | null;
      try {
        text = local().getItem(name);
      } catch {
        start ??= { status: 'unavailable' };
        return null;
      }
      if (text === null) {
        start ??= { status: 'missing' };
        return null;
      }
      const first = start === null;
      let value: unknown;
      try {
        value = JSON.parse(text);
      } catch {
        value = undefined;
      }
      start ??= value !== undefined && readable(value) ? { status: 'ok', text } : { status: 'unreadable', text };
      if (first && start.status === 'unreadable' && holdUnreadable) held = true;
      return value === undefined ? null : (value as StorageValue<PersistedState>);
    },
    setItem(name, value) {
      // Same list and active site as the last write: same text, not serialised again.
      const { sites, activeSiteId } = value.state;
      if (last === null || last.sites !== sites || last.activeSiteId !== activeSiteId || last.version !== value.version) {
        last = { sites, activeSiteId, version: value.version, text: JSON.stringify(value) };
      }
      write(name, last.text);
    },
    removeItem(name) {
      local().removeItem(name);
    },
  };

  return {
    storage: available ? storage : undefined,
    startRead: () => start ?? { status: available ? 'missing' : 'unavailable' },
    release() {
      held = false;
      const pending = heldWrite;
      heldWrite = null;
      if (pending) write(pending.name, pending.text);
    },
  };
}
