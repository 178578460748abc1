// A stand-in for the shell's message handler in view tests: it takes every
// host command the page sends and answers each as the test says.

export interface SentCommand {
  command: string;
  args: { name: string; data: string };
}

export type HostAnswer = (message: SentCommand) => unknown;

export const SAVED: HostAnswer = () => ({ ok: true, value: { path: '/home/u/Documents/x.csv' } });

/** Installs the handler; `sent` fills as commands arrive. Remove it with `uninstallHost`. */
export function installHost(answer: () => HostAnswer = () => SAVED): { sent: SentCommand[] } {
  const sent: SentCommand[] = [];
  (globalThis as Record<string, unknown>).webkit = {
    messageHandlers: {
      host: {
        postMessage: async (text: string) => {
          const message = JSON.parse(text) as SentCommand;
          sent.push(message);
          return JSON.stringify(answer()(message));
        },
      },
    },
  };
  return { sent };
}

export function uninstallHost(): void {
  delete (globalThis as Record<string, unknown>).webkit;
}

/** A saved file's text as the shell received it, byte-order mark kept. */
export function savedText(data: string): string {
  return new TextDecoder('utf-8', { ignoreBOM: true }).decode(Uint8Array.from(atob(data), (c) => c.charCodeAt(0)));
}
