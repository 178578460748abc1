import { useCallback, useEffect, useMemo, useState } from 'react';
import { monitorClient } from '../../api/monitorClient';
import { dashboardStore, useDashboardStore } from '../../state/store';
import { activeSiteWithKey, stillActive } from '../activeSite';
import { ROBOTS_WAITING, type BotRobots } from './botRobots';
import { createBotLoader, WAITING, type BotClient, type BotFigures } from './loadBotPage';

/**
 * One bot's figures on the active site over the dashboard's range, and what
 * its robots.txt says to the bot, kept by the view. `reload` asks again; what
 * is shown stays until new answers come.
 */
export function useBotFigures(
  name: string,
  client: BotClient = monitorClient,
): { figures: BotFigures; robots: BotRobots; loading: boolean; reload: () => void } {
  const start = useDashboardStore((state) => state.dateRange.start);
  const end = useDashboardStore((state) => state.dateRange.end);
  const siteId = useDashboardStore((state) => state.activeSiteId);
  const keyWaiting = useDashboardStore((state) => state.activeSiteId !== null && state.keyStates[state.activeSiteId] !== undefined);
  const loader = useMemo(() => createBotLoader(client), [client]);
  const [figures, setFigures] = useState<BotFigures>(WAITING);
  const [robots, setRobots] = useState<BotRobots>(ROBOTS_WAITING);
  const [loading, setLoading] = useState(false);

  const reload = useCallback(() => {
    const site = activeSiteWithKey(dashboardStore.getState());
    if (!site) return;
    setLoading(true);
    void loader
      .load(
        site,
        name,
        { start, end },
        (next) => {
          if (!stillActive(dashboardStore.getState(), site)) return;
          setFigures(next);
          setLoading(false);
          // The period before comes as a second report of the same load.
          if (next.state === 'failed' || (next.state === 'ready' && next.previous === null)) {
            dashboardStore.getState().noteSiteLoad(site.id, next.state === 'ready');
          }
        },
        (next) => {
          if (stillActive(dashboardStore.getState(), site)) setRobots(next);
        },
      )
      .finally(() => setLoading(false));
  }, [loader, name, start, end]);

  useEffect(() => {
    setFigures(WAITING);
    setRobots(ROBOTS_WAITING);
    reload();
  }, [reload, siteId, keyWaiting]);

  useEffect(() => () => loader.forget(), [loader]);
  return { figures, robots, loading, reload };
}
