import { useEffect, useReducer, useRef, type ComponentType } from 'react';
import { ErrorAlert } from '../ErrorAlert';

/** The French notice of a part of the page whose script could not be loaded. */
export const LOAD_FAILED_TEXT = 'Cette partie de la page n’a pas pu être chargée.';

type Loader<P> = () => Promise<ComponentType<P>>;

export type LazyPart<P> = ComponentType<P> & {
  /** Starts loading the script now, ahead of the first drawing; a failure is left for that drawing to show. */
  preload(): Promise<void>;
};

interface Slot<P> {
  component: ComponentType<P> | null;
  pending: Promise<void> | null;
  failed: boolean;
  /** Drawings waiting for the load to end, redrawn when it does. */
  waiting: Set<() => void>;
}

/**
 * A component whose script is loaded the first time it is drawn and kept
 * afterwards. While the script arrives (from the bundle in memory: a few
 * milliseconds) nothing is drawn in its place, so the page neither flashes a
 * spinner nor moves. A failed load (the page's process restarted under it,
 * say) shows a notice with « Réessayer », which asks for the script again:
 * the failure is not kept, as React.lazy would keep it for good.
 */
export function lazyPart<P extends object>(load: Loader<P>): LazyPart<P> {
  const slot: Slot<P> = { component: null, pending: null, failed: false, waiting: new Set() };

  function begin(): void {
    if (slot.pending || slot.component) return;
    slot.failed = false;
    slot.pending = load().then(
      (component) => {
        slot.component = component;
      },
      (error: unknown) => {
        console.error('a part of the page could not be loaded', error);
        slot.failed = true;
      },
    );
    void slot.pending.finally(() => {
      slot.pending = null;
      for (const redraw of [...slot.waiting]) redraw();
    });
  }

  function LazyPart(props: P) {
    const [, redraw] = useReducer((n: number) => n + 1, 0);
    const drewPlaceholder = useRef(false);
    useEffect(() => {
      slot.waiting.add(redraw);
      // The load ended between the placeholder's drawing and this effect: draw its outcome now.
      if (drewPlaceholder.current && !slot.pending) redraw();
      return () => void slot.waiting.delete(redraw);
    }, []);
    drewPlaceholder.current = false;
    if (slot.component) {
      const Loaded = slot.component;
      return <Loaded {...props} />;
    }
    if (slot.failed && !slot.pending) {
      return (
        <ErrorAlert
          message={LOAD_FAILED_TEXT}
          onRetry={() => {
            begin();
            redraw();
          }}
        />
      );
    }
    begin();
    drewPlaceholder.current = true;
    return <div className="lazy-pending" aria-busy="true" />;
  }
  LazyPart.displayName = 'LazyPart';

  // A warm-up that fails is forgotten: the first drawing asks again and shows its own failure.
  const preload = (): Promise<void> => {
    if (slot.component) return Promise.resolve();
    if (slot.pending) return slot.pending;
    return load().then(
      (component) => {
        slot.component ??= component;
      },
      () => undefined,
    );
  };
  return Object.assign(LazyPart, { preload });
}
