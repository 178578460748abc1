import type { ReactNode } from 'react';
import { CardBoundary } from './CardBoundary';

interface Props {
  title: string;
  /** A new value lets a chart that failed on one record try again with the next. */
  resetKey: unknown;
  children: ReactNode;
}

/** A titled chart card whose chart fills the 300-pixel area and cannot take the view down. */
export function ChartCard({ title, resetKey, children }: Props) {
  return (
    <div className="chart-card">
      <h3>{title}</h3>
      <div className="chart-container">
        <CardBoundary resetKey={resetKey}>{children}</CardBoundary>
      </div>
    </div>
  );
}
