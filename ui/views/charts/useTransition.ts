import { useEffect, useReducer, useRef } from 'react';
import { ease } from './easing';

interface Timing {
  /** Length of the movement in milliseconds. */
  duration: number;
  /** Wait before it starts, in milliseconds. */
  delay?: number;
}

export interface Transition<T> {
  /** What was shown before the value changed; undefined on the first drawing. */
  from: T | undefined;
  to: T;
  /** Eased progress from 0 to 1. */
  progress: number;
  done: boolean;
}

interface Run<T> {
  from: T | undefined;
  to: T;
  startsAt: number;
}

/**
 * Moves from the previous value to `value` whenever `value` changes (by
 * identity), redrawing once a frame until the movement ends. Callers pass a
 * value that keeps its identity while its contents stay the same (see
 * useSameValue), so a refresh that brings nothing new draws nothing new.
 */
export function useTransition<T>(value: T, { duration, delay = 0 }: Timing): Transition<T> {
  const run = useRef<Run<T> | null>(null);
  if (run.current === null || run.current.to !== value) {
    run.current = { from: run.current?.to, to: value, startsAt: performance.now() + delay };
  }
  const { from, to, startsAt } = run.current;
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const elapsed = performance.now() - startsAt;
  const fraction = duration > 0 ? Math.min(1, Math.max(0, elapsed / duration)) : 1;
  const done = fraction >= 1;

  useEffect(() => {
    if (done) return undefined;
    let frame = requestAnimationFrame(function step() {
      redraw();
      if (performance.now() - startsAt < duration) frame = requestAnimationFrame(step);
    });
    return () => cancelAnimationFrame(frame);
  }, [done, startsAt, duration]);

  return { from, to, progress: ease(fraction), done };
}
