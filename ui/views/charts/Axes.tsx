import { chartNumber } from '../chartFormat';
import { AXIS_COLOR, type Plot, type ValueScale } from './frame';
import type { PlacedLabel } from './tickLabels';

const TICK_SIZE = 6;

interface GridProps {
  plot: Plot;
  values: ValueScale;
  /** Positions of the vertical lines. */
  xs: readonly number[];
  color: string;
}

/** Dashed lines at each value tick and at each labelled category. */
export function ChartGrid({ plot, values, xs, color }: GridProps) {
  return (
    <g className="chart-grid" stroke={color} strokeDasharray="3 3" fill="none">
      {values.ticks().map((tick) => (
        <line key={`h${tick}`} x1={plot.left} x2={plot.right} y1={values(tick)} y2={values(tick)} />
      ))}
      {xs.map((x, i) => (
        <line key={`v${i}`} x1={x} x2={x} y1={plot.top} y2={plot.bottom} />
      ))}
    </g>
  );
}

/** The value axis on the left: plain digits, no grouping. */
export function ValueAxis({ plot, values }: { plot: Plot; values: ValueScale }) {
  return (
    <g className="chart-axis chart-axis-y" stroke={AXIS_COLOR}>
      <line x1={plot.left} x2={plot.left} y1={plot.top} y2={plot.bottom} />
      {values.ticks().map((tick) => {
        const y = values(tick);
        return (
          <g key={tick}>
            <line x1={plot.left - TICK_SIZE} x2={plot.left} y1={y} y2={y} />
            <text className="chart-tick-label" x={plot.left - TICK_SIZE - 2} y={y} dy="0.32em" textAnchor="end" fill={AXIS_COLOR} stroke="none">
              {chartNumber(tick)}
            </text>
          </g>
        );
      })}
    </g>
  );
}

interface CategoryAxisProps {
  plot: Plot;
  /** Tick position of each category. */
  positions: readonly number[];
  labels: readonly string[];
  placed: readonly PlacedLabel[];
}

/** The category axis under the plot, with the labels that fit. */
export function CategoryAxis({ plot, positions, labels, placed }: CategoryAxisProps) {
  return (
    <g className="chart-axis chart-axis-x" stroke={AXIS_COLOR}>
      <line x1={plot.left} x2={plot.right} y1={plot.bottom} y2={plot.bottom} />
      {placed.map(({ index, x }) => (
        <g key={index}>
          <line x1={positions[index]} x2={positions[index]} y1={plot.bottom} y2={plot.bottom + TICK_SIZE} />
          <text
            className="chart-tick-label"
            x={x}
            y={plot.bottom + TICK_SIZE + 3}
            dy="0.71em"
            textAnchor="middle"
            fill={AXIS_COLOR}
            stroke="none"
          >
            {labels[index]}
          </text>
        </g>
      ))}
    </g>
  );
}
