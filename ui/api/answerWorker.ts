// The worker that reads the sites' answers: the body is read, parsed and
// bounded here, so a large answer (megabytes of JSON under the caps) never
// holds the window's thread; only the bounded record crosses back.
/// <reference lib="webworker" />
import { readOnThisThread, type KeyedRead } from './keyedRead';
import { platformFetch } from './transport';
import { replyPieces, type WorkerReply, type WorkerRequest } from './workerMessages';

const read = readOnThisThread(platformFetch);
const running = new Map<number, AbortController>();
const scope = self as unknown as DedicatedWorkerGlobalScope;

scope.onmessage = (event: MessageEvent<WorkerRequest>) => {
  const message = event.data;
  if ('cancel' in message) {
    running.get(message.cancel)?.abort();
    return;
  }
  const controller = new AbortController();
  running.set(message.id, controller);
  void run(message.id, message.read, controller.signal).then((replies) => {
    running.delete(message.id);
    if (controller.signal.aborted) return;
    for (const reply of replies) scope.postMessage(reply);
  });
};

async function run(id: number, request: KeyedRead, signal: AbortSignal): Promise<WorkerReply[]> {
  try {
    return replyPieces(id, await read(request, signal));
  } catch (error) {
    const status = typeof (error as { status?: unknown })?.status === 'number' ? (error as { status: number }).status : null;
    return [{ id, ok: false, message: error instanceof Error ? error.message : String(error), status }];
  }
}
