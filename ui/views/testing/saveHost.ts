// A stand-in for the shell's message handler in view tests: it takes every
// host command the page sends and answers each as the test says.

export interface SentCommand {
  command: string;
  args: { name: string; data: string; handle?: string };
}

export type HostAnswer = (message: SentCommand) => unknown;

/** The user chose a place and every write went through; a streamed file's pieces are all taken. */
export const SAVED: HostAnswer = (message) => {
  if (message.command === 'dialog_save_stream_open') return { ok: true, value: { handle: 'export-1' } };
  if (message.command === 'dialog_save_stream_append' || message.command === 'dialog_save_stream_abort') return { ok: true, value: null };
  return { ok: true, value: { path: '/home/u/Documents/x.csv' } };
};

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

const bytesOf = (data: string): Uint8Array => Uint8Array.from(atob(data), (c) => c.charCodeAt(0));

/** A saved file's text as the shell received it, byte-order mark kept. */
export function savedText(data: string): string {
  return new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytesOf(data));
}

/** A streamed file's text, its pieces put end to end (a piece may end inside a character). */
export function streamedText(sent: readonly SentCommand[]): string {
  const pieces = sent.filter((m) => m.command === 'dialog_save_stream_append').map((m) => bytesOf(m.args.data));
  const whole = new Uint8Array(pieces.reduce((n, p) => n + p.length, 0));
  pieces.reduce((at, p) => (whole.set(p, at), at + p.length), 0);
  return new TextDecoder('utf-8', { ignoreBOM: true }).decode(whole);
}
