import { nice, ticks } from 'd3-array';
import { CHART_HEIGHT, CHART_MARGIN } from '../chartFormat';

/** Height of the legend row under each cartesian chart. */
export const LEGEND_HEIGHT = 30;
/** Room for the value axis on the left. */
export const VALUE_AXIS_WIDTH = 60;
/** Room for the category axis under the plot. */
export const CATEGORY_AXIS_HEIGHT = 30;
export const AXIS_COLOR = '#666';

/** Where the plot of a chart with axes and a legend sits inside its drawing. */
export interface Plot {
  width: number;
  height: number;
  left: number;
  right: number;
  top: number;
  bottom: number;
}

/** The plot area of a chart `width` pixels wide: axes on the left and below, the legend under them. */
export function cartesianPlot(width: number): Plot {
  const height = CHART_HEIGHT - LEGEND_HEIGHT;
  const left = CHART_MARGIN.left + VALUE_AXIS_WIDTH;
  const right = Math.max(left + 1, width - CHART_MARGIN.right);
  const top = CHART_MARGIN.top;
  const bottom = height - CHART_MARGIN.bottom - CATEGORY_AXIS_HEIGHT;
  return { width, height, left, right, top, bottom };
}

/** A linear value axis: maps a value to its height in the plot, and lists its ticks. */
export interface ValueScale {
  (value: number): number;
  ticks(): number[];
}

/**
 * A value axis from 0 to a rounded maximum at or above `max`, with about
 * five ticks at round values. With nothing above zero to show, 0 to 4.
 */
export function valueScale(max: number, plot: Plot): ValueScale {
  const [, top] = nice(0, Number.isFinite(max) && max > 0 ? max : 4, 5);
  const scale = (value: number) => plot.bottom - (value / top) * (plot.bottom - plot.top);
  scale.ticks = () => ticks(0, top, 5);
  return scale;
}
