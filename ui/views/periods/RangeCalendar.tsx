import { ChevronLeft, ChevronRight } from 'lucide-react';
import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { formatDate, parseCalendarDate } from '../../format';
import { addDays, addMonths, addYears, differenceInCalendarDays, monthWeeks, startOfMonth, startOfWeek } from '../../format/calendar';
import { FRENCH_MONTHS, FRENCH_WEEKDAYS, longDayName } from '../../format/dates';
import type { CalendarRange } from '../../format/periods';
import { cancelledByEscape } from '../dialog/Dialog';

interface Props {
  /** The range the fields hold; either end may be empty. */
  range: CalendarRange;
  /** The last day that can be chosen ("yyyy-MM-dd"): no visit is recorded after today. */
  max: string;
  onPick: (range: CalendarRange) => void;
  onCancel: () => void;
}

const dayText = (date: Date): string => formatDate(date, 'yyyy-MM-dd');
const sameDay = (a: Date | null, b: Date | null): boolean => a !== null && b !== null && dayText(a) === dayText(b);
const monthTitle = (month: Date): string => `${FRENCH_MONTHS[month.getMonth()]} ${month.getFullYear()}`;

/** Both months shown start here: the month before the one holding `day`, so `day` sits in the right one. */
function firstShownFor(day: Date): Date {
  return startOfMonth(addMonths(startOfMonth(day), -1));
}

const KEY_STEPS: Record<string, (day: Date, shift: boolean) => Date> = {
  ArrowLeft: (day) => addDays(day, -1),
  ArrowRight: (day) => addDays(day, 1),
  ArrowUp: (day) => addDays(day, -7),
  ArrowDown: (day) => addDays(day, 7),
  Home: (day) => startOfWeek(day),
  End: (day) => addDays(startOfWeek(day), 6),
  PageUp: (day, shift) => (shift ? addYears(day, -1) : addMonths(day, -1)),
  PageDown: (day, shift) => (shift ? addYears(day, 1) : addMonths(day, 1)),
};

/**
 * Two months side by side, weeks from Monday, to choose a range: the first
 * day chosen starts it, the second ends it (in either order; the same day
 * twice is a one-day range). Days after `max` cannot be chosen. The keyboard
 * moves through the days (arrows, Home and End within the week, Page up and
 * down by month, with Shift by year), Enter or Space chooses, Escape closes.
 */
export function RangeCalendar({ range, max, onPick, onCancel }: Props) {
  const start = parseCalendarDate(range.start);
  const end = parseCalendarDate(range.end);
  const last = parseCalendarDate(max) ?? new Date();
  const [focused, setFocused] = useState<Date>(() => end ?? start ?? last);
  const [firstShown, setFirstShown] = useState<Date>(() => firstShownFor(end ?? start ?? last));
  const [anchor, setAnchor] = useState<Date | null>(null);
  const [pointed, setPointed] = useState<Date | null>(null);
  const root = useRef<HTMLDivElement>(null);
  // Focus follows the day the keyboard moved to, and goes to the calendar as it opens;
  // a press on a month arrow leaves it on the arrow.
  const focusDay = useRef(true);

  // A layout effect: with a plain one (which Preact runs after the next
  // frame), keys pressed faster than frames moved from a day the focus had
  // not reached yet, and its late arrival took the calendar back a day.
  useLayoutEffect(() => {
    if (!focusDay.current) return;
    focusDay.current = false;
    root.current?.querySelector<HTMLButtonElement>(`button[data-day="${dayText(focused)}"]`)?.focus();
  }, [focused, firstShown]);

  const moveTo = (day: Date): void => {
    focusDay.current = true;
    setFocused(day);
    const shownEnd = addMonths(firstShown, 2);
    if (day < firstShown) setFirstShown(startOfMonth(day));
    else if (day >= shownEnd) setFirstShown(firstShownFor(day));
  };

  const choose = (day: Date): void => {
    if (day > last) return;
    if (anchor === null) {
      setAnchor(day);
      return;
    }
    const [first, second] = anchor <= day ? [anchor, day] : [day, anchor];
    setAnchor(null);
    onPick({ start: dayText(first), end: dayText(second) });
  };

  const keyDown = (event: KeyboardEvent<HTMLDivElement>): void => {
    if (cancelledByEscape(event, onCancel)) return;
    const step = KEY_STEPS[event.key];
    if (!step || !(event.target instanceof HTMLButtonElement) || !event.target.dataset.day) return;
    event.preventDefault();
    moveTo(step(focused, event.shiftKey));
  };

  // While a range is being chosen, it runs from its first day to the day pointed at or focused.
  const other = anchor ? (pointed ?? focused) : null;
  const [from, to] = anchor && other ? (anchor <= other ? [anchor, other] : [other, anchor]) : [start, end];

  const months = [firstShown, addMonths(firstShown, 1)];
  const length = from && to ? differenceInCalendarDays(to, from) + 1 : null;

  return (
    <div className="range-calendar" ref={root} onKeyDown={keyDown}>
      <div className="calendar-months">
        {months.map((month, m) => (
          <div className="calendar-month" key={dayText(month)}>
            <div className="calendar-month-title">
              {m === 0 ? (
                <button type="button" className="calendar-nav" aria-label="Mois précédent" onClick={() => setFirstShown(addMonths(firstShown, -1))}>
                  <ChevronLeft size={16} />
                </button>
              ) : (
                <span className="calendar-nav-space" />
              )}
              <span id={`calendar-${dayText(month)}`}>{monthTitle(month)}</span>
              {m === 1 ? (
                <button type="button" className="calendar-nav" aria-label="Mois suivant" onClick={() => setFirstShown(addMonths(firstShown, 1))}>
                  <ChevronRight size={16} />
                </button>
              ) : (
                <span className="calendar-nav-space" />
              )}
            </div>
            <table className="calendar-grid" role="grid" aria-labelledby={`calendar-${dayText(month)}`}>
              <thead>
                <tr>
                  {FRENCH_WEEKDAYS.map((name) => (
                    <th key={name} scope="col" abbr={name}>
                      {name.slice(0, 2)}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {monthWeeks(month.getFullYear(), month.getMonth()).map((week, w) => (
                  <tr key={w}>
                    {week.map((day, d) => {
                      if (!day) return <td key={d} className="calendar-blank" />;
                      const inRange = from !== null && to !== null && day >= from && day <= to;
                      const classes = [
                        'calendar-day',
                        inRange ? 'in-range' : '',
                        sameDay(day, from) ? 'range-start' : '',
                        sameDay(day, to) ? 'range-end' : '',
                        sameDay(day, last) ? 'today' : '',
                      ].filter(Boolean);
                      const beyond = day > last;
                      return (
                        <td key={d} role="gridcell" aria-selected={inRange} className={classes.join(' ')}>
                          <button
                            type="button"
                            data-day={dayText(day)}
                            tabIndex={sameDay(day, focused) ? 0 : -1}
                            aria-label={longDayName(day)}
                            aria-disabled={beyond || undefined}
                            // The keys move on from whichever day has the focus, however it got there.
                            onFocus={() => setFocused(day)}
                            onClick={() => {
                              setFocused(day);
                              choose(day);
                            }}
                            onMouseEnter={() => setPointed(day)}
                            onMouseLeave={() => setPointed(null)}
                          >
                            {day.getDate()}
                          </button>
                        </td>
                      );
                    })}
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        ))}
      </div>
      <p className="calendar-status" role="status">
        {anchor
          ? `Début\u202F: ${formatDate(anchor, 'dd/MM/yyyy')}. Choisissez le dernier jour.`
          : from && to
            ? `Du ${formatDate(from, 'dd/MM/yyyy')} au ${formatDate(to, 'dd/MM/yyyy')} · ${length} jour${length === 1 ? '' : 's'}`
            : 'Choisissez le premier jour.'}
      </p>
    </div>
  );
}
