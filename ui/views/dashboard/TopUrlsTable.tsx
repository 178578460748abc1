import type { MonitorStats } from '../../api/records';
import { formatCount } from '../../format';
import { entryOf, listOf, orNeutral, textOf } from '../recordValues';
import { shortUrl } from './shortUrl';

/** Every address received, whatever the heading announces. */
export function TopUrlsTable({ stats }: { stats: MonitorStats | null }) {
  const urls = stats ? listOf(stats.top_urls) : [];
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
              <td className="url-cell" title={text}>
                {shortUrl(text)}
              </td>
              <td className="count">{orNeutral(formatCount(count))}</td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
