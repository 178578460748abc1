/** Five years of days, leap days included: up to this many the daily chart draws every day. */
export const MAX_DAILY_POINTS = 5 * 366;

/**
 * The rows the daily chart draws: all of them up to `max`, beyond that an
 * evenly spaced selection of at most `max` that keeps the first and the last
 * day, so a site that sends decades of days can't make the chart draw (and
 * the pointer search) hundreds of thousands of points.
 */
export function thinDays<T>(rows: readonly T[], max = MAX_DAILY_POINTS): readonly T[] {
  if (rows.length <= max) return rows;
  if (max < 2) return rows.slice(-Math.max(0, max));
  const last = rows.length - 1;
  const picked: T[] = [];
  for (let i = 0; i < max; i++) picked.push(rows[Math.round((i * last) / (max - 1))]);
  return picked;
}
