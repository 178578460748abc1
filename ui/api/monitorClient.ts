import { fetchWithAuth, type QueryParams, type SiteAccess } from './fetchWithAuth';
import {
  isAuthenticated,
  parseDatabaseInfo,
  parseMonitorStats,
  parsePeriodComparison,
  parsePingResult,
} from './parseRecords';
import type { DatabaseInfo, MonitorStats, PeriodComparison, PingResult } from './records';
import {
  apiAddress,
  assertAbsolute,
  discardBody,
  platformFetch,
  readJson,
  toSafeError,
  type FetchLike,
} from './transport';

/**
 * The page's only way to talk to the monitored sites. Stateless: every call
 * is one request, and every failure is a rejected promise with an Error whose
 * message the views show unchanged.
 */
export class MonitorClient {
  private readonly fetchImpl: FetchLike;

  constructor(fetchImpl: FetchLike = platformFetch) {
    this.fetchImpl = fetchImpl;
  }

  private get(site: SiteAccess, path: string, params: QueryParams = []): Promise<unknown> {
    return fetchWithAuth(site, path, params, this.fetchImpl);
  }

  private async send(address: string, init: RequestInit, secret: string): Promise<Response> {
    assertAbsolute(address);
    try {
      return await this.fetchImpl(address, { ...init, credentials: 'omit' });
    } catch (error) {
      throw toSafeError(error, secret);
    }
  }

  async ping(baseUrl: string): Promise<PingResult> {
    const response = await this.send(apiAddress(baseUrl, '/ping'), { method: 'GET' }, '');
    if (!response.ok) {
      discardBody(response);
      throw new Error('Site non accessible');
    }
    return parsePingResult(await readJson(response, ''));
  }

  /** True only when the site answers 2xx with `authenticated` set to JSON true; network failures reject. */
  async authenticate(baseUrl: string, apiKey: string): Promise<boolean> {
    const response = await this.send(
      apiAddress(baseUrl, '/auth'),
      { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ api_key: apiKey }) },
      apiKey,
    );
    if (!response.ok) {
      discardBody(response);
      return false;
    }
    return isAuthenticated(await readJson(response, apiKey));
  }

  async getStats(site: SiteAccess, startDate: string, endDate: string): Promise<MonitorStats> {
    return parseMonitorStats(
      await this.get(site, '/stats', [
        ['start_date', startDate],
        ['end_date', endDate],
      ]),
    );
  }

  /** Shape of the answer left open: no view reads it. */
  getVisits(
    site: SiteAccess,
    startDate: string,
    endDate: string,
    page = 1,
    perPage = 100,
    botCategory = '',
  ): Promise<unknown> {
    return this.get(site, '/visits', [
      ['start_date', startDate],
      ['end_date', endDate],
      ['page', String(page)],
      ['per_page', String(perPage)],
      ['bot_category', botCategory],
    ]);
  }

  async getComparison(
    site: SiteAccess,
    period1Start: string,
    period1End: string,
    period2Start: string,
    period2End: string,
  ): Promise<PeriodComparison> {
    return parsePeriodComparison(
      await this.get(site, '/compare', [
        ['period1_start', period1Start],
        ['period1_end', period1End],
        ['period2_start', period2Start],
        ['period2_end', period2End],
      ]),
    );
  }

  async getDatabaseInfo(site: SiteAccess): Promise<DatabaseInfo> {
    return parseDatabaseInfo(await this.get(site, '/database'));
  }

  /** Shape of the answer left open. */
  getMonths(site: SiteAccess): Promise<unknown> {
    return this.get(site, '/months');
  }

  /** Shape of the answer left open. */
  getCategories(site: SiteAccess): Promise<unknown> {
    return this.get(site, '/categories');
  }
}

/** The one client the views share. */
export const monitorClient = new MonitorClient();
