import { addDays } from '../format/calendar';

export interface DateRange {
  /** "yyyy-MM-dd" */
  start: string;
  /** "yyyy-MM-dd" */
  end: string;
}

function utcDate(instant: Date): string {
  return instant.toISOString().slice(0, 10);
}

/**
 * The dashboard's range at start-up. `end` is today's date in UTC, not local
 * time, and `start` steps back 30 local calendar days (so across a daylight-saving
 * change the local clock time is kept, not 30 × 24 hours).
 */
export function defaultDateRange(now: Date = new Date()): DateRange {
  return { start: utcDate(addDays(now, -30)), end: utcDate(now) };
}
