import { Calendar } from 'lucide-react';
import { DateField } from '../DateField';

interface Props {
  start: string;
  end: string;
  onStart: (value: string) => void;
  onEnd: (value: string) => void;
}

/** A view's range as two French date fields, "Date de début" - "Date de fin". */
export function DateRangeFields({ start, end, onStart, onEnd }: Props) {
  return (
    <div className="date-picker">
      <Calendar size={16} />
      <DateField aria-label="Date de début" value={start} onChange={onStart} />
      <span>-</span>
      <DateField aria-label="Date de fin" value={end} onChange={onEnd} />
    </div>
  );
}
