import type { SiteAccess } from '../../api/fetchWithAuth';
import type { MonitorClient } from '../../api/monitorClient';
import type { MonitorStats } from '../../api/records';
import { previousPeriod, type CalendarRange } from '../../format/periods';
import { botRobotsFailure, botRobotsOf, type BotRobots } from './botRobots';

export type BotClient = Pick<MonitorClient, 'getStats' | 'getRobots'>;

/** What a bot's page knows of it over the range. */
export type BotFigures =
  | { state: 'waiting' }
  | { state: 'ready'; stats: MonitorStats; previous: MonitorStats | null; loadedAt: number }
  | { state: 'failed'; message: string };

export const WAITING: BotFigures = { state: 'waiting' };

/**
 * Asks for one bot's record after another. Requests are never cancelled, so
 * only the latest load reports. Its figures are reported as soon as they
 * arrive, and again with the same bot's period of the same length before once
 * that is in; its failure only leaves the dotted line and the change out.
 * The site's robots.txt record is asked beside them, once per load, and
 * reported on its own: whatever becomes of it, the figures stand.
 */
export function createBotLoader(client: BotClient, now: () => number = Date.now) {
  let latest = 0;
  return {
    async load(
      site: SiteAccess,
      bot: string,
      range: CalendarRange,
      report: (figures: BotFigures) => void,
      reportRobots: (robots: BotRobots) => void,
    ): Promise<void> {
      const mine = ++latest;
      const current = (): boolean => mine === latest;
      const robots = client.getRobots(site, range.start, range.end).then(
        (record) => botRobotsOf(record, bot),
        (error: unknown) => botRobotsFailure(error),
      );
      void robots.then((outcome) => current() && reportRobots(outcome));
      let stats: MonitorStats;
      try {
        stats = await client.getStats(site, range.start, range.end, undefined, bot);
      } catch (error) {
        if (current()) report({ state: 'failed', message: error instanceof Error ? error.message : 'Erreur inconnue' });
        return;
      }
      if (!current()) return;
      const loadedAt = now();
      report({ state: 'ready', stats, previous: null, loadedAt });
      const earlier = previousPeriod(range);
      if (!earlier) return;
      const previous = await client.getStats(site, earlier.start, earlier.end, undefined, bot).catch(() => null);
      if (current() && previous) report({ state: 'ready', stats, previous, loadedAt });
    },
    /** Whatever is under way reports nothing more. */
    forget(): void {
      latest += 1;
    },
  };
}
