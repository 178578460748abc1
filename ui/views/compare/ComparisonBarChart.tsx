import { Bar, BarChart, CartesianGrid, Legend, Tooltip, XAxis, YAxis } from 'recharts';
import { ChartArea } from '../ChartArea';
import { CHART_MARGIN, chartNumber } from '../chartFormat';
import type { ComparisonBarGroup } from './comparisonBars';

const AXIS_COLOR = '#666';

interface Props {
  groups: ComparisonBarGroup[];
  /** See ChartArea. */
  fixedWidth?: number;
}

/** Period 1 beside period 2 for each category. */
export function ComparisonBarChart({ groups, fixedWidth }: Props) {
  return (
    <ChartArea fixedWidth={fixedWidth}>
      <BarChart data={groups} margin={CHART_MARGIN} barGap={4} barCategoryGap="10%">
        <CartesianGrid strokeDasharray="3 3" stroke="#ccc" />
        <XAxis dataKey="label" stroke={AXIS_COLOR} />
        <YAxis tickFormatter={chartNumber} stroke={AXIS_COLOR} />
        <Tooltip cursor={{ fill: '#ccc' }} formatter={chartNumber} />
        <Legend align="center" verticalAlign="bottom" layout="horizontal" />
        <Bar
          dataKey="period1"
          name="Période 1"
          fill="#667eea"
          legendType="rect"
          animationDuration={400}
          animationEasing="ease"
        />
        <Bar
          dataKey="period2"
          name="Période 2"
          fill="#ed64a6"
          legendType="rect"
          animationDuration={400}
          animationEasing="ease"
        />
      </BarChart>
    </ChartArea>
  );
}
