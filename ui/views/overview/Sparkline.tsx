import { curveMonotoneX, line } from 'd3-shape';
import { valueScale, type Plot } from '../charts/frame';

const WIDTH = 120;
const HEIGHT = 32;
const PLOT: Plot = { width: WIDTH, height: HEIGHT, left: 2, right: WIDTH - 2, top: 3, bottom: HEIGHT - 3 };

const drawLine = line<readonly [number, number]>()
  .x((point) => point[0])
  .y((point) => point[1])
  .curve(curveMonotoneX);

/**
 * The daily totals as one small line on the charts' own value scale (from
 * zero, so a flat site does not look busy). Its figures are in the row's
 * text; the drawing is for the eye only.
 */
export function Sparkline({ values }: { values: readonly number[] }) {
  if (values.length === 0) return <svg className="sparkline" width={WIDTH} height={HEIGHT} aria-hidden="true" />;
  const y = valueScale(Math.max(...values), PLOT);
  const step = values.length > 1 ? (PLOT.right - PLOT.left) / (values.length - 1) : 0;
  const points = values.map((value, i): readonly [number, number] => [
    values.length > 1 ? PLOT.left + i * step : (PLOT.left + PLOT.right) / 2,
    y(value),
  ]);
  return (
    <svg className="sparkline" width={WIDTH} height={HEIGHT} aria-hidden="true">
      <path d={drawLine(points) ?? ''} fill="none" stroke="var(--primary-color)" strokeWidth={1.5} />
    </svg>
  );
}
