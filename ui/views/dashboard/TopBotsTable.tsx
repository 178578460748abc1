import type { MonitorStats } from '../../api/records';
import { formatCount } from '../../format';
import { categoryColor } from '../categories';
import { MoreRows } from '../MoreRows';
import { entryOf, listOf, orNeutral } from '../recordValues';
import { SiteText } from '../SiteText';
import { VisitsLink } from '../visits/VisitsLink';

const SHOWN = 20;

export function TopBotsTable({ stats }: { stats: MonitorStats | null }) {
  const all = stats ? listOf(stats.by_bot) : [];
  const bots = all.slice(0, SHOWN);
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
              <td className="bot-name">
                <VisitsLink filter={{ bot: bot_name }}>
                  <SiteText value={bot_name} />
                </VisitsLink>
              </td>
              <td className="badge-cell">
                <SiteText className="category-badge" value={category_label} style={{ background: categoryColor(category) }} />
              </td>
              <td className="count">{orNeutral(formatCount(count))}</td>
            </tr>
          );
        })}
        <MoreRows hidden={all.length - bots.length} columns={3} />
      </tbody>
    </table>
  );
}
