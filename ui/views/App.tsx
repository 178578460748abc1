import { useCallback, useState, type ReactNode } from 'react';
import { CompareView } from './CompareView';
import { HostNotices } from './HostNotices';
import { OverviewView } from './OverviewView';
import { DashboardView } from './DashboardView';
import { SettingsView } from './SettingsView';
import { Sidebar } from './Sidebar';
import { ViewErrorBoundary } from './ViewErrorBoundary';
import { VisitsView } from './VisitsView';
import { ConfirmHost } from './dialog/ConfirmHost';
import { RobotsView } from './robots/RobotsView';
import { ShortcutsDialog } from './help/ShortcutsDialog';
import { useShortcutsHelp } from './help/useShortcutsHelp';
import { useDashboardStore } from '../state/store';
import { OpenVisitsContext, type OpenVisits } from './visits/openVisits';
import type { VisitFilter } from './visits/visitFilter';
import type { ViewId } from './viewId';

/** Any value other than the known ids shows the dashboard; so does the overview once fewer than two sites are left. */
function shownView(view: ViewId, siteCount: number): ViewId {
  if (view === 'overview') return siteCount >= 2 ? view : 'dashboard';
  return view === 'compare' || view === 'settings' || view === 'visits' || view === 'robots' ? view : 'dashboard';
}

function renderView(view: ViewId, visitFilter: Partial<VisitFilter>, openDashboard: () => void): ReactNode {
  switch (view) {
    case 'overview':
      return <OverviewView onOpenSite={openDashboard} />;
    case 'compare':
      return <CompareView />;
    case 'visits':
      return <VisitsView initialFilter={visitFilter} />;
    case 'robots':
      return <RobotsView />;
    case 'settings':
      return <SettingsView />;
    default:
      return <DashboardView />;
  }
}

const NO_VISIT_FILTER: Partial<VisitFilter> = {};

/**
 * The page: the sidebar and the main area showing one view. Asking for the view
 * already shown changes nothing; another view is created afresh.
 */
export function App() {
  const [view, setView] = useState<ViewId>('dashboard');
  // What the explorer opens on: a bot or a page pressed in another view; none from the sidebar.
  const [visitFilter, setVisitFilter] = useState<Partial<VisitFilter>>(NO_VISIT_FILTER);
  const siteCount = useDashboardStore((state) => state.sites.length);
  const shown = shownView(view, siteCount);
  const [shortcutsShown, closeShortcuts] = useShortcutsHelp();

  const changeView = useCallback((next: ViewId) => {
    setVisitFilter(NO_VISIT_FILTER);
    setView(next);
  }, []);
  const openDashboard = useCallback(() => changeView('dashboard'), [changeView]);
  const openVisits = useCallback<OpenVisits>((filter) => {
    setVisitFilter(filter);
    setView('visits');
  }, []);

  return (
    <div className="app">
      <Sidebar activeView={shown} onViewChange={changeView} />
      <main className="main-content">
        <HostNotices />
        <OpenVisitsContext.Provider value={openVisits}>
          <ViewErrorBoundary key={shown}>{renderView(shown, visitFilter, openDashboard)}</ViewErrorBoundary>
        </OpenVisitsContext.Provider>
      </main>
      <ConfirmHost />
      {shortcutsShown && <ShortcutsDialog onClose={closeShortcuts} />}
    </div>
  );
}
