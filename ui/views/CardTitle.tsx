import { memo, type ReactNode } from 'react';
import { ExportMenu, type ExportItem } from './ExportMenu';

/** A card's heading with its "Exporter" menu at the right, and any control of the card before it. */
export const CardTitle = memo(function CardTitle({
  title,
  exports,
  disabled,
  controls,
}: {
  title: string;
  exports: readonly ExportItem[];
  disabled?: boolean;
  controls?: ReactNode;
}) {
  return (
    <div className="card-title">
      <h3>{title}</h3>
      {controls && <div className="card-controls">{controls}</div>}
      <ExportMenu items={exports} disabled={disabled} />
    </div>
  );
});
