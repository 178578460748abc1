import { hostAvailable, invoke } from '../bridge/host';

/** Where the sites' API keys live, one entry per site id. Every operation may reject. */
export interface KeyVault {
  /** The stored key, or null when the site has none. */
  get(id: string): Promise<string | null>;
  set(id: string, key: string): Promise<void>;
  delete(id: string): Promise<void>;
}

/** Keeps keys for the life of the page only: used outside the native shell. */
export function memoryKeyVault(initial: Record<string, string> = {}): KeyVault {
  const keys = new Map(Object.entries(initial));
  return {
    async get(id) {
      return keys.get(id) ?? null;
    },
    async set(id, key) {
      keys.set(id, key);
    },
    async delete(id) {
      keys.delete(id);
    },
  };
}

/** The system keychain, reached through the native shell's credential commands. */
export function hostKeyVault(): KeyVault {
  return {
    async get(id) {
      const key = await invoke<unknown>('credentials_get', { id });
      return typeof key === 'string' ? key : null;
    },
    async set(id, key) {
      await invoke('credentials_set', { id, key });
    },
    async delete(id) {
      await invoke('credentials_delete', { id });
    },
  };
}

export function defaultKeyVault(): KeyVault {
  return hostAvailable() ? hostKeyVault() : memoryKeyVault();
}
