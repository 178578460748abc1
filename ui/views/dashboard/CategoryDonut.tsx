import { arc } from 'd3-shape';
import { memo, useMemo, useState, type MouseEvent } from 'react';
import { ChartArea } from '../ChartArea';
import { CHART_HEIGHT, CHART_MARGIN, chartNumber } from '../chartFormat';
import { ChartTooltip } from '../charts/ChartTooltip';
import { textWidth, textWithin } from '../charts/measureText';
import { mix } from '../charts/easing';
import { sameRecords, useSameValue } from '../charts/useSameValue';
import { useTransition } from '../charts/useTransition';
import { sliceLabel, type CategorySlice } from './categorySlices';
import { donutAngles, type SliceAngles } from './donutAngles';

/** The ring's outer radius where the card is wide enough for it and its labels. */
const OUTER_RADIUS = 100;
/** A narrow card shrinks the ring down to this before it cuts labels. */
const MIN_OUTER_RADIUS = 55;
const INNER_SHARE = 0.6;
/** How far outside the ring a label starts. */
const LABEL_OFFSET = 20;
/** Room kept between a label and the edge of the drawing. */
const EDGE_ROOM = 4;

function arcOf(outerRadius: number) {
  return arc<SliceAngles>()
    .innerRadius(outerRadius * INNER_SHARE)
    .outerRadius(outerRadius)
    // Our angles run counter-clockwise from 3 o'clock, the arc's clockwise from 12.
    .startAngle((slice) => Math.PI / 2 - (slice.start * Math.PI) / 180)
    .endAngle((slice) => Math.PI / 2 - (slice.end * Math.PI) / 180);
}

/** Where a slice's label goes: the cosine of the slice's middle angle. */
function labelCosine(angles: SliceAngles): number {
  return Math.cos((((angles.start + angles.end) / 2) * Math.PI) / 180);
}

/**
 * The largest ring, up to the usual size, that leaves room beside it for
 * every label, given each label's width and the cosine of its angle.
 */
export function ringRadius(width: number, labels: readonly { width: number; cos: number }[]): number {
  let radius = OUTER_RADIUS;
  for (const label of labels) {
    const cos = Math.abs(label.cos);
    if (cos < 1e-6) continue;
    radius = Math.min(radius, (width / 2 - EDGE_ROOM - label.width) / cos - LABEL_OFFSET);
  }
  return Math.max(MIN_OUTER_RADIUS, Math.floor(radius));
}

interface Props {
  slices: readonly CategorySlice[];
  /** See ChartArea. */
  fixedWidth?: number;
}

/**
 * The split of visits by category. The slices sweep into place over 1.5 s,
 * 400 ms after they are first drawn or their values change, and the labels
 * show once they stand still; slices that come back the same (a refresh with
 * the same figures, a failed one) stay as they are, labels and all.
 */
export function CategoryDonut({ slices, fixedWidth }: Props) {
  const drawn = useSameValue(slices, sameRecords);
  const transition = useTransition(drawn, { duration: 1500, delay: 400 });
  return (
    <ChartArea fixedWidth={fixedWidth}>
      {(width) => <DonutPlot width={width} {...transition} />}
    </ChartArea>
  );
}

interface PlotProps {
  width: number;
  from: readonly CategorySlice[] | undefined;
  to: readonly CategorySlice[];
  progress: number;
  done: boolean;
}

function DonutPlot({ width, from, to, progress, done }: PlotProps) {
  const [hover, setHover] = useState<{ index: number; x: number; y: number } | null>(null);
  const cx = width / 2;
  const cy = (CHART_MARGIN.top + CHART_HEIGHT - CHART_MARGIN.bottom) / 2;
  const target = useMemo(() => donutAngles(to.map((slice) => slice.value)), [to]);
  const empty = !to.some((slice) => slice.value > 0);
  const source = from && from.some((slice) => slice.value > 0) ? donutAngles(from.map((s) => s.value)) : null;
  // Each slice turns from where the slice at its place stood before; on the
  // first drawing every slice grows out of 3 o'clock.
  const angles = done
    ? target
    : target.map((slice, i) => {
        const start = source ? (source[i] ?? { start: source.at(-1)!.end, end: source.at(-1)!.end }) : { start: 0, end: 0 };
        return { start: mix(start.start, slice.start, progress), end: mix(start.end, slice.end, progress) };
      });

  const onMove = (index: number) => (event: MouseEvent<SVGPathElement>) => {
    const box = event.currentTarget.ownerSVGElement?.getBoundingClientRect();
    setHover({ index, x: event.clientX - (box?.left ?? 0), y: event.clientY - (box?.top ?? 0) });
  };

  // Measured once per set of slices and width, not on every pointer move.
  const { labels, radius, drawArc } = useMemo(() => {
    const labels = to.map((slice) => sliceLabel(slice, to));
    const radius = ringRadius(width, labels.map((text, i) => ({ width: textWidth(text), cos: labelCosine(target[i]) })));
    return { labels, radius, drawArc: arcOf(radius) };
  }, [to, target, width]);
  // Half the drawing, less its edge: what a label and its distance from the centre must fit in.
  const halfRoom = width / 2 - EDGE_ROOM;

  const hovered = hover === null ? undefined : to[hover.index];
  return (
    <div className="chart" onMouseLeave={() => setHover(null)}>
      <svg className="chart-svg" width={width} height={CHART_HEIGHT}>
        {!empty && (
          <g transform={`translate(${cx},${cy})`}>
            {to.map((slice, i) =>
              slice.value > 0 ? (
                <path
                  key={i}
                  className="chart-slice"
                  d={drawArc(angles[i]) ?? ''}
                  fill={slice.color}
                  stroke="#fff"
                  onMouseEnter={onMove(i)}
                  onMouseMove={onMove(i)}
                  onMouseLeave={() => setHover(null)}
                />
              ) : null,
            )}
            {done &&
              to.map((slice, i) => (
                <SliceLabel key={i} color={slice.color} text={labels[i]} halfRoom={halfRoom} radius={radius} angles={target[i]} />
              ))}
          </g>
        )}
      </svg>
      <ChartTooltip
        anchor={hovered && !empty ? hover : null}
        // Black in the light theme (the style sheet's --chart-ink), the text's own colour in the dark one.
        lines={hovered ? [{ text: `${hovered.name}\u202F: ${chartNumber(hovered.value)}`, color: 'var(--chart-ink)' }] : []}
        areaWidth={width}
      />
    </div>
  );
}

/** A label cut to fit: the name gives way first, so the share stays readable. */
function labelWithin(text: string, room: number): string {
  const shareAt = text.lastIndexOf(' (');
  if (shareAt <= 0 || textWidth(text) <= room) return textWithin(text, room);
  const share = text.slice(shareAt);
  return textWithin(text.slice(0, shareAt), room - textWidth(share)) + share;
}

interface LabelProps {
  color: string;
  text: string;
  /** Half the drawing's width less its edge. */
  halfRoom: number;
  radius: number;
  angles: SliceAngles;
}

const SliceLabel = memo(function SliceLabel({ color, text, halfRoom, radius, angles }: LabelProps) {
  const middle = (((angles.start + angles.end) / 2) * Math.PI) / 180;
  const cos = Math.cos(middle);
  const sin = Math.sin(middle);
  const at = (radius: number) => [radius * cos, -radius * sin] as const;
  const [x0, y0] = at(radius);
  const [x, y] = at(radius + LABEL_OFFSET);
  // Away from the ring: starting at the point on the right, ending there on the left.
  const anchor = cos > 1e-6 ? 'start' : cos < -1e-6 ? 'end' : 'middle';
  // Cut only when even the smallest ring leaves the label too little room.
  const shown = labelWithin(text, anchor === 'middle' ? 2 * halfRoom : halfRoom - Math.abs(x));
  return (
    <g className="chart-slice-label">
      <path className="chart-slice-label-line" d={`M${x0},${y0}L${x},${y}`} stroke={color} fill="none" />
      <text className="chart-slice-label-text" x={x} y={y} textAnchor={anchor} dominantBaseline="central" fill={color}>
        {shown !== text && <title>{text}</title>}
        {shown}
      </text>
    </g>
  );
});
