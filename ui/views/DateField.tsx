import { useEffect, useState, type KeyboardEvent } from 'react';
import { fromFrenchDate, shiftDate, toFrenchDate } from '../format/frenchDate';

interface DateFieldProps {
  /** "yyyy-MM-dd", or "" for no date. */
  value: string;
  onChange: (value: string) => void;
  'aria-label'?: string;
}

/**
 * A date field that reads and writes French dates (dd/MM/yyyy) whatever the
 * system locale, holding the same "yyyy-MM-dd" value as a native date field.
 * Typing a complete date or clearing the field changes the value; an
 * unfinished text is marked invalid and set back when the field is left. The
 * up and down arrows move by a day.
 */
export function DateField({ value, onChange, 'aria-label': label }: DateFieldProps) {
  const [text, setText] = useState(() => toFrenchDate(value));
  const [invalid, setInvalid] = useState(false);

  // A value changed from outside (a reset, a step by the arrows) rewrites the text.
  useEffect(() => {
    setText((current) => (fromFrenchDate(current) === value ? current : toFrenchDate(value)));
    setInvalid(false);
  }, [value]);

  const type = (next: string): void => {
    setText(next);
    const read = fromFrenchDate(next);
    setInvalid(read === null);
    if (read !== null && read !== value) onChange(read);
  };

  const step = (event: KeyboardEvent<HTMLInputElement>): void => {
    if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
    event.preventDefault();
    onChange(shiftDate(value, event.key === 'ArrowUp' ? 1 : -1));
  };

  return (
    <input
      type="text"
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
      onKeyDown={step}
      onBlur={() => {
        setText(toFrenchDate(value));
        setInvalid(false);
      }}
    />
  );
}
