import {
  CartesianGrid,
  Legend,
  Line,
  LineChart,
  Tooltip,
  XAxis,
  YAxis,
} from 'recharts';
import { ChartArea } from '../ChartArea';
import { BOT_CATEGORIES, CATEGORY_COLORS, SERIES_NAMES } from '../categories';
import { CHART_MARGIN, chartNumber, longDay, shortDay } from '../chartFormat';
import type { DailyChartRow } from './dailyRows';

const AXIS_COLOR = '#666';

interface Props {
  rows: DailyChartRow[];
  /** See ChartArea. */
  fixedWidth?: number;
}

/**
 * One line per known category over the days; a category the page doesn't
 * know stays in the rows but has no line. Some behaviour comes from the
 * library's defaults and is relied on: the legend lists every series whatever
 * the data, a day without a value for a series leaves it out of the tooltip
 * (and the box hidden when none has one), Escape hides the tooltip until the
 * pointer moves, and lines animate over 1500 ms, the tooltip over 400 ms.
 */
export function DailyChart({ rows, fixedWidth }: Props) {
  return (
    <ChartArea fixedWidth={fixedWidth}>
      <LineChart data={rows} margin={CHART_MARGIN}>
        <CartesianGrid strokeDasharray="3 3" stroke="#e0e0e0" />
        {/* Labels are picked from the last one backwards, at least 5 px apart. */}
        <XAxis
          dataKey="date"
          tickFormatter={shortDay}
          interval="preserveEnd"
          minTickGap={5}
          stroke={AXIS_COLOR}
          tick={{ fill: AXIS_COLOR }}
        />
        <YAxis width={60} tickFormatter={chartNumber} stroke={AXIS_COLOR} tick={{ fill: AXIS_COLOR }} />
        <Tooltip labelFormatter={longDay} formatter={chartNumber} itemSorter="name" />
        <Legend itemSorter="value" />
        {BOT_CATEGORIES.map((category) => (
          <Line
            key={category}
            type="monotone"
            dataKey={category}
            name={SERIES_NAMES[category]}
            stroke={CATEGORY_COLORS[category]}
            strokeWidth={2}
            dot={false}
            activeDot={{ r: 4, stroke: '#fff', strokeWidth: 2 }}
            connectNulls={false}
            legendType="line"
          />
        ))}
      </LineChart>
    </ChartArea>
  );
}
