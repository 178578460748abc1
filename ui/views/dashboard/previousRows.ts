import { addDays, differenceInCalendarDays } from '../../format/calendar';
import { formatDate, parseCalendarDate } from '../../format';
import { previousPeriod, type CalendarRange } from '../../format/periods';
import type { MonitorStats } from '../../api/records';
import { buildDailyRows, type DailyChartRow } from './dailyRows';
import { buildHourlyRows, groupRows, type Granularity } from './timeBuckets';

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

/**
 * The period before's rows facing the chart's rows at its step: by day
 * offset for days, by step for hours, weeks and months (both periods are
 * cut into steps from their own start). Nothing without its statistics.
 */
export function previousRowsFor(
  rows: readonly DailyChartRow[],
  previousStats: MonitorStats | null,
  range: CalendarRange,
  granularity: Granularity,
): (DailyChartRow | null)[] | undefined {
  if (!previousStats) return undefined;
  if (granularity === 'day') return alignPrevious(rows, buildDailyRows(previousStats), range);
  const before = previousPeriod(range);
  if (!before) return undefined;
  const earlier = granularity === 'hour' ? buildHourlyRows(previousStats, before) : groupRows(buildDailyRows(previousStats), granularity);
  return rows.map((_, i) => earlier[i] ?? null);
}
