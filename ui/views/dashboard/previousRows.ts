import { addDays, differenceInCalendarDays } from '../../format/calendar';
import { formatDate, parseCalendarDate } from '../../format';
import { previousPeriod, type CalendarRange } from '../../format/periods';
import type { DailyChartRow } from './dailyRows';

/**
 * The period before's row for each of the range's rows, aligned by day
 * offset: the row at `start + n` faces the period before's `start + n`.
 * A day the period before has no figures for, or a row that is no day,
 * faces null.
 */
export function alignPrevious(
  rows: readonly DailyChartRow[],
  previousRows: readonly DailyChartRow[],
  range: CalendarRange,
): (DailyChartRow | null)[] {
  const before = previousPeriod(range);
  const start = parseCalendarDate(range.start);
  const earlier = before && parseCalendarDate(before.start);
  if (!start || !earlier) return rows.map(() => null);
  const shift = differenceInCalendarDays(earlier, start);
  const byDate = new Map(previousRows.map((row) => [row.date, row]));
  return rows.map((row) => {
    const day = parseCalendarDate(row.date);
    return day ? (byDate.get(formatDate(addDays(day, shift), 'yyyy-MM-dd')) ?? null) : null;
  });
}
