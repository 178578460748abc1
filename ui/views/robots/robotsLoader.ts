import type { MonitorClient } from '../../api/monitorClient';
import type { SiteAccess } from '../../api/fetchWithAuth';
import type { RobotsAction, RobotsRecord } from '../../api/robots';

export type RobotsClient = Pick<MonitorClient, 'getRobots' | 'setRobotsRule'>;

/** A record, or why there is none; `status` is the site's HTTP status of a refusal (403, 409), else null. */
export type RobotsOutcome = { record: RobotsRecord } | { error: string; status: number | null };

type Range = { start: string; end: string };

function failure(error: unknown): RobotsOutcome {
  const status = typeof (error as { status?: unknown })?.status === 'number' ? (error as { status: number }).status : null;
  return { error: error instanceof Error ? error.message : 'Erreur inconnue', status };
}

/**
 * Reads the record and changes rules, one request after another. A change
 * answers with the record as it now stands, so it counts as the latest read:
 * a load still on its way when the change was asked settles to null and is
 * dropped, and can't put the old robots.txt back on screen.
 */
export function createRobotsLoader(client: RobotsClient) {
  let latest = 0;
  const settle = async (work: () => Promise<RobotsRecord>): Promise<RobotsOutcome | null> => {
    const mine = ++latest;
    let outcome: RobotsOutcome;
    try {
      outcome = { record: await work() };
    } catch (error) {
      outcome = failure(error);
    }
    return mine === latest ? outcome : null;
  };
  return {
    load: (site: SiteAccess, range: Range) => settle(() => client.getRobots(site, range.start, range.end)),
    change: (site: SiteAccess, token: string, action: RobotsAction, range: Range) =>
      settle(() => client.setRobotsRule(site, token, action, range)),
  };
}
