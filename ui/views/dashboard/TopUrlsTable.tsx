import type { MonitorStats } from '../../api/records';
import { formatCount } from '../../format';
import { tooltipText } from '../../format';
import { MoreRows } from '../MoreRows';
import { entryOf, listOf, orNeutral, textOf } from '../recordValues';
import { shortUrl } from './shortUrl';
import { VisitsLink } from '../visits/VisitsLink';

const SHOWN = 10;

/** The first ten addresses received, as the heading announces, and how many more there are. */
export function TopUrlsTable({ stats }: { stats: MonitorStats | null }) {
  const all = stats ? listOf(stats.top_urls) : [];
  const urls = all.slice(0, SHOWN);
  return (
    <table>
      <thead>
        <tr>
          <th>URL</th>
          <th>Visites</th>
        </tr>
      </thead>
      <tbody>
        {urls.map((element, i) => {
          const { url, count } = entryOf(element);
          const text = textOf(url);
          return (
            <tr key={i}>
              <td className="url-cell" title={tooltipText(text)}>
                <VisitsLink filter={{ url: typeof url === 'string' ? url : '' }}>
                  {shortUrl(text)}
                </VisitsLink>
              </td>
              <td className="count">{orNeutral(formatCount(count))}</td>
            </tr>
          );
        })}
        <MoreRows hidden={all.length - urls.length} columns={2} />
      </tbody>
    </table>
  );
}
