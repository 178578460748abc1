import { useLayoutEffect, useRef, type KeyboardEvent } from 'react';
import { Globe, Plus } from 'lucide-react';
import { tooltipText, truncateForDisplay } from '../format';
import type { Site } from '../state/site';

export const SITE_LIST_ID = 'site-dropdown';

interface SiteListProps {
  sites: readonly Site[];
  activeId: string | null;
  onChoose: (id: string) => void;
  onAddSite: () => void;
  /** Escape: the list closes and focus goes back to the button that opened it. */
  onDismiss: () => void;
}

/**
 * The open site list: a listbox of the sites, scrolling on its own past its
 * height, with "Ajouter un site" kept in view below it. Focus moves into the
 * list on opening (the active site first); the arrows, Home and End move
 * through the sites and on to "Ajouter un site"; Enter or Space chooses.
 */
export function SiteList({ sites, activeId, onChoose, onAddSite, onDismiss }: SiteListProps) {
  const root = useRef<HTMLDivElement>(null);

  const entries = (): HTMLButtonElement[] => [...(root.current?.querySelectorAll<HTMLButtonElement>('button') ?? [])];

  // A layout effect, so a key pressed right after opening already reaches the list.
  useLayoutEffect(() => {
    const buttons = entries();
    const active = root.current?.querySelector<HTMLButtonElement>('.site-option.active');
    (active ?? buttons[0])?.focus();
  }, []);

  const move = (event: KeyboardEvent<HTMLDivElement>): void => {
    if (event.key === 'Escape') {
      event.preventDefault();
      onDismiss();
      return;
    }
    const buttons = entries();
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const last = buttons.length - 1;
    const next =
      event.key === 'ArrowDown' ? Math.min(at + 1, last)
      : event.key === 'ArrowUp' ? Math.max(at - 1, 0)
      : event.key === 'Home' ? 0
      : event.key === 'End' ? last
      : null;
    if (next === null) return;
    event.preventDefault();
    buttons[next]?.focus();
  };

  return (
    <div className="site-dropdown" id={SITE_LIST_ID} ref={root} onKeyDown={move}>
      <div className="site-options" role="listbox" aria-label="Sites">
        {sites.map((site) => {
          const isActive = site.id === activeId;
          return (
            <button
              key={site.id}
              type="button"
              role="option"
              aria-selected={isActive}
              className={isActive ? 'site-option active' : 'site-option'}
              // Arrows move between entries; Tab leaves the list in one step.
              tabIndex={isActive || (activeId === null && site === sites[0]) ? 0 : -1}
              title={tooltipText(`${site.name}\n${site.url}`)}
              onClick={() => onChoose(site.id)}
            >
              <Globe size={16} className="icon-fixed" />
              <span className="site-option-info">
                <span className="site-name">{truncateForDisplay(site.name)}</span>
                <span className="site-url">{truncateForDisplay(site.url)}</span>
              </span>
            </button>
          );
        })}
      </div>
      <button type="button" className="site-option add-site" onClick={onAddSite}>
        <Plus size={16} className="icon-fixed" />
        Ajouter un site
      </button>
    </div>
  );
}
