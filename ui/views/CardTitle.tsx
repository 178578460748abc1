import { ExportMenu, type ExportItem } from './ExportMenu';

/** A card's heading with its "Exporter" menu at the right. */
export function CardTitle({ title, exports, disabled }: { title: string; exports: readonly ExportItem[]; disabled?: boolean }) {
  return (
    <div className="card-title">
      <h3>{title}</h3>
      <ExportMenu items={exports} disabled={disabled} />
    </div>
  );
}
