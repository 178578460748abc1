import { DEFAULT_LIMITS, type QueryParams, type RequestLimits, type SiteAccess } from './fetchWithAuth';
import type { AnswerKind } from './answerKinds';
import { readOnThisThread, type KeyedReader } from './keyedRead';
import { offThreadReader } from './offThreadReader';
import { isAuthenticated, parsePingResult } from './parseRecords';
import type { DatabaseInfo, MonitorStats, PeriodComparison, PingResult, ReferralReport } from './records';
import type { RobotsAction, RobotsRecord } from './robots';
import { visitParams, type VisitPage, type VisitQuery } from './visits';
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
  private readonly reader: KeyedReader;

  /** `reader` runs the keyed reads: on this thread by default, in the answer worker for the shared client. */
  constructor(fetchImpl: FetchLike = platformFetch, limits: RequestLimits = DEFAULT_LIMITS, reader?: KeyedReader) {
    this.fetchImpl = fetchImpl;
    this.limits = limits;
    this.reader = reader ?? readOnThisThread(fetchImpl);
  }

  private get<T>(
    site: SiteAccess,
    path: string,
    params: QueryParams,
    kind: AnswerKind,
    options: { signal?: AbortSignal; maxItems?: number; body?: string } = {},
  ): Promise<T> {
    const read = {
      site: { url: site.url, apiKey: site.apiKey },
      path,
      params,
      kind,
      maxItems: options.maxItems,
      body: options.body,
      timeLimitMs: this.limits.timeLimitMs(),
      maxBodyBytes: this.limits.maxBodyBytes,
    };
    return this.reader(read, options.signal) as Promise<T>;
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

  /** The range's figures; with `bot` (its exact name), that bot's own, with its first and last day. */
  getStats(site: SiteAccess, startDate: string, endDate: string, signal?: AbortSignal, bot?: string): Promise<MonitorStats> {
    const params: QueryParams = [
      ['start_date', startDate],
      ['end_date', endDate],
      ...(bot === undefined ? [] : [['bot', bot] as [string, string]]),
    ];
    return this.get(site, '/stats', params, 'stats', { signal });
  }

  /** The visitors AI assistants sent over the range, and what each operator's crawlers took. */
  getReferrals(site: SiteAccess, startDate: string, endDate: string, signal?: AbortSignal): Promise<ReferralReport> {
    const params: QueryParams = [
      ['start_date', startDate],
      ['end_date', endDate],
    ];
    return this.get(site, '/referrals', params, 'referrals', { signal });
  }

  /** What the site's robots.txt says to each crawler seen over the range (and to the main ones), and its text. */
  getRobots(site: SiteAccess, startDate: string, endDate: string, signal?: AbortSignal): Promise<RobotsRecord> {
    const params: QueryParams = [
      ['start_date', startDate],
      ['end_date', endDate],
    ];
    return this.get(site, '/robots', params, 'robots', { signal });
  }

  /**
   * Sets or clears the owner's rule for a robots.txt token and yields the
   * record as it now stands. A refusal (the site does not allow remote
   * changes, 403; its robots.txt is a file, 409) rejects with a SiteRefusal
   * carrying the site's message and status.
   */
  setRobotsRule(
    site: SiteAccess,
    token: string,
    action: RobotsAction,
    range: { start: string; end: string },
  ): Promise<RobotsRecord> {
    const params: QueryParams = [
      ['start_date', range.start],
      ['end_date', range.end],
    ];
    return this.get(site, '/robots/rules', params, 'robots', { body: JSON.stringify({ token, action }) });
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
    const params: QueryParams = [
      ['start_date', startDate],
      ['end_date', endDate],
      ['page', String(page)],
      ['per_page', String(perPage)],
      ['bot_category', botCategory],
    ];
    return this.get(site, '/visits', params, 'raw');
  }

  /** One page of the explorer: single visits, newest first, under its filters, never more than the page asked for. */
  getVisitPage(site: SiteAccess, query: VisitQuery, signal?: AbortSignal): Promise<VisitPage> {
    return this.get(site, '/visits', visitParams(query), 'visits', { signal, maxItems: query.perPage });
  }

  getComparison(
    site: SiteAccess,
    period1Start: string,
    period1End: string,
    period2Start: string,
    period2End: string,
  ): Promise<PeriodComparison> {
    const params: QueryParams = [
      ['period1_start', period1Start],
      ['period1_end', period1End],
      ['period2_start', period2Start],
      ['period2_end', period2End],
    ];
    return this.get(site, '/compare', params, 'comparison');
  }

  getDatabaseInfo(site: SiteAccess, signal?: AbortSignal): Promise<DatabaseInfo> {
    return this.get(site, '/database', [], 'database', { signal });
  }

  /** Shape of the answer left open. */
  getMonths(site: SiteAccess): Promise<unknown> {
    return this.get(site, '/months', [], 'raw');
  }

  /** Shape of the answer left open. */
  getCategories(site: SiteAccess): Promise<unknown> {
    return this.get(site, '/categories', [], 'raw');
  }
}

/** The one client the views share: its answers are read in the answer worker. */
export const monitorClient = new MonitorClient(platformFetch, DEFAULT_LIMITS, offThreadReader());
