import { useMemo, useState, type MouseEvent } from 'react';
import { ChartArea } from '../ChartArea';
import { chartNumber } from '../chartFormat';
import { CategoryAxis, ChartGrid, ValueAxis } from '../charts/Axes';
import { ChartLegend } from '../charts/ChartLegend';
import { ChartTooltip } from '../charts/ChartTooltip';
import { mix } from '../charts/easing';
import { cartesianPlot, valueScale } from '../charts/frame';
import { textWidth } from '../charts/measureText';
import { placeTickLabels } from '../charts/tickLabels';
import { useHiddenSeries } from '../charts/useHiddenSeries';
import { sameRecords, useSameValue } from '../charts/useSameValue';
import { useTransition, type Transition } from '../charts/useTransition';
import type { ComparisonBarGroup } from './comparisonBars';

const SERIES = [
  { key: 'period1', name: 'Période 1', color: '#667eea' },
  { key: 'period2', name: 'Période 2', color: '#ed64a6' },
] as const;

/** Share of each group's band left free on either side of the group. */
const GROUP_GAP = 0.1;
const BAR_GAP = 4;

interface Props {
  groups: readonly ComparisonBarGroup[];
  /** See ChartArea. */
  fixedWidth?: number;
}

/** Period 1 beside period 2 for each category; the bars grow into place over 400 ms. */
export function ComparisonBarChart({ groups, fixedWidth }: Props) {
  const drawn = useSameValue(groups, sameRecords);
  const transition = useTransition(drawn, { duration: 400 });
  const [hidden, toggle] = useHiddenSeries();
  const legend = SERIES.map((series) => ({ ...series, hidden: hidden.has(series.key) }));
  return (
    <ChartArea fixedWidth={fixedWidth}>
      {(width) => (
        <>
          <BarPlot width={width} transition={transition} hidden={hidden} />
          <ChartLegend entries={legend} marker="rect" onToggle={toggle} />
        </>
      )}
    </ChartArea>
  );
}

interface PlotProps {
  width: number;
  transition: Transition<readonly ComparisonBarGroup[]>;
  hidden: ReadonlySet<string>;
}

function BarPlot({ width, transition, hidden }: PlotProps) {
  const { from, to, progress, done } = transition;
  const [hover, setHover] = useState<{ index: number; x: number; y: number } | null>(null);
  const plot = useMemo(() => cartesianPlot(width), [width]);
  const series = SERIES.filter((s) => !hidden.has(s.key));
  const max = Math.max(0, ...to.flatMap((group) => series.map((s) => group[s.key] ?? 0)));
  const y = valueScale(max, plot);
  const band = to.length > 0 ? (plot.right - plot.left) / to.length : 0;
  const barWidth = series.length > 0 ? Math.max(0, (band * (1 - 2 * GROUP_GAP) - BAR_GAP * (series.length - 1)) / series.length) : 0;

  // Measured once per set of groups and width, not on every pointer move or frame.
  const { centres, axis } = useMemo(() => {
    const centres = to.map((_, i) => plot.left + band * (i + 0.5));
    const labels = to.map((group) => group.label);
    return { centres, axis: { labels, placed: placeTickLabels(centres, labels.map(textWidth), 0, width) } };
  }, [to, plot, band, width]);

  // Bars grow from their former height at the same place, or from the axis.
  const heightOf = (value: number | undefined, previous: number | undefined) => {
    const end = value ?? 0;
    if (done) return end;
    return mix(previous ?? 0, end, progress);
  };

  const onMouseMove = (event: MouseEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    const x = event.clientX - box.left;
    const pointerY = event.clientY - box.top;
    const index = Math.floor((x - plot.left) / band);
    if (band <= 0 || index < 0 || index >= to.length || pointerY < plot.top || pointerY > plot.bottom) setHover(null);
    else setHover({ index, x, y: pointerY });
  };

  const hovered = hover === null ? undefined : to[hover.index];
  return (
    <div className="chart" onMouseMove={onMouseMove} onMouseLeave={() => setHover(null)}>
      <svg className="chart-svg" width={width} height={plot.height}>
        <ChartGrid plot={plot} values={y} xs={axis.placed.map((label) => centres[label.index])} color="#ccc" />
        {hover && hovered && (
          <rect
            className="chart-cursor"
            x={plot.left + band * hover.index}
            y={plot.top}
            width={band}
            height={plot.bottom - plot.top}
            fill="#ccc"
          />
        )}
        <ValueAxis plot={plot} values={y} />
        <CategoryAxis plot={plot} positions={centres} labels={axis.labels} placed={axis.placed} />
        <g className="chart-bars">
          {to.map((group, i) =>
            series.map((s, k) => {
              const value = heightOf(group[s.key], from?.[i]?.[s.key]);
              const top = y(Math.max(0, value));
              return (
                <rect
                  key={`${i}-${s.key}`}
                  className="chart-bar"
                  x={plot.left + band * i + band * GROUP_GAP + k * (barWidth + BAR_GAP)}
                  y={top}
                  width={barWidth}
                  height={Math.max(0, plot.bottom - top)}
                  fill={s.color}
                />
              );
            }),
          )}
        </g>
      </svg>
      <ChartTooltip
        anchor={hovered && hover ? { x: hover.x, y: plot.top } : null}
        heading={hovered?.label}
        lines={
          hovered
            ? series.map((s) => ({ text: `${s.name}\u202F: ${chartNumber(hovered[s.key])}`, color: s.color }))
            : []
        }
        areaWidth={width}
        areaHeight={plot.height}
      />
    </div>
  );
}
