// Days are handled as whole numbers (days since 1970-01-01, UTC) so ranges can be
// walked with plain integer loops; texts are converted only at the edges.

const DAY_MS = 86_400_000;
const DATE_TEXT = /^(\d{4})-(\d{2})-(\d{2})$/;

/** Day number of a "yyyy-MM-dd" text, or null when it is not a real calendar date. */
export function parseDay(text) {
  const match = DATE_TEXT.exec(text);
  if (!match) return null;
  const [year, month, day] = match.slice(1).map(Number);
  const date = new Date(0);
  // setUTCFullYear, unlike Date.UTC, does not map years 0-99 onto 1900-1999.
  date.setUTCFullYear(year, month - 1, day);
  if (date.getUTCFullYear() !== year || date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) {
    return null;
  }
  return Math.round(date.getTime() / DAY_MS);
}

/** "yyyy-MM-dd" text of a day number. */
export function formatDay(dayNumber) {
  return new Date(dayNumber * DAY_MS).toISOString().slice(0, 10);
}

/** "yyyy-MM" text of the month holding a day number. */
export function formatMonth(dayNumber) {
  return formatDay(dayNumber).slice(0, 7);
}

/** Day number of the current UTC date. */
export function currentDay(now = Date.now()) {
  return Math.floor(now / DAY_MS);
}

/** True for Saturday and Sunday (1970-01-01 was a Thursday). */
export function isWeekend(dayNumber) {
  const weekday = (((dayNumber + 4) % 7) + 7) % 7;
  return weekday === 0 || weekday === 6;
}
