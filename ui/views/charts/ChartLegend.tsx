import type { ReactNode } from 'react';

export interface LegendEntry {
  key: string;
  name: string;
  color: string;
  hidden: boolean;
}

interface Props {
  entries: readonly LegendEntry[];
  /** A line with a ring (the daily chart) or a filled swatch (the bars). */
  marker: 'line' | 'rect';
  onToggle: (key: string) => void;
  /** A control of the chart's own after the series (the daily chart's period before). */
  extra?: ReactNode;
}

function Marker({ kind, color }: { kind: Props['marker']; color: string }) {
  return (
    <svg className="chart-legend-marker" width={14} height={14} viewBox="0 0 14 14" aria-hidden="true">
      {kind === 'line' ? (
        <>
          <line x1={0} x2={14} y1={7} y2={7} stroke={color} strokeWidth={2} />
          <circle cx={7} cy={7} r={3} fill="#fff" stroke={color} strokeWidth={2} />
        </>
      ) : (
        <rect x={0} y={1.75} width={14} height={10.5} fill={color} />
      )}
    </svg>
  );
}

/** The series of a chart, centred in one row under it; a click hides or shows a series. */
export function ChartLegend({ entries, marker, onToggle, extra }: Props) {
  return (
    <ul className="chart-legend">
      {entries.map((entry) => (
        <li key={entry.key}>
          <button
            type="button"
            className="chart-legend-item"
            aria-pressed={!entry.hidden}
            title={entry.hidden ? `Afficher ${entry.name}` : `Masquer ${entry.name}`}
            onClick={() => onToggle(entry.key)}
          >
            <Marker kind={marker} color={entry.color} />
            <span className="chart-legend-text" style={{ color: entry.color }}>
              {entry.name}
            </span>
          </button>
        </li>
      ))}
      {extra && <li>{extra}</li>}
    </ul>
  );
}
