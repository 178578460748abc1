import { parseCalendarDate } from '../../format';
import { rangeLength } from '../../format/periods';

/** "30 et 31 jours"; "1 jour et 7 jours" when the first is a single day. */
export function lengthsText(first: number, second: number): string {
  const days = (n: number) => `${n} jour${n === 1 ? '' : 's'}`;
  return first === 1 ? `${days(first)} et ${days(second)}` : `${first} et ${days(second)}`;
}

/** The two lengths of a comparison's periods when they differ, as the site reported the periods; null otherwise. */
export function unequalLengths(
  period1: { start?: unknown; end?: unknown } | undefined,
  period2: { start?: unknown; end?: unknown } | undefined,
): [number, number] | null {
  const length = (period: typeof period1): number | null => {
    const start = typeof period?.start === 'string' ? period.start : '';
    const end = typeof period?.end === 'string' ? period.end : '';
    return parseCalendarDate(start) && parseCalendarDate(end) ? rangeLength({ start, end }) : null;
  };
  const [first, second] = [length(period1), length(period2)];
  return first !== null && second !== null && first !== second ? [first, second] : null;
}
