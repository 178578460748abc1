import { ScanText } from 'lucide-react';
import { Fragment, useState } from 'react';
import { verdictOf } from '../../api/trust';
import { httpStatus, type Visit } from '../../api/visits';
import { tooltipText } from '../../format';
import { VERDICT_HINTS, VERDICT_LABELS } from '../trust/trustTexts';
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
  /** What is known of a bot beyond its name (« OpenAI · Entraînement d’IA »), for its tooltip; '' when nothing. */
  aboutBot?: (name: string) => string;
}

const COLUMNS = 6;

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
function FilterButton({ value, shown = value, onPress, title }: { value: string; shown?: string; onPress: (value: string) => void; title?: string }) {
  if (!isFilterText(value)) return <SiteText value={shown} title={title} />;
  return (
    <button type="button" className="link-button" onClick={() => onPress(value)}>
      <SiteText value={shown} title={title} />
    </button>
  );
}

function Verdict({ value }: { value: unknown }) {
  const verdict = verdictOf(value);
  return (
    <span className={`verdict verdict-${verdict}`} title={VERDICT_HINTS[verdict]}>
      {VERDICT_LABELS[verdict]}
    </span>
  );
}

/** One row per visit as the site sent them, newest first; a visit's user agent shown under it on demand. */
export function VisitsTable({ visits, emptyText, onBot, onUrl, aboutBot }: Props) {
  const offsets = ambiguousOffsets(visits);
  // Opened rows belong to the page of visits they were opened on.
  const [opened, setOpened] = useState<{ visits: readonly Visit[]; rows: ReadonlySet<number> }>({ visits, rows: new Set() });
  const openRows = opened.visits === visits ? opened.rows : new Set<number>();
  const toggle = (i: number): void => {
    const rows = new Set(openRows);
    if (!rows.delete(i)) rows.add(i);
    setOpened({ visits, rows });
  };
  return (
    <table className="visits-table">
      <thead>
        <tr>
          <th>Date et heure</th>
          <th>Robot</th>
          <th>Catégorie</th>
          <th>Adresse</th>
          <th>Statut</th>
          <th title="Si l’adresse de la visite appartient bien à l’opérateur du robot">Authenticité</th>
        </tr>
      </thead>
      <tbody>
        {visits.length === 0 && emptyText !== '' && <EmptyRow columns={COLUMNS} text={emptyText} />}
        {visits.map((visit, i) => {
          const about = typeof visit.bot_name === 'string' ? (aboutBot?.(visit.bot_name) ?? '') : '';
          const agent = typeof visit.user_agent === 'string' ? visit.user_agent : '';
          return (
            <Fragment key={i}>
              <tr>
                <td className="visit-time">
                  <SiteText value={visitTime(textOf(visit.visited_at))} />
                  {offsets[i] && <span className="visit-offset">{`\u00a0${offsets[i]}`}</span>}
                </td>
                <td className="bot-name">
                  <FilterButton
                    value={visit.bot_name}
                    onPress={onBot}
                    title={about === '' ? undefined : tooltipText(`${visit.bot_name}\n${about}`)}
                  />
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
                <td className="badge-cell">
                  <Verdict value={visit.verification} />
                  <button
                    type="button"
                    className="agent-toggle"
                    aria-expanded={openRows.has(i)}
                    aria-label="Agent utilisateur de la visite"
                    title={openRows.has(i) ? 'Masquer l’agent utilisateur' : 'Afficher l’agent utilisateur'}
                    onClick={() => toggle(i)}
                  >
                    <ScanText size={16} aria-hidden="true" />
                  </button>
                </td>
              </tr>
              {openRows.has(i) && (
                <tr className="user-agent-row">
                  <td colSpan={COLUMNS}>
                    <code>
                      {agent === ''
                        ? 'Agent utilisateur non conservé pour cette visite (enregistrée avant que le site ne le garde).'
                        : `User-Agent\u202F: ${tooltipText(agent)}`}
                    </code>
                  </td>
                </tr>
              )}
            </Fragment>
          );
        })}
      </tbody>
    </table>
  );
}
