import { createContext, useContext } from 'react';
import type { VisitFilter } from './visitFilter';

/**
 * Opens the explorer on the active site with a filter (a bot, a page). Given
 * by the frame; outside it (a table drawn alone) it is null and the tables'
 * names stay plain text.
 */
export type OpenVisits = (filter: Partial<VisitFilter>) => void;

export const OpenVisitsContext = createContext<OpenVisits | null>(null);

export function useOpenVisits(): OpenVisits | null {
  return useContext(OpenVisitsContext);
}
