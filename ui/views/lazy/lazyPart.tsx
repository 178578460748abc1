import { useEffect, useReducer, type ComponentType } from 'react';
import { CircleAlert, RefreshCw } from 'lucide-react';

/** The French notice of a part of the page whose script could not be loaded. */
export const LOAD_FAILED_TEXT = 'Cette partie de la page n’a pas pu être chargée.';

type Loader<P> = () => Promise<ComponentType<P>>;

interface Slot<P> {
  component: ComponentType<P> | null;
  pending: Promise<void> | null;
  failed: boolean;
  /** Components waiting for the load to end, redrawn when it does. */
  waiting: Set<() => void>;
}

/**
 * A component whose script is loaded the first time it is drawn and kept
 * afterwards. While the script arrives (from the bundle in memory: a few
 * milliseconds) nothing is drawn in its place, so the page neither flashes a
 * spinner nor moves. A failed load (the page's process restarted under it,
 * say) shows a notice with « Réessayer », which asks for the script again;
 * the failure is not kept, unlike React.lazy, which would keep it for good.
 */
export type LazyPart<P> = ComponentType<P> & {
  /** Starts loading the script now, ahead of the first drawing; a failure is left for that drawing to show. */
  preload(): Promise<void>;
};

export function lazyPart<P extends object>(load: Loader<P>, fallbackClass = 'lazy-pending'): LazyPart<P> {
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
    useEffect(() => {
      slot.waiting.add(redraw);
      // Ended between the first drawing and this effect: draw the outcome now.
      if (!slot.pending) redraw();
      return () => void slot.waiting.delete(redraw);
    }, []);
    if (slot.component) {
      const Loaded = slot.component;
      return <Loaded {...props} />;
    }
    if (slot.failed && !slot.pending) {
      return (
        <div className="alert alert-error" role="alert">
          <CircleAlert size={18} className="icon-fixed" />
          <div className="alert-body">
            <span className="alert-message">{LOAD_FAILED_TEXT}</span>
          </div>
          <button
            type="button"
            className="btn btn-secondary btn-small"
            onClick={() => {
              begin();
              redraw();
            }}
          >
            <RefreshCw size={14} />
            Réessayer
          </button>
        </div>
      );
    }
    begin();
    return <div className={fallbackClass} aria-busy="true" />;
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
