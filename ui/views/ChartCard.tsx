import { useRef, type ReactNode } from 'react';
import { loadChartPng } from '../export/loadExports';
import { CardBoundary } from './CardBoundary';
import { CardTitle } from './CardTitle';
import type { ExportItem } from './ExportMenu';

interface Props {
  title: string;
  /** A new value lets a chart that failed on one record try again with the next. */
  resetKey: unknown;
  /** The PNG's file name; without it the card has no "Exporter" menu. */
  pngName?: () => string;
  /** Exports offered before the image, such as the chart's data as CSV. */
  exports?: readonly ExportItem[];
  /** Nothing drawn from a record yet. */
  exportDisabled?: boolean;
  /** A control of the chart, beside its title (the evolution chart's step). */
  controls?: ReactNode;
  children: ReactNode;
}

/** A titled chart card whose chart fills the 300-pixel area and cannot take the view down. */
export function ChartCard({ title, resetKey, pngName, exports = [], exportDisabled, controls, children }: Props) {
  const card = useRef<HTMLDivElement>(null);
  const items: ExportItem[] = pngName
    ? [
        ...exports,
        {
          label: 'Image (PNG)',
          fileName: pngName,
          content: async () => {
            if (!card.current) throw new Error('aucun graphique à exporter');
            const { cardChartPng } = await loadChartPng();
            return cardChartPng(card.current);
          },
        },
      ]
    : [...exports];
  return (
    <div className="chart-card" ref={card}>
      {items.length > 0 ? <CardTitle title={title} exports={items} disabled={exportDisabled} controls={controls} /> : <h3>{title}</h3>}
      <div className="chart-container">
        <CardBoundary resetKey={resetKey}>{children}</CardBoundary>
      </div>
    </div>
  );
}
