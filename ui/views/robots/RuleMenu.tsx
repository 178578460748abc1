import { ChevronDown } from 'lucide-react';
import { useCallback, useRef, useState } from 'react';
import { useMenuDismiss } from '../useMenuDismiss';
import type { RobotsAction } from '../../api/robots';
import { ACTION_LABELS } from './robotsChanges';

export interface RuleChoice {
  action: RobotsAction;
  /** Why the site can't take it, said under it; null when it can. */
  whyNot: string | null;
}

interface Props {
  botName: string;
  /** The rule in force, which the button shows: « Bloqué », « Aucune »… */
  current: string;
  choices: readonly RuleChoice[];
  /** Why nothing can be changed for this bot; the button is then off and says it on hover. */
  blocked: string | null;
  busy: boolean;
  onChoose: (action: RobotsAction) => void;
}

/**
 * A bot's rule as a button that opens the menu of its changes: each says
 * what it does, and one the site can't take says why under its name. The
 * menu closes on a choice, on Escape and on a press outside it.
 */
export function RuleMenu({ botName, current, choices, blocked, busy, onChoose }: Props) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useMenuDismiss(open, useCallback(() => setOpen(false), []), root);

  return (
    <div className="rule-menu" ref={root}>
      <button
        type="button"
        className="btn btn-small btn-secondary rule-current"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-label={`Modifier la règle de ${botName} (${current})`}
        disabled={busy || blocked !== null}
        title={blocked ?? 'Modifier la règle'}
        onClick={() => setOpen((was) => !was)}
      >
        {current}
        <ChevronDown size={14} aria-hidden="true" />
      </button>
      {open && (
        <ul className="rule-options" role="menu">
          {choices.map(({ action, whyNot }) => (
            <li key={action} role="none">
              <button
                type="button"
                role="menuitem"
                className={action === 'refuse' ? 'rule-option rule-option-refuse' : 'rule-option'}
                disabled={whyNot !== null}
                onClick={() => {
                  setOpen(false);
                  onChoose(action);
                }}
              >
                {ACTION_LABELS[action]}
                {whyNot !== null && <span className="rule-option-why">{whyNot}</span>}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
