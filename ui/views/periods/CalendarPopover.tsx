import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { CalendarRange } from '../../format/periods';
import { RangeCalendar } from './RangeCalendar';

interface Props {
  range: CalendarRange;
  max: string;
  onPick: (range: CalendarRange) => void;
  /** Closes without a choice: Escape, or a press outside. */
  onClose: () => void;
}

/** Room kept between the calendar and the window's edges. */
const EDGE = 12;

/**
 * The range calendar under the fields that opened it, moved sideways as far
 * as needed to stay inside the window. A press outside it closes it.
 */
export function CalendarPopover({ range, max, onPick, onClose }: Props) {
  const box = useRef<HTMLDivElement>(null);
  const [shift, setShift] = useState(0);

  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const rect = element.getBoundingClientRect();
    const pastRight = rect.right - (window.innerWidth - EDGE);
    if (pastRight > 0) setShift(-Math.min(pastRight, Math.max(0, rect.left - EDGE)));
  }, []);

  useEffect(() => {
    const away = (event: PointerEvent): void => {
      const wrapper = box.current?.parentElement;
      if (wrapper && !wrapper.contains(event.target as Node)) onClose();
    };
    document.addEventListener('pointerdown', away);
    return () => document.removeEventListener('pointerdown', away);
  }, [onClose]);

  return (
    <div
      ref={box}
      className="calendar-popover"
      role="dialog"
      aria-label="Choisir la période"
      style={shift ? { transform: `translateX(${shift}px)` } : undefined}
    >
      <RangeCalendar range={range} max={max} onPick={onPick} onCancel={onClose} />
    </div>
  );
}
