import { useEffect, useState, type KeyboardEvent } from 'react';
import { readTypedDate, shiftDate, toFrenchDate } from '../format/frenchDate';

interface DateFieldProps {
  /** "yyyy-MM-dd", or "" for no date. */
  value: string;
  onChange: (value: string) => void;
  'aria-label'?: string;
  id?: string;
  /** Enter with a date that reads: the view shows the period now. Gets the field's value. */
  onEnter?: (value: string) => void;
  /** Alt+↓: the calendar opens. */
  onOpenCalendar?: () => void;
  /**
   * Why the text typed is no date, once the user is done with it (left the
   * field or pressed Enter); null when the field reads again.
   */
  onProblem?: (message: string | null) => void;
}

/**
 * A date field that reads and writes French dates (dd/MM/yyyy) whatever the
 * system locale, holding the same "yyyy-MM-dd" value as a native date field.
 * It reads the usual typed forms (1/10/26, 01102026, 2026-10-01…): a text
 * that reads changes the value at once; one that does not is marked, and
 * explained when the field is left, where it goes back to the date it
 * holds. The up and down arrows move by a day.
 */
export function DateField({ value, onChange, 'aria-label': label, id, onEnter, onOpenCalendar, onProblem }: DateFieldProps) {
  const [text, setText] = useState(() => toFrenchDate(value));
  const [invalid, setInvalid] = useState(false);

  // A value changed from outside (a reset, a step by the arrows, the calendar) rewrites the text.
  useEffect(() => {
    setText((current) => {
      const read = readTypedDate(current);
      return read.ok && read.value === value ? current : toFrenchDate(value);
    });
    setInvalid(false);
  }, [value]);

  const type = (next: string): void => {
    setText(next);
    const read = readTypedDate(next);
    setInvalid(!read.ok);
    if (!read.ok) return;
    onProblem?.(null);
    if (read.value !== value) onChange(read.value);
  };

  /** The user is done with the text: it is written in its one form, or explained and set back. */
  const settle = (): boolean => {
    const read = readTypedDate(text);
    if (read.ok) {
      setText(toFrenchDate(read.value));
      return true;
    }
    const kept = toFrenchDate(value);
    onProblem?.(`${read.message} ${kept === '' ? 'Le champ reste vide.' : `La date reste le ${kept}.`}`);
    return false;
  };

  const keyDown = (event: KeyboardEvent<HTMLInputElement>): void => {
    if (event.key === 'Enter') {
      event.preventDefault();
      if (settle()) onEnter?.(value);
      return;
    }
    if (event.key === 'ArrowDown' && event.altKey) {
      event.preventDefault();
      onOpenCalendar?.();
      return;
    }
    if ((event.key !== 'ArrowUp' && event.key !== 'ArrowDown') || event.altKey) return;
    event.preventDefault();
    onProblem?.(null);
    onChange(shiftDate(value, event.key === 'ArrowUp' ? 1 : -1));
  };

  return (
    <input
      type="text"
      id={id}
      className="date-field"
      inputMode="numeric"
      autoComplete="off"
      placeholder="jj/mm/aaaa"
      maxLength={10}
      aria-label={label}
      aria-invalid={invalid || undefined}
      data-value={value}
      value={text}
      onChange={(event) => type(event.target.value)}
      onKeyDown={keyDown}
      onBlur={() => {
        if (!settle()) setText(toFrenchDate(value));
        setInvalid(false);
      }}
    />
  );
}
