import { httpStatus, type Visit } from '../../api/visits';
import { categoryColor } from '../categories';
import { textOf } from '../recordValues';
import { SiteText } from '../SiteText';
import { isFilterText } from './visitFilter';
import { ambiguousOffsets } from './visitOffset';
import { visitTime } from './visitTime';

interface Props {
  visits: readonly Visit[];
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

/** A name that narrows the list when pressed; plain text when it cannot be a filter. */
function FilterButton({ value, onPress }: { value: string; onPress: (value: string) => void }) {
  if (!isFilterText(value)) return <SiteText value={value} />;
  return (
    <button type="button" className="link-button" onClick={() => onPress(value)}>
      <SiteText value={value} />
    </button>
  );
}

/** One row per visit as the site sent them, newest first. */
export function VisitsTable({ visits, onBot, onUrl }: Props) {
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
        {visits.length === 0 && (
          <tr className="more-rows">
            <td colSpan={5}>Aucune visite pour ces critères.</td>
          </tr>
        )}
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
              <SiteText className="category-badge" value={visit.category_label} style={{ background: categoryColor(visit.category) }} />
            </td>
            <td className="url-cell">
              <FilterButton value={visit.url} onPress={onUrl} />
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
