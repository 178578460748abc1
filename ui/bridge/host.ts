// The one way the page reaches the native shell. The shell registers a script
// message handler named "host" that answers each message with a reply; every
// message names a command that the shell checks against its permission table
// before acting. Outside the shell (tests, a plain browser) there is no host.

export type HostReply = { ok: true; value: unknown } | { ok: false; error: string };

interface HostHandler {
  postMessage(message: string): Promise<unknown>;
}

function handler(): HostHandler | null {
  const w = globalThis as unknown as {
    webkit?: { messageHandlers?: { host?: HostHandler } };
  };
  return w.webkit?.messageHandlers?.host ?? null;
}

export function hostAvailable(): boolean {
  return handler() !== null;
}

export class HostError extends Error {}

/** Sends one command to the shell and resolves with its value, or rejects with a HostError. */
export async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const h = handler();
  if (!h) throw new HostError('hôte indisponible');
  const raw = await h.postMessage(JSON.stringify({ command, args }));
  const reply = (typeof raw === 'string' ? JSON.parse(raw) : raw) as HostReply;
  if (!reply || typeof reply !== 'object') throw new HostError('réponse invalide de l’hôte');
  if (!reply.ok) throw new HostError(reply.error);
  return reply.value as T;
}
