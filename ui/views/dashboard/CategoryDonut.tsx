import { Pie, PieChart, Tooltip, type PieLabelRenderProps } from 'recharts';
import { ChartArea } from '../ChartArea';
import { CHART_MARGIN, chartNumber } from '../chartFormat';
import { sliceLabel, type CategorySlice } from './categorySlices';

interface Props {
  slices: CategorySlice[];
  /** See ChartArea. */
  fixedWidth?: number;
}

/**
 * The split of visits by category. Slices run counter-clockwise from
 * 3 o'clock with a 2-degree gap after each non-zero one; with no slices or
 * only zero values the library draws neither slices nor labels. Labels appear
 * 20 px outside the ring once the slices have stopped moving.
 */
export function CategoryDonut({ slices, fixedWidth }: Props) {
  const data = slices.map((slice) => ({ name: slice.name, value: slice.value, fill: slice.color }));
  const label = ({ index }: PieLabelRenderProps) => {
    const slice = typeof index === 'number' ? slices[index] : undefined;
    return slice ? sliceLabel(slice, slices) : '';
  };
  return (
    <ChartArea fixedWidth={fixedWidth}>
      <PieChart margin={CHART_MARGIN}>
        <Pie
          data={data}
          dataKey="value"
          nameKey="name"
          cx="50%"
          cy="50%"
          innerRadius={60}
          outerRadius={100}
          paddingAngle={2}
          startAngle={0}
          endAngle={360}
          stroke="#fff"
          label={label}
          labelLine
          animationBegin={400}
          animationDuration={1500}
          animationEasing="ease"
        />
        <Tooltip formatter={chartNumber} itemStyle={{ color: '#000' }} />
      </PieChart>
    </ChartArea>
  );
}
