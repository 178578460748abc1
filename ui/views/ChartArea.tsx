import { cloneElement, type ReactElement } from 'react';
import { ResponsiveContainer } from 'recharts';
import { CHART_HEIGHT } from './chartFormat';

interface Props {
  /**
   * Draws at this width instead of following the parent's. Only for tests:
   * without a layout engine the parent measures zero and nothing is drawn.
   */
  fixedWidth?: number;
  children: ReactElement<{ width?: number; height?: number }>;
}

/** A chart as wide as its area and 300 px high, redrawn whenever the width changes. */
export function ChartArea({ fixedWidth, children }: Props) {
  if (fixedWidth !== undefined) return cloneElement(children, { width: fixedWidth, height: CHART_HEIGHT });
  return (
    <ResponsiveContainer width="100%" height={CHART_HEIGHT}>
      {children}
    </ResponsiveContainer>
  );
}
