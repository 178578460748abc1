import { useMemo } from 'react';

/** When `figures` last became another record: the moment a view's answer arrived; null before any. */
export function useArrivalTime(figures: unknown): number | null {
  return useMemo(() => (figures === null || figures === undefined ? null : Date.now()), [figures]);
}

/** "mis à jour à 11 h 35": the local time of a moment (milliseconds since the epoch). */
export function updatedAtText(at: number): string {
  const time = new Date(at);
  return `mis à jour à ${time.getHours()}\u202Fh\u202F${String(time.getMinutes()).padStart(2, '0')}`;
}

/** How fresh a header's figures are; nothing before they first arrive. */
export function UpdatedAt({ at }: { at: number | null | undefined }) {
  if (typeof at !== 'number' || !Number.isFinite(at)) return null;
  return <span className="updated-at">{updatedAtText(at)}</span>;
}
