import { useRef, useState } from 'react';
import { Bot, ChevronDown, GitCompare, Globe, LayoutDashboard, Plus, Settings, type LucideIcon } from 'lucide-react';
import { useDashboardStore } from '../state/store';
import { activeSiteOf } from './activeSite';
import type { ViewId } from './viewId';

interface NavEntry {
  id: ViewId;
  label: string;
  Icon: LucideIcon;
}

const NAV_ENTRIES: readonly NavEntry[] = [
  { id: 'dashboard', label: 'Tableau de bord', Icon: LayoutDashboard },
  { id: 'compare', label: 'Comparer', Icon: GitCompare },
  { id: 'settings', label: 'Paramètres', Icon: Settings },
];

const DROPDOWN_ID = 'site-dropdown';

export interface SidebarProps {
  activeView: ViewId;
  onViewChange: (view: ViewId) => void;
}

/**
 * Product name, active-site selector, navigation and version. The site list
 * opens and closes only through its button; choosing an entry closes it.
 */
export function Sidebar({ activeView, onViewChange }: SidebarProps) {
  const sites = useDashboardStore((state) => state.sites);
  const setActiveSite = useDashboardStore((state) => state.setActiveSite);
  const active = useDashboardStore(activeSiteOf);
  const [listOpen, setListOpen] = useState(false);
  const selectorRef = useRef<HTMLButtonElement>(null);

  // The pressed option disappears with the list; keyboard focus goes back to the selector.
  const closeList = (): void => {
    setListOpen(false);
    selectorRef.current?.focus();
  };

  const chooseSite = (id: string): void => {
    setActiveSite(id);
    closeList();
  };

  const addSite = (): void => {
    onViewChange('settings');
    closeList();
  };

  return (
    <aside className="sidebar">
      <div className="sidebar-header">
        <Bot size={28} />
        <span>Crawlwatch Dashboard</span>
      </div>

      <div className="site-selector">
        <button
          ref={selectorRef}
          type="button"
          className="site-selector-btn"
          aria-expanded={listOpen}
          aria-controls={listOpen ? DROPDOWN_ID : undefined}
          onClick={() => setListOpen((open) => !open)}
        >
          <Globe size={18} />
          <span>{active && active.name !== '' ? active.name : 'Sélectionner un site'}</span>
          <ChevronDown size={16} />
        </button>

        {listOpen && (
          <div className="site-dropdown" id={DROPDOWN_ID}>
            {sites.map((site) => {
              const isActive = active !== null && site.id === active.id;
              return (
                <button
                  key={site.id}
                  type="button"
                  className={isActive ? 'site-option active' : 'site-option'}
                  aria-current={isActive ? 'true' : undefined}
                  onClick={() => chooseSite(site.id)}
                >
                  {/* A long name wraps beside the icon instead of squeezing it. */}
                  <Globe size={16} style={{ flexShrink: 0 }} />
                  <span className="site-option-info">
                    <span className="site-name">{site.name}</span>
                    <span className="site-url">{site.url}</span>
                  </span>
                </button>
              );
            })}
            <button type="button" className="site-option add-site" onClick={addSite}>
              <Plus size={16} />
              Ajouter un site
            </button>
          </div>
        )}
      </div>

      <nav className="sidebar-nav">
        {NAV_ENTRIES.map(({ id, label, Icon }) => {
          const isActive = id === activeView;
          return (
            <button
              key={id}
              type="button"
              className={isActive ? 'nav-item active' : 'nav-item'}
              // The label text is hidden in narrow windows; these keep the name and a tooltip.
              aria-label={label}
              title={label}
              aria-current={isActive ? 'page' : undefined}
              onClick={() => onViewChange(id)}
            >
              <Icon size={20} />
              <span>{label}</span>
            </button>
          );
        })}
      </nav>

      <div className="sidebar-footer">
        <span className="version">v1.0.0</span>
      </div>
    </aside>
  );
}
