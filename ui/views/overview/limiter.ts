import { ABORTED } from '../../api/messages';

export interface LimiterOptions {
  /** A task still under way after this long gives its place to the next one and finishes on its own. */
  releaseAfterMs?: number;
  /** Tasks under way at most, places given up included: hanging sites cannot pile up without end. */
  maxInFlight?: number;
}

/**
 * Runs tasks with at most `max` of them holding a place; the others wait
 * their turn in the order they were given. A task that has not settled
 * within `releaseAfterMs` gives up its place (it runs on, until its own time
 * limit), so sites that hang never hold up those that answer. A task whose
 * signal is aborted while it waits is dropped without being started.
 */
export function createLimiter(max: number, { releaseAfterMs = Infinity, maxInFlight = Infinity }: LimiterOptions = {}) {
  let holding = 0;
  let inFlight = 0;
  const waiting: Array<{ start: () => void; signal?: AbortSignal }> = [];

  const next = (): void => {
    while (holding < max && inFlight < maxInFlight && waiting.length > 0) {
      const task = waiting.shift()!;
      if (!task.signal?.aborted) task.start();
    }
  };

  /** `first`: the task goes ahead of those waiting (the second half of a row already begun). */
  return function limit<T>(task: () => Promise<T>, signal?: AbortSignal, first = false): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      const start = (): void => {
        holding += 1;
        inFlight += 1;
        let held = true;
        const release = (): void => {
          if (!held) return;
          held = false;
          holding -= 1;
        };
        const timer = Number.isFinite(releaseAfterMs)
          ? setTimeout(() => {
              release();
              next();
            }, releaseAfterMs)
          : undefined;
        let result: Promise<T>;
        try {
          result = task();
        } catch (error) {
          result = Promise.reject(error);
        }
        result.then(resolve, reject).finally(() => {
          clearTimeout(timer);
          release();
          inFlight -= 1;
          next();
        });
      };
      if (signal?.aborted) {
        reject(new Error(ABORTED));
        return;
      }
      signal?.addEventListener('abort', () => reject(new Error(ABORTED)), { once: true });
      if (first) waiting.unshift({ start, signal });
      else waiting.push({ start, signal });
      next();
    });
  };
}
