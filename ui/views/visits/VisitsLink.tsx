import type { ReactNode } from 'react';
import { useOpenVisits } from './openVisits';
import { isFilterText, type VisitFilter } from './visitFilter';

/**
 * A bot's or a page's name in a table that opens the explorer filtered on
 * it. A name that is not a text, or too long to filter on (a site sent
 * something odd), stays plain.
 */
export function VisitsLink({ filter, children }: { filter: Partial<VisitFilter>; children: ReactNode }) {
  const openVisits = useOpenVisits();
  const usable = Object.values(filter).every(isFilterText);
  if (!openVisits || !usable) return <>{children}</>;
  return (
    <button type="button" className="link-button" onClick={() => openVisits(filter)}>
      {children}
    </button>
  );
}
