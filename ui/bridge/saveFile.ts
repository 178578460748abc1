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

/** The path written, or null when the user dismissed the dialog. Rejects with the shell's message. */
export async function saveFile(suggestedName: string, content: string | Uint8Array): Promise<string | null> {
  const bytes = typeof content === 'string' ? new TextEncoder().encode(content) : content;
  const data = (await base64Natively(bytes)) ?? base64(bytes);
  const answer = await invoke<{ path?: unknown } | null>('dialog_save_file', { name: suggestedName, data });
  return answer && typeof answer.path === 'string' ? answer.path : null;
}
