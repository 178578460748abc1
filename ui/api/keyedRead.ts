// One keyed request (a GET, or a POST of a JSON body), read and turned into its record. The description is plain
// data, so it can be handed to the worker as is.
import { fetchWithAuth, type QueryParams, type SiteAccess } from './fetchWithAuth';
import { readAnswer, type AnswerKind } from './answerKinds';
import type { FetchLike } from './transport';

export interface KeyedRead {
  site: SiteAccess;
  path: string;
  params: QueryParams;
  kind: AnswerKind;
  /** Items of a page kept at most; the rest of the answer's list is not read. */
  maxItems?: number;
  /** A JSON body: the request is then a POST. */
  body?: string;
  timeLimitMs: number;
  maxBodyBytes: number;
}

/** Runs a keyed read; the signal abandons it (the view was left, or the same load started again). */
export type KeyedReader = (read: KeyedRead, signal?: AbortSignal) => Promise<unknown>;

/** Reads on the calling thread. */
export function readOnThisThread(fetchImpl: FetchLike): KeyedReader {
  return async (read, signal) => {
    const limits = { timeLimitMs: () => read.timeLimitMs, maxBodyBytes: read.maxBodyBytes };
    const answer = await fetchWithAuth(read.site, read.path, read.params, fetchImpl, limits, signal, read.body);
    return readAnswer(read.kind, answer, read.maxItems);
  };
}
