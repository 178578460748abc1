import { httpStatus, type Visit } from '../../api/visits';
import { textOf } from '../recordValues';
import { SiteText } from '../SiteText';
import { CategoryBadge } from '../CategoryBadge';
import { EmptyRow } from '../tables/EmptyRow';
import { readableAddress } from '../readableAddress';
import { isFilterText } from './visitFilter';
import { ambiguousOffsets } from './visitOffset';
import { visitTime } from './visitTime';

interface Props {
  visits: readonly Visit[];
  /** What the table says when there is no visit to list. */
  emptyText: string;
  /** Narrows the list to a bot or a page when its name is pressed. */
  onBot: (bot: string) => void;
  onUrl: (url: string) => void;
}

function statusClass(status: number): string {
  const family = Math.floor(status / 100);
  return family >= 2 && family <= 5 ? `http-status status-${family}xx` : 'http-status';
}

/** The HTTP status, "—" for a value that is none (1e+308, -5, 1.5), "-" when the site records none. */
function StatusCell({ status }: { status: unknown }) {
  if (status === undefined || status === null) return <>-</>;
  const code = httpStatus(status);
  return code === null ? <>—</> : <span className={statusClass(code)}>{code}</span>;
}

/** A name that narrows the list when pressed, shown as `shown`; plain text when it cannot be a filter. */
function FilterButton({ value, shown = value, onPress }: { value: string; shown?: string; onPress: (value: string) => void }) {
  if (!isFilterText(value)) return <SiteText value={shown} />;
  return (
    <button type="button" className="link-button" onClick={() => onPress(value)}>
      <SiteText value={shown} />
    </button>
  );
}

/** One row per visit as the site sent them, newest first. */
export function VisitsTable({ visits, emptyText, onBot, onUrl }: Props) {
  const offsets = ambiguousOffsets(visits);
  return (
    <table className="visits-table">
      <thead>
        <tr>
          <th>Date et heure</th>
          <th>Robot</th>
          <th>Catégorie</th>
          <th>Adresse</th>
          <th>Statut</th>
        </tr>
      </thead>
      <tbody>
        {visits.length === 0 && emptyText !== '' && <EmptyRow columns={5} text={emptyText} />}
        {visits.map((visit, i) => (
          <tr key={i}>
            <td className="visit-time">
              <SiteText value={visitTime(textOf(visit.visited_at))} />
              {offsets[i] && <span className="visit-offset">{`\u00a0${offsets[i]}`}</span>}
            </td>
            <td className="bot-name">
              <FilterButton value={visit.bot_name} onPress={onBot} />
            </td>
            <td className="badge-cell">
              <CategoryBadge category={visit.category} label={visit.category_label} />
            </td>
            <td className="url-cell">
              <FilterButton value={visit.url} shown={readableAddress(textOf(visit.url))} onPress={onUrl} />
            </td>
            <td className="count">
              <StatusCell status={visit.status} />
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
