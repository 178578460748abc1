import type { MonitorClient } from '../../api/monitorClient';
import type { SiteAccess } from '../../api/fetchWithAuth';
import type { VisitPage, VisitQuery } from '../../api/visits';
import { describeFailure, type Failure } from '../../api/failure';

export type VisitClient = Pick<MonitorClient, 'getVisitPage'>;

export type VisitOutcome = { page: VisitPage } | { error: Failure };

/**
 * Asks for pages of visits one query after another. Requests are never
 * cancelled, so a slow answer to an earlier query may arrive after a later
 * one: only the answer to the latest query is given back; earlier ones
 * settle to null and are dropped, whatever their order of arrival.
 */
export function createVisitLoader(client: VisitClient) {
  let latest = 0;
  return {
    async load(site: SiteAccess, query: VisitQuery): Promise<VisitOutcome | null> {
      const mine = ++latest;
      let outcome: VisitOutcome;
      try {
        outcome = { page: await client.getVisitPage(site, query) };
      } catch (error) {
        outcome = { error: describeFailure(error, 'Erreur inconnue') };
      }
      return mine === latest ? outcome : null;
    },
  };
}
