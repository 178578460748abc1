// Hands keyed reads to the answer worker. Where no worker can be started
// (tests, an engine without workers, a worker that failed to load) the reads
// run on the page's thread instead, so the page works either way.
import { SiteRefusal } from './fetchWithAuth';
import { ABORTED } from './messages';
import { readOnThisThread, type KeyedRead, type KeyedReader } from './keyedRead';
import { platformFetch } from './transport';
import { createPieceJoiner, type WorkerReply, type WorkerRequest } from './workerMessages';

interface Pending {
  read: KeyedRead;
  pieces: ReturnType<typeof createPieceJoiner>;
  signal?: AbortSignal;
  resolve: (value: unknown) => void;
  reject: (error: Error) => void;
}

export function offThreadReader(): KeyedReader {
  const inThread = readOnThisThread(platformFetch);
  let worker: Worker | null = null;
  let broken = typeof Worker !== 'function';
  let nextId = 1;
  const pending = new Map<number, Pending>();

  function settle(reply: WorkerReply): void {
    const call = pending.get(reply.id);
    if (!call) return;
    if ('list' in reply) {
      call.pieces.add(reply);
      return;
    }
    pending.delete(reply.id);
    if (reply.ok) call.resolve(call.pieces.finish(reply.json));
    else call.reject(reply.status === null ? new Error(reply.message) : new SiteRefusal(reply.message, reply.status));
  }

  // A worker that cannot run: what it was given is read here instead.
  function giveUp(): void {
    broken = true;
    worker?.terminate();
    worker = null;
    const waiting = [...pending.values()];
    pending.clear();
    for (const call of waiting) inThread(call.read, call.signal).then(call.resolve, call.reject);
  }

  function started(): Worker | null {
    if (worker || broken) return worker;
    try {
      worker = new Worker(new URL('./answerWorker.ts', import.meta.url), { type: 'module' });
    } catch {
      broken = true;
      return null;
    }
    worker.onmessage = (event: MessageEvent<WorkerReply>) => settle(event.data);
    worker.onerror = () => giveUp();
    return worker;
  }

  return (read, signal) => {
    const running = started();
    if (!running) return inThread(read, signal);
    if (signal?.aborted) return Promise.reject(new Error(ABORTED));
    const id = nextId++;
    return new Promise<unknown>((resolve, reject) => {
      pending.set(id, { read, pieces: createPieceJoiner(), signal, resolve, reject });
      signal?.addEventListener(
        'abort',
        () => {
          if (!pending.delete(id)) return;
          worker?.postMessage({ cancel: id } satisfies WorkerRequest);
          reject(new Error(ABORTED));
        },
        { once: true },
      );
      running.postMessage({ id, read } satisfies WorkerRequest);
    });
  };
}
