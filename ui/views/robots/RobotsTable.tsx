import type { RobotsAction, RobotsBot } from '../../api/robots';
import { formatCount, toFrenchDate, truncateForDisplay } from '../../format';
import { SiteText } from '../SiteText';
import { EmptyRow } from '../tables/EmptyRow';
import { SortableHeader } from '../tables/SortableHeader';
import { useTableSort, type SortColumn } from '../tables/useTableSort';
import { botAbout } from '../trust/trustTexts';
import { VisitsLink } from '../visits/VisitsLink';
import { DISALLOWED_HINT, FILE_HINT, NO_TOKEN_HINT, RULE_HINT, RULE_LABELS } from './robotsChanges';
import { RootStatus } from './RootStatus';
import { RuleMenu, type RuleChoice } from './RuleMenu';

const NO_RULE = 'Aucune';

type Column = 'bot' | 'root' | 'visits' | 'disallowed' | 'last' | 'rule';

// Blocked first when sorted by status: what the owner shut out leads.
const ROOT_ORDER = { blocked: 0, partial: 1, allowed: 2 } as const;

const COLUMNS: Record<Column, SortColumn<RobotsBot>> = {
  bot: { valueOf: (bot) => bot.bot_name, firstDirection: 'ascending' },
  root: { valueOf: (bot) => (bot.root === null ? null : ROOT_ORDER[bot.root]), firstDirection: 'ascending' },
  visits: { valueOf: (bot) => bot.visits, firstDirection: 'descending' },
  disallowed: { valueOf: (bot) => bot.disallowed_visits, firstDirection: 'descending' },
  last: { valueOf: (bot) => bot.last_seen, firstDirection: 'descending' },
  rule: { valueOf: (bot) => (bot.rule === null ? null : RULE_LABELS[bot.rule]), firstDirection: 'ascending' },
};

/** Why the site can't take a change, or null when it can. */
export interface ChangeLimits {
  /** The site refuses every change from the dashboard (it answered 403). */
  remoteOff: string | null;
  /** The robots.txt is a file: only refusing (and clearing) can be done. */
  file: boolean;
  busy: boolean;
}

interface Props {
  bots: readonly RobotsBot[];
  selected: string | null;
  onSelect: (bot: RobotsBot) => void;
  onChange: (bot: RobotsBot, action: RobotsAction) => void;
  limits: ChangeLimits;
}

/** The actions a bot's row offers: each rule it has not, and « Rétablir » when it has one. */
function actionsFor(bot: RobotsBot): RobotsAction[] {
  const actions: RobotsAction[] = (['block', 'allow', 'refuse'] as const).filter((action) => action !== bot.rule);
  return bot.rule === null ? actions : [...actions, 'clear'];
}

/** Why nothing can be changed for this bot: the site refuses every change, or the bot has no token to give a rule. */
function blockedFor(bot: RobotsBot, limits: ChangeLimits): string | null {
  if (limits.remoteOff !== null) return limits.remoteOff;
  return bot.token === '' ? NO_TOKEN_HINT : null;
}

function choicesFor(bot: RobotsBot, limits: ChangeLimits): RuleChoice[] {
  return actionsFor(bot).map((action) => ({
    action,
    whyNot: limits.file && (action === 'block' || action === 'allow') ? FILE_HINT : null,
  }));
}

/** The site's crawlers with what robots.txt says to each, how each obeyed, and the owner's own rule. */
export function RobotsTable({ bots, selected, onSelect, onChange, limits }: Props) {
  const { sorted, order, sortBy } = useTableSort(bots, COLUMNS);
  return (
    <table className="robots-table">
      <thead>
        <tr>
          <SortableHeader label="Robot" column="bot" order={order} onSort={sortBy} />
          <SortableHeader label="robots.txt" column="root" order={order} onSort={sortBy} title="Ce que robots.txt dit de la racine du site" />
          <SortableHeader label="Visites" column="visits" order={order} onSort={sortBy} />
          <SortableHeader label="Hors règles" column="disallowed" order={order} onSort={sortBy} title={DISALLOWED_HINT} />
          <SortableHeader label="Dernière visite" column="last" order={order} onSort={sortBy} />
          <SortableHeader label="Notre règle" column="rule" order={order} onSort={sortBy} title={RULE_HINT} />
        </tr>
      </thead>
      <tbody>
        {sorted.length === 0 && <EmptyRow columns={6} text="Aucun robot pour ces filtres." />}
        {sorted.map((bot, i) => {
          const isSelected = bot.bot_name === selected;
          return (
            <tr key={i} className={isSelected ? 'selected' : undefined}>
              <td className="bot-name robots-bot">
                <button
                  type="button"
                  className="link-button"
                  aria-pressed={isSelected}
                  title="Marquer ses lignes dans le robots.txt"
                  onClick={() => onSelect(bot)}
                >
                  <SiteText value={bot.bot_name} />
                </button>
                <SiteText className="bot-about" value={botAbout(bot.operator, bot.purpose)} />
              </td>
              <td>
                <RootStatus root={bot.root} />
              </td>
              <td className="count">{formatCount(bot.visits)}</td>
              <td className="count">
                {bot.disallowed_visits > 0 ? (
                  <span className="robots-disobeyed">
                    <VisitsLink filter={{ bot: bot.bot_name, robots: 'disallowed' }}>{formatCount(bot.disallowed_visits)}</VisitsLink>
                  </span>
                ) : (
                  '0'
                )}
              </td>
              <td className="robots-date">{bot.last_seen === null ? '—' : toFrenchDate(bot.last_seen)}</td>
              <td className={bot.rule === null ? 'robots-actions' : `robots-actions has-rule rule-${bot.rule}`}>
                <RuleMenu
                  botName={truncateForDisplay(bot.bot_name, 60)}
                  current={bot.rule === null ? NO_RULE : RULE_LABELS[bot.rule]}
                  choices={choicesFor(bot, limits)}
                  blocked={blockedFor(bot, limits)}
                  busy={limits.busy}
                  onChoose={(action) => onChange(bot, action)}
                />
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
