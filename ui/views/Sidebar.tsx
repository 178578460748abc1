import { useEffect, useRef, useState } from 'react';
import { Bell, Bot, ChevronDown, FileText, GitCompare, Globe, Layers, LayoutDashboard, List, Settings, type LucideIcon } from 'lucide-react';
import { truncateForDisplay } from '../format';
import { SITE_LIST_ID, SiteList } from './SiteList';
import { useDashboardStore } from '../state/store';
import { activeSiteOf } from './activeSite';
import type { ViewId } from './viewId';

interface NavEntry {
  id: ViewId;
  label: string;
  Icon: LucideIcon;
}

/** Shown first, and only when there are several sites to look at together. */
const OVERVIEW_ENTRY: NavEntry = { id: 'overview', label: "Vue d'ensemble", Icon: Layers };

const NAV_ENTRIES: readonly NavEntry[] = [
  { id: 'dashboard', label: 'Tableau de bord', Icon: LayoutDashboard },
  { id: 'compare', label: 'Comparer', Icon: GitCompare },
  { id: 'visits', label: 'Visites', Icon: List },
  { id: 'robots', label: 'Robots.txt', Icon: FileText },
  { id: 'alerts', label: 'Alertes', Icon: Bell },
  { id: 'settings', label: 'Paramètres', Icon: Settings },
];

export interface SidebarProps {
  activeView: ViewId;
  onViewChange: (view: ViewId) => void;
}

/**
 * Product name, active-site selector, navigation and version. The site list
 * opens from the selector button, or in a narrow window from the icon button
 * that stands in for it; it closes on a choice, on Escape and on a press
 * outside it.
 */
export function Sidebar({ activeView, onViewChange }: SidebarProps) {
  const sites = useDashboardStore((state) => state.sites);
  const setActiveSite = useDashboardStore((state) => state.setActiveSite);
  const active = useDashboardStore(activeSiteOf);
  const unread = useDashboardStore((state) => state.alerts.filter((alert) => !alert.read).length);
  const [listOpen, setListOpen] = useState(false);
  const selectorRef = useRef<HTMLDivElement>(null);
  const openerRef = useRef<HTMLButtonElement | null>(null);

  useEffect(() => {
    if (!listOpen) return;
    const pressedOutside = (event: PointerEvent): void => {
      if (!selectorRef.current?.contains(event.target as Node)) setListOpen(false);
    };
    document.addEventListener('pointerdown', pressedOutside);
    return () => document.removeEventListener('pointerdown', pressedOutside);
  }, [listOpen]);

  // The pressed option disappears with the list; keyboard focus goes back to the button that opened it.
  const closeList = (): void => {
    setListOpen(false);
    openerRef.current?.focus();
  };

  const toggle = (opener: HTMLButtonElement): void => {
    openerRef.current = opener;
    setListOpen((open) => !open);
  };

  const chooseSite = (id: string): void => {
    setActiveSite(id);
    closeList();
  };

  const addSite = (): void => {
    onViewChange('settings');
    closeList();
  };

  const activeName = active && active.name !== '' ? truncateForDisplay(active.name) : 'Sélectionner un site';

  return (
    <aside className="sidebar">
      <div className="sidebar-header">
        <Bot size={28} />
        <span>Crawlwatch Dashboard</span>
      </div>

      <div className="site-selector" ref={selectorRef}>
        <button
          type="button"
          className="site-selector-btn"
          aria-expanded={listOpen}
          aria-haspopup="listbox"
          aria-controls={listOpen ? SITE_LIST_ID : undefined}
          onClick={(event) => toggle(event.currentTarget)}
        >
          <Globe size={18} />
          <span>{activeName}</span>
          <ChevronDown size={16} />
        </button>
        {/* Stands in for the selector button when the sidebar is narrowed to its icons. */}
        <button
          type="button"
          className="site-selector-icon"
          aria-label={`Changer de site (${activeName})`}
          title={activeName}
          aria-expanded={listOpen}
          aria-haspopup="listbox"
          aria-controls={listOpen ? SITE_LIST_ID : undefined}
          onClick={(event) => toggle(event.currentTarget)}
        >
          <Globe size={22} />
        </button>

        {listOpen && (
          <SiteList
            sites={sites}
            activeId={active?.id ?? null}
            onChoose={chooseSite}
            onAddSite={addSite}
            onDismiss={closeList}
          />
        )}
      </div>

      <nav className="sidebar-nav">
        {(sites.length >= 2 ? [OVERVIEW_ENTRY, ...NAV_ENTRIES] : NAV_ENTRIES).map(({ id, label, Icon }) => {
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
              {id === 'alerts' && unread > 0 && (
                <span className="nav-badge" aria-label={`${unread} non lue${unread > 1 ? 's' : ''}`}>
                  {unread > 99 ? '99+' : unread}
                </span>
              )}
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
