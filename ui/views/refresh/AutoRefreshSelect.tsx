import { Timer } from 'lucide-react';
import { AUTO_REFRESH_CHOICES, parseAutoRefresh } from '../../state/autoRefreshSetting';
import { useDashboardStore } from '../../state/store';

/** The automatic refresh's interval, as one list; `id` ties it to a label of the caller's. */
export function AutoRefreshSelect({ id }: { id?: string }) {
  const choice = useDashboardStore((state) => state.autoRefresh);
  const setChoice = useDashboardStore((state) => state.setAutoRefresh);
  return (
    <select
      id={id}
      className="auto-refresh-select"
      aria-label={id === undefined ? 'Actualisation automatique' : undefined}
      value={choice}
      onChange={(event) => setChoice(parseAutoRefresh(event.target.value))}
    >
      {AUTO_REFRESH_CHOICES.map(({ value, label }) => (
        <option key={value} value={value}>
          {label}
        </option>
      ))}
    </select>
  );
}

/** The same list beside a view's "Actualiser", with a clock that tells what it is. */
export function AutoRefreshControl() {
  const on = useDashboardStore((state) => state.autoRefresh !== 'off');
  return (
    <div className={on ? 'auto-refresh on' : 'auto-refresh'} title="Actualisation automatique">
      <Timer size={16} />
      <AutoRefreshSelect />
    </div>
  );
}
