import { formatCount } from '../../format';
import { EmptyRow } from '../tables/EmptyRow';
import { SiteText } from '../SiteText';
import { VisitsLink } from '../visits/VisitsLink';
import type { VisitFilter } from '../visits/visitFilter';
import type { ErrorPage } from '../../api/records';

/**
 * « Pages en erreur »: the addresses most often answered 4xx or 5xx, each
 * opening the explorer on it (and on `bot`, on a bot's page).
 */
export function ErrorPagesTable({ pages, bot }: { pages: readonly ErrorPage[]; bot?: string }) {
  return (
    <table className="error-pages">
      <thead>
        <tr>
          <th>URL</th>
          <th>Statut</th>
          <th>Visites</th>
        </tr>
      </thead>
      <tbody>
        {pages.length === 0 && <EmptyRow columns={3} text="Aucune page en erreur sur la période." />}
        {pages.map(({ url, status, count }, i) => {
          const filter: Partial<VisitFilter> = bot === undefined ? { url } : { bot, url };
          return (
            <tr key={i}>
              <td className="url-cell">
                <VisitsLink filter={filter}>
                  <SiteText value={url} />
                </VisitsLink>
              </td>
              <td>
                <span className={`http-status status-${Math.floor(status / 100)}xx`}>{status}</span>
              </td>
              <td className="count">{formatCount(count)}</td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
