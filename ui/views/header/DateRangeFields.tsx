import { Calendar } from 'lucide-react';
import { useCallback, useRef, useState } from 'react';
import { daysBeforeToday } from '../../format';
import type { CalendarRange } from '../../format/periods';
import { DateField } from '../DateField';
import { lazyPart } from '../lazy/lazyPart';

// Its script comes with the first opening; most visits never open it.
const CalendarPopover = lazyPart(() => import('../periods/CalendarPopover').then((m) => m.CalendarPopover));

interface Props {
  start: string;
  end: string;
  onStart: (value: string) => void;
  onEnd: (value: string) => void;
  /** Enter in either field: the period is wanted now. */
  onEnter?: (range: CalendarRange) => void;
  /** A range chosen in the calendar, already written into the fields. */
  onPicked?: (range: CalendarRange) => void;
  /**
   * `inline`: "début - fin" in one framed row, as in the views' headers;
   * `labelled`: "Du" and "Au" above their fields, as in a period box.
   */
  layout?: 'inline' | 'labelled';
  /** The fields hold another range than the one shown: it is marked until applied. */
  pending?: boolean;
  /** What names the fields for assistive technologies, when the view shows several pairs. */
  name?: string;
}

type Problems = { start: string | null; end: string | null };

/**
 * A range as two French date fields with the calendar that fills both. A
 * typed date that is no date is explained under the fields until it is
 * mended; the calendar opens from its button or with Alt+↓ in a field.
 */
export function DateRangeFields({ start, end, onStart, onEnd, onEnter, onPicked, layout = 'inline', pending = false, name }: Props) {
  const [open, setOpen] = useState(false);
  const [problems, setProblems] = useState<Problems>({ start: null, end: null });
  const button = useRef<HTMLButtonElement>(null);

  const close = useCallback(() => {
    setOpen(false);
    button.current?.focus();
  }, []);

  const pick = (range: CalendarRange): void => {
    onStart(range.start);
    onEnd(range.end);
    setProblems({ start: null, end: null });
    close();
    onPicked?.(range);
  };

  const field = (which: 'start' | 'end') => ({
    value: which === 'start' ? start : end,
    onChange: which === 'start' ? onStart : onEnd,
    onEnter: (value: string) => onEnter?.(which === 'start' ? { start: value, end } : { start, end: value }),
    onOpenCalendar: () => setOpen(true),
    onProblem: (message: string | null) => setProblems((current) => ({ ...current, [which]: message })),
  });

  const calendarButton = (
    <button
      ref={button}
      type="button"
      className="calendar-button"
      aria-label={name ? `Calendrier\u202F: ${name}` : 'Choisir les dates dans le calendrier'}
      title="Calendrier (Alt+↓ dans un champ)"
      aria-haspopup="dialog"
      aria-expanded={open}
      onClick={() => setOpen((was) => !was)}
    >
      <Calendar size={16} />
    </button>
  );

  const said = [
    problems.start && `Date de début\u202F: ${problems.start}`,
    problems.end && `Date de fin\u202F: ${problems.end}`,
  ].filter(Boolean);

  return (
    <>
      <div className={layout === 'inline' ? 'period-fields' : 'period-fields date-inputs'}>
        {layout === 'inline' ? (
          <div className={pending ? 'date-picker pending' : 'date-picker'} title={pending ? PENDING_HINT : undefined}>
            {calendarButton}
            <DateField aria-label="Date de début" {...field('start')} />
            <span>-</span>
            <DateField aria-label="Date de fin" {...field('end')} />
          </div>
        ) : (
          <>
            <label>
              Du
              <DateField {...field('start')} />
            </label>
            <label>
              Au
              <DateField {...field('end')} />
            </label>
            {calendarButton}
          </>
        )}
        {open && <CalendarPopover range={{ start, end }} max={daysBeforeToday(0)} onPick={pick} onClose={close} />}
      </div>
      {said.length > 0 && (
        <p className="range-problem" role="alert">
          {said.join(' ')}
        </p>
      )}
    </>
  );
}

export const PENDING_HINT = 'Ces dates ne sont pas encore appliquées\u202F: Entrée ou «\u202FActualiser\u202F» pour les afficher.';
