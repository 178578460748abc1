import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { CHART_HEIGHT } from './chartFormat';

interface Props {
  /**
   * Draws at this width instead of following the area's. Only for tests:
   * without a layout engine the area measures zero and nothing is drawn.
   */
  fixedWidth?: number;
  children: (width: number) => ReactNode;
}

/** A chart as wide as its area and 300 px high, redrawn whenever the width changes. */
export function ChartArea({ fixedWidth, children }: Props) {
  const area = useRef<HTMLDivElement>(null);
  const [measured, setMeasured] = useState(0);

  useLayoutEffect(() => {
    const element = area.current;
    if (fixedWidth !== undefined || !element) return undefined;
    setMeasured(element.clientWidth);
    if (typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(() => setMeasured(element.clientWidth));
    observer.observe(element);
    return () => observer.disconnect();
  }, [fixedWidth]);

  const width = fixedWidth ?? measured;
  return (
    <div ref={area} className="chart-area" style={{ height: CHART_HEIGHT }}>
      {width > 0 && children(width)}
    </div>
  );
}
