import { useState, type ReactNode } from 'react';
import { CompareView } from './CompareView';
import { HostNotices } from './HostNotices';
import { DashboardView } from './DashboardView';
import { SettingsView } from './SettingsView';
import { Sidebar } from './Sidebar';
import { ViewErrorBoundary } from './ViewErrorBoundary';
import type { ViewId } from './viewId';

/** Any value other than the three known ids shows the dashboard. */
function shownView(view: ViewId): ViewId {
  return view === 'compare' || view === 'settings' ? view : 'dashboard';
}

function renderView(view: ViewId): ReactNode {
  switch (view) {
    case 'compare':
      return <CompareView />;
    case 'settings':
      return <SettingsView />;
    default:
      return <DashboardView />;
  }
}

/**
 * The page: the sidebar and the main area showing one view. Asking for the view
 * already shown changes nothing; another view is created afresh.
 */
export function App() {
  const [view, setView] = useState<ViewId>('dashboard');
  const shown = shownView(view);

  return (
    <div className="app">
      <Sidebar activeView={view} onViewChange={setView} />
      <main className="main-content">
        <HostNotices />
        <ViewErrorBoundary key={shown}>{renderView(shown)}</ViewErrorBoundary>
      </main>
    </div>
  );
}
