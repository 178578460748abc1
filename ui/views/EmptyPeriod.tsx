import { CalendarX } from 'lucide-react';
import { NO_VISITS } from './dashboard/emptyPeriod';

/** What a chart shows in place of bare axes when the period has no visit. */
export function EmptyPeriod() {
  return (
    <div className="empty-period">
      <CalendarX size={28} />
      <span>{NO_VISITS}</span>
    </div>
  );
}
