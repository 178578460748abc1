import { afterEach, describe, expect, test } from 'vitest';
import { HostError } from '../bridge/host';
import { defaultKeyVault, hostKeyVault, memoryKeyVault } from './keyVault';

type Reply = { ok: true; value: unknown } | { ok: false; error: string };

// Stands in for the native shell's message handler, the only thing this side can see of it.
function installHost(reply: (command: string, args: Record<string, unknown>) => Reply): string[] {
  const messages: string[] = [];
  (globalThis as Record<string, unknown>).webkit = {
    messageHandlers: {
      host: {
        async postMessage(message: string) {
          messages.push(message);
          const { command, args } = JSON.parse(message) as { command: string; args: Record<string, unknown> };
          return JSON.stringify(reply(command, args));
        },
      },
    },
  };
  return messages;
}

afterEach(() => {
  delete (globalThis as Record<string, unknown>).webkit;
});

test('the memory vault keeps, replaces and forgets keys', async () => {
  const vault = memoryKeyVault();
  expect(await vault.get('a')).toBeNull();
  await vault.set('a', 'k1');
  await vault.set('a', 'k2');
  expect(await vault.get('a')).toBe('k2');
  await vault.delete('a');
  expect(await vault.get('a')).toBeNull();
});

describe('host vault', () => {
  test('sends the credential commands with the site id', async () => {
    const messages = installHost((command) => ({ ok: true, value: command === 'credentials_get' ? 'k' : null }));
    const vault = hostKeyVault();
    expect(await vault.get('id-1')).toBe('k');
    await vault.set('id-1', 'nouvelle');
    await vault.delete('id-1');
    expect(messages).toEqual([
      '{"command":"credentials_get","args":{"id":"id-1"}}',
      '{"command":"credentials_set","args":{"id":"id-1","key":"nouvelle"}}',
      '{"command":"credentials_delete","args":{"id":"id-1"}}',
    ]);
  });

  test.each([null, 42, { key: 'k' }])('reads %j from the host as no key', async (value) => {
    installHost(() => ({ ok: true, value }));
    expect(await hostKeyVault().get('id-1')).toBeNull();
  });

  test('a refusal rejects with the host’s reason', async () => {
    installHost(() => ({ ok: false, error: 'trousseau verrouillé' }));
    const error = await hostKeyVault().set('id-1', 'k').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(HostError);
    expect((error as Error).message).toBe('trousseau verrouillé');
  });

  test('is the default only inside the shell', async () => {
    await defaultKeyVault().set('id-1', 'k');
    const messages = installHost(() => ({ ok: true, value: null }));
    await defaultKeyVault().set('id-1', 'k');
    expect(messages).toHaveLength(1);
  });
});
