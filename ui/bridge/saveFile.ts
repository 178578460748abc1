// Hands a file the page built to the shell, which asks the user where to save
// it through the desktop's own dialog and writes it there. The page never
// names a path.

import { invoke } from './host';

/**
 * The engine's own encoder, off the page's thread: the loop below held the
 * window over a second for a 2.5 MB export in the web view.
 */
function base64Natively(bytes: Uint8Array): Promise<string> | null {
  if (typeof FileReader !== 'function' || typeof Blob !== 'function') return null;
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const url = String(reader.result);
      resolve(url.slice(url.indexOf(',') + 1));
    };
    reader.onerror = () => reject(reader.error ?? new Error('encodage impossible'));
    reader.readAsDataURL(new Blob([bytes as Uint8Array<ArrayBuffer>]));
  });
}

function base64(bytes: Uint8Array): string {
  let binary = '';
  // In slices: String.fromCharCode with millions of arguments overflows the stack.
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

const encoded = async (bytes: Uint8Array): Promise<string> => (await base64Natively(bytes)) ?? base64(bytes);

const pathOf = (answer: { path?: unknown } | null): string | null => (answer && typeof answer.path === 'string' ? answer.path : null);

/** The path written, or null when the user dismissed the dialog. Rejects with the shell's message. */
export async function saveFile(suggestedName: string, content: string | Uint8Array): Promise<string | null> {
  const bytes = typeof content === 'string' ? new TextEncoder().encode(content) : content;
  const answer = await invoke<{ path?: unknown } | null>('dialog_save_file', { name: suggestedName, data: await encoded(bytes) });
  return pathOf(answer);
}

/** Bytes per piece sent to the shell: under its 1,000,000 per piece. */
export const SAVE_PIECE_BYTES = 512 * 1024;

/** Appends text to a file being written; resolves once the shell has it. */
export type WriteText = (text: string) => Promise<void>;

/**
 * A file too big for one message, written as it is built: the dialog is asked
 * once, `produce` hands its text piece by piece, and the file takes its place
 * only once `produce` is done. If `produce` fails, nothing is left and its
 * error is the answer. The path written, or null when the user dismissed the
 * dialog (`produce` is then never called).
 */
export async function saveStreamed(suggestedName: string, produce: (write: WriteText) => Promise<void>): Promise<string | null> {
  const opened = await invoke<{ handle?: unknown } | null>('dialog_save_stream_open', { name: suggestedName });
  if (!opened || typeof opened.handle !== 'string') return null;
  const handle = opened.handle;
  const encoder = new TextEncoder();
  const send = async (bytes: Uint8Array): Promise<void> => {
    for (let at = 0; at < bytes.length; at += SAVE_PIECE_BYTES) {
      await invoke('dialog_save_stream_append', { handle, data: await encoded(bytes.subarray(at, at + SAVE_PIECE_BYTES)) });
    }
  };
  try {
    await produce((text) => send(encoder.encode(text)));
    return pathOf(await invoke<{ path?: unknown } | null>('dialog_save_stream_commit', { handle }));
  } catch (error) {
    // The shell removes what was written; its own refusal is the error worth showing.
    await invoke('dialog_save_stream_abort', { handle }).catch(() => undefined);
    throw error;
  }
}
