import { DEFAULT_LIMITS, fetchWithAuth, type QueryParams, type RequestLimits, type SiteAccess } from './fetchWithAuth';
import {
  isAuthenticated,
  parseDatabaseInfo,
  parseMonitorStats,
  parsePeriodComparison,
  parsePingResult,
  parseReferralReport,
} from './parseRecords';
import type { DatabaseInfo, MonitorStats, PeriodComparison, PingResult, ReferralReport } from './records';
import { parseVisitPage, visitParams, type VisitPage, type VisitQuery } from './visits';
import { sendKeyed } from './redirects';
import { parseUrl } from './siteAddress';
import {
  apiAddress,
  discardBody,
  platformFetch,
  readJson,
  requestUrl,
  send,
  withTimeLimit,
  type FetchLike,
} from './transport';

/** A ping answer with the origin that gave it, after any redirect. */
export interface PingOutcome extends PingResult {
  origin: string;
}

/**
 * The page's only way to talk to the monitored sites. Stateless: every call
 * is one request under its own time limit, and every failure is a rejected
 * promise with an Error whose message the views show unchanged.
 */
export class MonitorClient {
  private readonly fetchImpl: FetchLike;
  private readonly limits: RequestLimits;

  constructor(fetchImpl: FetchLike = platformFetch, limits: RequestLimits = DEFAULT_LIMITS) {
    this.fetchImpl = fetchImpl;
    this.limits = limits;
  }

  private get(site: SiteAccess, path: string, params: QueryParams = []): Promise<unknown> {
    return fetchWithAuth(site, path, params, this.fetchImpl, this.limits);
  }

  /**
   * Carries no key, so it may follow redirects anywhere; the answer names the
   * origin that finally gave it, which the settings view shows when it is not
   * the address typed.
   */
  async ping(baseUrl: string): Promise<PingOutcome> {
    const url = requestUrl(apiAddress(baseUrl, '/ping'));
    return withTimeLimit(this.limits.timeLimitMs(), async (signal) => {
      const response = await send(this.fetchImpl, url, { method: 'GET', redirect: 'follow', signal }, '');
      if (!response.ok) {
        discardBody(response);
        throw new Error('Site non accessible');
      }
      const result = parsePingResult(await readJson(response, '', this.limits.maxBodyBytes));
      return { ...result, origin: (parseUrl(response.url) ?? url).origin };
    });
  }

  /** True only when the site answers 2xx with `authenticated` set to JSON true; network failures reject. */
  async authenticate(baseUrl: string, apiKey: string): Promise<boolean> {
    const url = requestUrl(apiAddress(baseUrl, '/auth'));
    return withTimeLimit(this.limits.timeLimitMs(), async (signal) => {
      const response = await sendKeyed(
        this.fetchImpl,
        url,
        {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ api_key: apiKey }),
          signal,
        },
        apiKey,
      );
      if (!response.ok) {
        discardBody(response);
        return false;
      }
      return isAuthenticated(await readJson(response, apiKey, this.limits.maxBodyBytes));
    });
  }

  async getStats(site: SiteAccess, startDate: string, endDate: string): Promise<MonitorStats> {
    return parseMonitorStats(
      await this.get(site, '/stats', [
        ['start_date', startDate],
        ['end_date', endDate],
      ]),
    );
  }

  /** The visitors AI assistants sent over the range, and what each operator's crawlers took. */
  async getReferrals(site: SiteAccess, startDate: string, endDate: string): Promise<ReferralReport> {
    return parseReferralReport(
      await this.get(site, '/referrals', [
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

  /** One page of the explorer: single visits, newest first, under its filters. */
  async getVisitPage(site: SiteAccess, query: VisitQuery): Promise<VisitPage> {
    return parseVisitPage(await this.get(site, '/visits', visitParams(query)));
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
