import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { useAlertChecks } from './alerts/useAlertChecks';
import { onNotificationOpened } from '../bridge/notify';
import { readAlertTarget, type AlertTarget } from '../state/alerts';
import { OpenBotContext, type OpenBot } from './bot/openBot';
import { dashboardStore } from '../state/store';
import { HostNotices } from './HostNotices';
import { DashboardView } from './DashboardView';
import { Sidebar } from './Sidebar';
import { ViewErrorBoundary } from './ViewErrorBoundary';
import { AlertsView, BotView, CompareView, OverviewView, RobotsView, SettingsView, ShortcutsDialog, VisitsView } from './lazyViews';
import { ConfirmHost } from './dialog/ConfirmHost';
import { useShortcutsHelp } from './help/useShortcutsHelp';
import { useDashboardStore } from '../state/store';
import { OpenVisitsContext, type OpenVisits } from './visits/openVisits';
import type { VisitFilter } from './visits/visitFilter';
import { VIEW_LABELS, type ViewId } from './viewId';

/** A bot's page, and the view it was opened from. */
interface BotPage {
  name: string;
  from: ViewId;
}

/** Any value other than the known ids shows the dashboard; so does the overview once fewer than two sites are left. */
function shownView(view: ViewId, siteCount: number, bot: BotPage | null): ViewId {
  if (view === 'overview') return siteCount >= 2 ? view : 'dashboard';
  if (view === 'bot') return bot ? view : 'dashboard';
  return view === 'compare' || view === 'settings' || view === 'visits' || view === 'robots' || view === 'alerts' ? view : 'dashboard';
}

function renderView(
  view: ViewId,
  visitFilter: Partial<VisitFilter>,
  openDashboard: () => void,
  bot: BotPage | null,
  back: () => void,
  openTarget: (target: AlertTarget) => void,
  openSettings: () => void,
  robotsBot: string | null,
  openRobots: (bot: string) => void,
): ReactNode {
  switch (view) {
    case 'alerts':
      return <AlertsView onOpen={openTarget} onSettings={openSettings} />;
    case 'bot':
      return <BotView name={bot!.name} from={VIEW_LABELS[bot!.from]} onBack={back} onRobots={() => openRobots(bot!.name)} />;
    case 'overview':
      return <OverviewView onOpenSite={openDashboard} />;
    case 'compare':
      return <CompareView />;
    case 'visits':
      return <VisitsView initialFilter={visitFilter} />;
    case 'robots':
      return <RobotsView selectedBot={robotsBot} />;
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
  const [bot, setBot] = useState<BotPage | null>(null);
  // The bot whose lines Robots.txt marks when opened from its page; none from the sidebar.
  const [robotsBot, setRobotsBot] = useState<string | null>(null);
  const siteCount = useDashboardStore((state) => state.sites.length);
  const shown = shownView(view, siteCount, bot);
  const shownNow = useRef(shown);
  shownNow.current = shown;
  const [shortcutsShown, closeShortcuts] = useShortcutsHelp();

  const changeView = useCallback((next: ViewId) => {
    setVisitFilter(NO_VISIT_FILTER);
    setRobotsBot(null);
    setView(next);
  }, []);
  const openDashboard = useCallback(() => changeView('dashboard'), [changeView]);
  const openVisits = useCallback<OpenVisits>((filter) => {
    setVisitFilter(filter);
    setView('visits');
  }, []);
  // The view it comes from keeps its explorer filter, so going back finds it as it was.
  const openBot = useCallback<OpenBot>((name, siteId) => {
    if (siteId !== undefined) dashboardStore.getState().setActiveSite(siteId);
    const from = shownNow.current === 'bot' ? 'dashboard' : shownNow.current;
    setBot({ name, from });
    setView('bot');
  }, []);
  const back = useCallback(() => setView((current) => (current === 'bot' ? (bot?.from ?? 'dashboard') : current)), [bot]);
  const openSettings = useCallback(() => changeView('settings'), [changeView]);
  const openRobots = useCallback((name: string) => {
    setRobotsBot(name);
    setView('robots');
  }, []);
  // An alert, from the list or from a desktop notification: its site, on the view it is about.
  const openTarget = useCallback(
    (target: AlertTarget) => {
      if (!dashboardStore.getState().sites.some((site) => site.id === target.siteId)) return;
      if (target.view === 'bot' && target.bot !== undefined) {
        openBot(target.bot, target.siteId);
        return;
      }
      dashboardStore.getState().setActiveSite(target.siteId);
      if (target.view === 'visits') openVisits({ verification: target.verification });
      else changeView(target.view);
    },
    [openBot, openVisits, changeView],
  );
  useEffect(
    () =>
      onNotificationOpened((value) => {
        const target = readAlertTarget(value);
        if (target) openTarget(target);
      }),
    [openTarget],
  );
  useAlertChecks();

  return (
    <div className="app">
      <Sidebar activeView={shown} onViewChange={changeView} />
      <main className="main-content">
        <HostNotices />
        <OpenVisitsContext.Provider value={openVisits}>
          <OpenBotContext.Provider value={openBot}>
            <ViewErrorBoundary key={shown === 'bot' ? `bot:${bot?.name}` : shown}>
              {renderView(shown, visitFilter, openDashboard, bot, back, openTarget, openSettings, robotsBot, openRobots)}
            </ViewErrorBoundary>
          </OpenBotContext.Provider>
        </OpenVisitsContext.Provider>
      </main>
      <ConfirmHost />
      {shortcutsShown && <ShortcutsDialog onClose={closeShortcuts} />}
    </div>
  );
}
