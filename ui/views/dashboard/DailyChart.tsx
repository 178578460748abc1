import { curveMonotoneX, line } from 'd3-shape';
import { memo, useEffect, useId, useMemo, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { flushSync } from 'react-dom';
import { ChartArea } from '../ChartArea';
import { BOT_CATEGORIES, CATEGORY_COLORS, SERIES_NAMES, type BotCategory } from '../categories';
import { chartNumber, stepHeading, timeAxisLabels } from '../chartFormat';
import type { CalendarRange } from '../../format/periods';
import { CategoryAxis, ChartGrid, ValueAxis } from '../charts/Axes';
import { ChartLegend } from '../charts/ChartLegend';
import { ChartTooltip } from '../charts/ChartTooltip';
import { mix } from '../charts/easing';
import { cartesianPlot, valueScale, type Plot } from '../charts/frame';
import { textWidth } from '../charts/measureText';
import type { PlacedLabel } from '../charts/tickLabels';
import { useHiddenSeries } from '../charts/useHiddenSeries';
import { sameRecords, useSameValue } from '../charts/useSameValue';
import { useTransition, type Transition } from '../charts/useTransition';
import type { DailyChartRow } from './dailyRows';
import { thinDays } from './thinDays';
import { stepDays, type Granularity } from './timeBuckets';

/** Legend and tooltip order: by series name. */
const BY_NAME: readonly BotCategory[] = [...BOT_CATEGORIES].sort((a, b) =>
  SERIES_NAMES[a] < SERIES_NAMES[b] ? -1 : 1,
);

type Point = readonly [number, number] | null;

const drawLine = line<Point>()
  .defined((point) => point !== null)
  .x((point) => point![0])
  .y((point) => point![1])
  .curve(curveMonotoneX);

/** x of row `i` of `n`, the rows evenly spaced from one edge of the plot to the other. */
function rowX(plot: Plot, i: number, n: number): number {
  return n === 1 ? (plot.left + plot.right) / 2 : plot.left + (i * (plot.right - plot.left)) / (n - 1);
}

function valueOf(row: DailyChartRow | undefined, category: string): number | undefined {
  const value = row?.[category];
  return typeof value === 'number' ? value : undefined;
}

/**
 * Each visible series' points for `rows`, scaled to their own maximum and
 * that of the period before's rows (`previous`, aligned with them) when it
 * is drawn; `earlier` holds its points.
 */
function seriesPoints(rows: readonly DailyChartRow[], series: readonly BotCategory[], plot: Plot, previous: readonly PreviousRow[] | null = null) {
  let max = 0;
  for (const row of rows) for (const category of series) max = Math.max(max, valueOf(row, category) ?? 0);
  if (previous) for (const row of previous) for (const category of series) max = Math.max(max, valueOf(row ?? undefined, category) ?? 0);
  const y = valueScale(max, plot);
  const line = (list: readonly (DailyChartRow | null)[], category: BotCategory) =>
    list.map((row, i): Point => {
      const value = valueOf(row ?? undefined, category);
      return value === undefined ? null : [rowX(plot, i, list.length), y(value)];
    });
  const points = series.map((category) => line(rows, category));
  const earlier = previous ? series.map((category) => line(previous, category)) : null;
  return { y, points, earlier };
}

/** The period before's row facing a row of the range (see previousRows); null where it has none. */
type PreviousRow = DailyChartRow | null;

interface Props {
  rows: readonly DailyChartRow[];
  /** The period before's rows, one per row (previousRows): a switch draws them dotted under the lines. */
  previous?: readonly PreviousRow[];
  /** The switch's position at first; off unless said. */
  previousShown?: boolean;
  /** The series the legend offers; all the known categories unless said. */
  categories?: readonly BotCategory[];
  /** What one row stands for; days when not said. */
  granularity?: Granularity;
  /** The range the rows cover, to say of a week or month that it is cut. */
  range?: CalendarRange;
  /** See ChartArea. */
  fixedWidth?: number;
}

const NO_RANGE: CalendarRange = { start: '', end: '' };

/**
 * One line per known category over the days; a category the page doesn't
 * know stays in the rows but has no line. The lines trace in from the left on
 * the first drawing and move to their new shape over 1.5 s when the days
 * change; a refresh that brings the same days moves nothing.
 */
export function DailyChart({
  rows,
  granularity = 'day',
  range = NO_RANGE,
  previous,
  previousShown = false,
  categories = BOT_CATEGORIES,
  fixedWidth,
}: Props) {
  const drawn = useSameValue(thinDays(rows), sameRecords);
  const transition = useTransition(drawn, { duration: 1500 });
  const [hidden, toggle] = useHiddenSeries();
  const [showPrevious, setShowPrevious] = useState(previousShown);
  // Thinned like the rows they face: the same length picks the same indices.
  const earlier = useMemo(
    () => (previous && previous.length === rows.length && previous.some((row) => row !== null) ? thinDays(previous) : null),
    [previous, rows.length],
  );
  const legend = BY_NAME.filter((category) => categories.includes(category)).map((category) => ({
    key: category,
    name: SERIES_NAMES[category],
    color: CATEGORY_COLORS[category],
    hidden: hidden.has(category),
  }));
  return (
    <ChartArea fixedWidth={fixedWidth}>
      {(width) => (
        <>
          <DailyPlot
            width={width}
            transition={transition}
            hidden={hidden}
            granularity={granularity}
            range={range}
            previous={showPrevious ? earlier : null}
          />
          <ChartLegend
            entries={legend}
            marker="line"
            onToggle={toggle}
            extra={earlier && <PreviousSwitch on={showPrevious} onToggle={() => setShowPrevious((on) => !on)} />}
          />
        </>
      )}
    </ChartArea>
  );
}

/** Draws the period before dotted under the lines, or not. */
function PreviousSwitch({ on, onToggle }: { on: boolean; onToggle: () => void }) {
  return (
    <button type="button" className="chart-legend-item previous-switch" aria-pressed={on} onClick={onToggle}>
      <svg className="chart-legend-marker" width={14} height={14} viewBox="0 0 14 14" aria-hidden="true">
        <line x1={0} x2={14} y1={7} y2={7} stroke="currentColor" strokeWidth={2} strokeDasharray="2 2" />
      </svg>
      <span className="chart-legend-text">Période précédente</span>
    </button>
  );
}

interface PlotProps {
  width: number;
  transition: Transition<readonly DailyChartRow[]>;
  hidden: ReadonlySet<string>;
  granularity: Granularity;
  range: CalendarRange;
  /** The period before's rows facing the drawn ones, when the switch is on. */
  previous: readonly PreviousRow[] | null;
}

function DailyPlot({ width, transition, hidden, granularity, range, previous }: PlotProps) {
  const { from, to, progress, done } = transition;
  const plot = useMemo(() => cartesianPlot(width), [width]);
  const clipId = useId();
  const series = useMemo(() => BOT_CATEGORIES.filter((category) => !hidden.has(category)), [hidden]);

  const target = useMemo(
    () => seriesPoints(to, series, plot, previous && previous.length === to.length ? previous : null),
    [to, series, plot, previous],
  );
  const source = useMemo(
    () => (from && from.length > 0 ? seriesPoints(from, series, plot) : null),
    [from, series, plot],
  );

  // A change of days moves each point from where the same place in the old
  // days stood; the first drawing traces the lines in from the left instead.
  // A week or month that the range cuts counts fewer days: its line is dashed, not read as a fall.
  const partial = useMemo(
    () => to.map((row) => (granularity === 'week' || granularity === 'month') && (stepDays(row.date, granularity, range)?.partial ?? false)),
    [to, granularity, range],
  );

  const paths = useMemo(
    () =>
      target.points.map((points, s) => {
        const old = source?.points[s];
        const moving =
          done || !old
            ? points
            : points.map((point, i): Point => {
                const start = old[Math.min(i, old.length - 1)];
                if (point === null || !start) return point;
                return [mix(start[0], point[0], progress), mix(start[1], point[1], progress)];
              });
        return {
          solid: drawLine(moving.map((point, i) => (partial[i] ? null : point))) ?? '',
          dashed: partialSegments(moving, partial),
        };
      }),
    [target, source, progress, done, partial],
  );

  const axis = useMemo(() => {
    const positions = to.map((_, i) => rowX(plot, i, to.length));
    const keys = to.map((row) => (typeof row.date === 'string' ? row.date : ''));
    return { positions, ...timeAxisLabels(keys, granularity, positions, textWidth, 0, width) };
  }, [to, plot, width, granularity]);

  const [active, setActive] = useState<{ index: number; y: number | null } | null>(null);
  const [escaped, setEscaped] = useState(false);

  useEffect(() => {
    if (!active) return undefined;
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key === 'Escape') setEscaped(true);
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [active]);

  const n = to.length;
  const index = active && active.index < n ? active.index : null;

  const onMouseMove = (event: MouseEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    const x = event.clientX - box.left;
    const y = event.clientY - box.top;
    const half = n > 1 ? (plot.right - plot.left) / (n - 1) / 2 : plot.right - plot.left;
    setEscaped(false);
    if (n === 0 || y < plot.top || y > plot.bottom || x < plot.left - half || x > plot.right + half) {
      setActive(null);
      return;
    }
    const i = n === 1 ? 0 : Math.round(((x - plot.left) * (n - 1)) / (plot.right - plot.left));
    // Drawn within the move itself: left to the scheduler, the update can wait
    // behind a whole frame of the engine painting without a GPU.
    flushSync(() => setActive({ index: Math.max(0, Math.min(n - 1, i)), y }));
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (n === 0) return;
    const steps: Record<string, (i: number | null) => number> = {
      ArrowRight: (i) => (i === null ? 0 : Math.min(n - 1, i + 1)),
      ArrowLeft: (i) => (i === null ? n - 1 : Math.max(0, i - 1)),
      Home: () => 0,
      End: () => n - 1,
    };
    const step = steps[event.key];
    if (!step) return;
    event.preventDefault();
    setEscaped(false);
    setActive({ index: step(index), y: null });
  };

  const clipWidth = source || done ? width : plot.left + (plot.right - plot.left) * progress + 2;
  const row = index === null ? undefined : to[index];
  const x = index === null ? 0 : rowX(plot, index, n);
  const before = index === null || !target.earlier ? undefined : (previous?.[index] ?? undefined);
  const present = row
    ? BY_NAME.filter((category) => !hidden.has(category) && (valueOf(row, category) !== undefined || valueOf(before, category) !== undefined))
    : [];
  const showing = row !== undefined && !escaped;

  return (
    <div
      className="chart"
      role="group"
      tabIndex={0}
      aria-label={`${evolutionTitle(granularity)}\u202F; les flèches gauche et droite parcourent les ${STEP_PLURALS[granularity]}`}
      onMouseMove={onMouseMove}
      onMouseLeave={() => setActive(null)}
      onKeyDown={onKeyDown}
      onBlur={() => setActive((current) => (current?.y === null ? null : current))}
    >
      <PlotBody plot={plot} target={target} axis={axis} series={series} paths={paths} clipId={clipId} clipWidth={clipWidth} />
      {/* Apart from the lines, so that the pointer's marks don't make the engine lay out hundreds of points again. */}
      <svg className="chart-svg chart-overlay" width={width} height={plot.height} aria-hidden="true">
        {showing && <line className="chart-cursor" x1={x} x2={x} y1={plot.top} y2={plot.bottom} stroke="#ccc" />}
        {showing &&
          series.map((category, s) => {
            const point = target.points[s][index!];
            return point ? (
              <circle
                key={category}
                className="chart-active-dot"
                cx={point[0]}
                cy={point[1]}
                r={4}
                fill={CATEGORY_COLORS[category]}
                stroke="#fff"
                strokeWidth={2}
              />
            ) : null;
          })}
      </svg>
      <ChartTooltip
        // Level with the top of the plot: the box is taller than half of it.
        anchor={showing ? { x, y: plot.top } : null}
        heading={row ? stepHeading(row.date, granularity, range) : undefined}
        lines={present.map((category) => ({
          text:
            `${SERIES_NAMES[category]} : ${chartNumber(valueOf(row, category) ?? 0)}` +
            (target.earlier ? ` (période précédente : ${chartNumber(valueOf(before, category) ?? 0)})` : ''),
          color: CATEGORY_COLORS[category],
        }))}
        areaWidth={width}
        areaHeight={plot.height}
      />
    </div>
  );
}

const STEP_PLURALS: Record<Granularity, string> = { hour: 'heures', day: 'jours', week: 'semaines', month: 'mois' };
const STEP_NAMES: Record<Granularity, string> = { hour: 'heure', day: 'jour', week: 'semaine', month: 'mois' };

/** The chart card's title: "Évolution par jour", "par heure"… */
export function evolutionTitle(granularity: Granularity): string {
  return `Évolution par ${STEP_NAMES[granularity]}`;
}

/** Straight dashed pieces from each cut step at an end of the axis to its neighbour. */
function partialSegments(points: readonly Point[], partial: readonly boolean[]): string {
  let d = '';
  for (const [i, j] of [
    [0, 1],
    [points.length - 1, points.length - 2],
  ]) {
    const [a, b] = [points[i], points[j]];
    if (i !== j && partial[i] && a && b) d += `M${a[0]},${a[1]}L${b[0]},${b[1]}`;
  }
  return d;
}

/** The points of a series that have no defined neighbour on either side. */
function lonePoints(points: readonly Point[]): (readonly [number, number])[] {
  return points.filter(
    (point, i): point is readonly [number, number] => point !== null && !points[i - 1] && !points[i + 1],
  );
}

interface BodyProps {
  plot: Plot;
  target: ReturnType<typeof seriesPoints>;
  axis: { positions: number[]; labels: string[]; placed: PlacedLabel[] };
  series: readonly BotCategory[];
  paths: readonly { solid: string; dashed: string }[];
  clipId: string;
  clipWidth: number;
}

/** Grid, axes and lines: drawn again when the days, the width or the series change, not when the pointer moves. */
const PlotBody = memo(function PlotBody({ plot, target, axis, series, paths, clipId, clipWidth }: BodyProps) {
  return (
    <svg className="chart-svg" width={plot.width} height={plot.height}>
      <defs>
        <clipPath id={clipId}>
          <rect x={0} y={0} width={clipWidth} height={plot.height} />
        </clipPath>
      </defs>
      <ChartGrid plot={plot} values={target.y} xs={axis.placed.map((label) => axis.positions[label.index])} color="#e0e0e0" />
      <ValueAxis plot={plot} values={target.y} />
      <CategoryAxis plot={plot} positions={axis.positions} labels={axis.labels} placed={axis.placed} />
      {target.earlier && (
        <g className="chart-previous-lines">
          {series.map((category, s) => (
            <path
              key={category}
              className="chart-previous-line"
              data-series={category}
              d={drawLine(target.earlier![s]) ?? ''}
              fill="none"
              stroke={CATEGORY_COLORS[category]}
              strokeOpacity={0.6}
              strokeWidth={1.5}
              strokeDasharray="2 3"
            />
          ))}
        </g>
      )}
      <g className="chart-lines" clipPath={`url(#${clipId})`}>
        {series.map((category, s) => (
          <g key={category}>
            <path
              className="chart-line"
              data-series={category}
              name={SERIES_NAMES[category]}
              d={paths[s].solid}
              fill="none"
              stroke={CATEGORY_COLORS[category]}
              strokeWidth={2}
            />
            {paths[s].dashed && (
              <path className="chart-line-partial" d={paths[s].dashed} fill="none" stroke={CATEGORY_COLORS[category]} strokeWidth={2} strokeDasharray="4 4" />
            )}
          </g>
        ))}
        {/* A value with no neighbour draws no line: it is shown as a point. */}
        {series.map((category, s) =>
          lonePoints(target.points[s]).map(([x, y], i) => (
            <circle key={`${category}-${i}`} className="chart-point" data-series={category} cx={x} cy={y} r={3} fill={CATEGORY_COLORS[category]} />
          )),
        )}
      </g>
    </svg>
  );
});
