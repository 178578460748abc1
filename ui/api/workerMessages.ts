import type { KeyedRead } from './keyedRead';

export type WorkerRequest = { id: number; read: KeyedRead } | { cancel: number };

/**
 * A record comes back in pieces of JSON text, each read by the page in its
 * own turn: a record's lists (thousands of elements, megabytes of text) in
 * batches of at most `PIECE_CHARACTERS`, then the rest of the record, which
 * ends the reply. Handed over whole, a 10 MB record held the page's thread
 * for over 100 ms, however it was sent (a structured clone of the record
 * 235 ms, of its JSON text 40 to 65 ms plus 40 ms to parse it; measured in
 * the web view). A refusal keeps its HTTP status, so the page can tell a
 * refused key from a failure.
 */
export type WorkerReply =
  | { id: number; list: string; json: string }
  | { id: number; ok: true; json: string }
  | { id: number; ok: false; message: string; status: number | null };

export const PIECE_CHARACTERS = 256 * 1024;

/** A record as replies: each list of an object record in batches, then the rest. */
export function replyPieces(id: number, value: unknown, pieceCharacters = PIECE_CHARACTERS): WorkerReply[] {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return [{ id, ok: true, json: JSON.stringify(value ?? null) }];
  const rest: Record<string, unknown> = {};
  const replies: WorkerReply[] = [];
  for (const [key, member] of Object.entries(value)) {
    if (!Array.isArray(member)) {
      rest[key] = member;
      continue;
    }
    // The member keeps its place in the record; its elements follow in batches.
    rest[key] = [];
    let batch: string[] = [];
    let size = 0;
    const flush = () => {
      if (batch.length > 0) replies.push({ id, list: key, json: `[${batch.join(',')}]` });
      batch = [];
      size = 0;
    };
    for (const element of member) {
      const text = JSON.stringify(element ?? null);
      if (size + text.length > pieceCharacters) flush();
      batch.push(text);
      size += text.length + 1;
    }
    flush();
  }
  replies.push({ id, ok: true, json: JSON.stringify(rest) });
  return replies;
}

/** Gathers one reply's pieces on the page's side, each read in its own turn. */
export function createPieceJoiner() {
  const lists = new Map<string, unknown[]>();
  return {
    add(piece: { list: string; json: string }): void {
      const list = lists.get(piece.list) ?? [];
      for (const element of JSON.parse(piece.json) as unknown[]) list.push(element);
      lists.set(piece.list, list);
    },
    /** The whole record, from the last reply's text. */
    finish(json: string): unknown {
      const value = JSON.parse(json) as unknown;
      if (typeof value === 'object' && value !== null && !Array.isArray(value)) Object.assign(value, Object.fromEntries(lists));
      return value;
    },
  };
}
