import type { KeyedRead } from './keyedRead';

export type WorkerRequest = { id: number; read: KeyedRead } | { cancel: number };

/** A refusal keeps its HTTP status, so the page can tell a refused key from a failure. */
export type WorkerReply = { id: number; ok: true; value: unknown } | { id: number; ok: false; message: string; status: number | null };
