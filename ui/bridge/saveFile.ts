// Hands a file the page built to the shell, which asks the user where to save
// it through the desktop's own dialog and writes it there. The page never
// names a path.

import { invoke } from './host';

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
  const answer = await invoke<{ path?: unknown } | null>('dialog_save_file', { name: suggestedName, data: base64(bytes) });
  return answer && typeof answer.path === 'string' ? answer.path : null;
}
