import { SiteRefusal, type SiteAccess } from '../../api/fetchWithAuth';
import type { MonitorClient } from '../../api/monitorClient';
import type { ReferralReport } from '../../api/records';
import { previousPeriod, type CalendarRange } from '../../format/periods';
import { sameRecord, steadyRecord } from '../../state/sameRecord';

export type ReferralClient = Pick<MonitorClient, 'getReferrals'>;

/** What the dashboard knows of the visitors AI assistants sent to the site over its range. */
export type ReferralFigures =
  | { state: 'waiting' }
  | {
      state: 'ready';
      report: ReferralReport;
      previous: ReferralReport | null;
      /** The period before is still being asked for (`previous` is null meanwhile). */
      previousComing?: boolean;
    }
  /** The site's plugin predates referrals: it has no such route. */
  | { state: 'unsupported' }
  | { state: 'failed'; message: string };

export const WAITING: ReferralFigures = { state: 'waiting' };

/**
 * Asks for one range's referrals after another. Requests are never
 * cancelled, so only the latest load reports; an earlier one that ends later
 * says nothing. The range's figures are reported as soon as they arrive, and
 * again with the period of the same length before it once that is in: its
 * failure only leaves the card's change out.
 */
export function createReferralLoader(client: ReferralClient) {
  let latest = 0;
  return {
    async load(site: SiteAccess, range: CalendarRange, report: (figures: ReferralFigures) => void): Promise<void> {
      const mine = ++latest;
      const current = (): boolean => mine === latest;
      let figures: ReferralReport;
      try {
        figures = await client.getReferrals(site, range.start, range.end);
      } catch (error) {
        if (current()) report(failure(error));
        return;
      }
      if (!current()) return;
      const earlier = previousPeriod(range);
      report({ state: 'ready', report: figures, previous: null, previousComing: earlier !== null });
      if (!earlier) return;
      const previous = await client.getReferrals(site, earlier.start, earlier.end).catch(() => null);
      if (current()) report({ state: 'ready', report: figures, previous });
    },
    /** Whatever is under way reports nothing more. */
    forget(): void {
      latest += 1;
    },
  };
}

/**
 * The figures to draw when `next` arrives over `drawn`. Figures are drawn
 * only for the dashboard's own site and range (another site or range starts
 * from WAITING), so ready figures drawn mean a reload of the same range: the
 * period before already drawn stays until its new figures come, and figures
 * the same as those drawn keep their objects, so nothing is drawn again.
 */
export function steadyFigures(drawn: ReferralFigures, next: ReferralFigures): ReferralFigures {
  if (drawn.state !== 'ready' || next.state !== 'ready') return sameRecord(drawn, next) ? drawn : next;
  const report = steadyRecord(drawn.report, next.report);
  const previous = next.previousComing ? drawn.previous : steadyRecord(drawn.previous, next.previous);
  return report === drawn.report && previous === drawn.previous && !drawn.previousComing ? drawn : { state: 'ready', report, previous };
}

function failure(error: unknown): ReferralFigures {
  if (error instanceof SiteRefusal && error.status === 404) return { state: 'unsupported' };
  return { state: 'failed', message: error instanceof Error ? error.message : 'Erreur inconnue' };
}
