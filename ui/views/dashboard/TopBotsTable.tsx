import type { MonitorStats } from '../../api/records';
import { formatCount } from '../../format';
import { categoryColor } from '../categories';
import { entryOf, listOf, orNeutral, textOf } from '../recordValues';

const SHOWN = 20;

export function TopBotsTable({ stats }: { stats: MonitorStats | null }) {
  const bots = stats ? listOf(stats.by_bot).slice(0, SHOWN) : [];
  return (
    <table>
      <thead>
        <tr>
          <th>Robot</th>
          <th>Catégorie</th>
          <th>Visites</th>
        </tr>
      </thead>
      <tbody>
        {bots.map((element, i) => {
          const { bot_name, category, category_label, count } = entryOf(element);
          return (
            <tr key={i}>
              <td className="bot-name">{textOf(bot_name)}</td>
              <td>
                <span className="category-badge" style={{ background: categoryColor(category) }}>
                  {textOf(category_label)}
                </span>
              </td>
              <td className="count">{orNeutral(formatCount(count))}</td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
