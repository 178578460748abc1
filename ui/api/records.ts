// What the page reads from the companion plugin's answers. Names are the wire
// names. Lists are always present here: an absent or null list arrives as [].
import type { Purpose } from './trust';

export interface DayCategoryCount {
  date: string;
  category: string;
  count: number;
}

/** One category's visits in one hour, "yyyy-MM-dd HH:00" on the site's own clock. */
export interface HourCategoryCount {
  hour: string;
  category: string;
  count: number;
}

export interface CategoryCount {
  category: string;
  label: string;
  count: number;
}

/** A bot's first and last day with visits over everything the site recorded ("yyyy-MM-dd"). */
export interface SeenDays {
  /** Absent when the site does not say; null when it never saw the bot. */
  first_seen?: string | null;
  last_seen?: string | null;
}

export interface BotCount extends SeenDays {
  bot_name: string;
  category: string;
  category_label: string;
  count: number;
  // The reader always sets the four below, with what claims nothing when a
  // plugin from before the checks leaves them out.
  /** Who runs the bot; '' when the site does not say (older plugins, HTTP libraries). */
  operator?: string;
  purpose?: Purpose;
  /** Visits whose address passed the operator's published check; at most `count`. */
  verified_count?: number;
  /** Visits that claimed the bot from an address its operator does not use; at most `count`. */
  impostor_count?: number;
}

/** Visits answered with a status of one class ("2xx" to "5xx"). */
export interface StatusClassCount {
  status_class: string;
  count: number;
}

/** An address answered 4xx or 5xx to crawlers, once per status. */
export interface ErrorPage {
  url: string;
  status: number;
  count: number;
}

export interface UrlCount {
  url: string;
  count: number;
}

/** `/stats`; asked for one bot, its own figures with its first and last day. */
export interface MonitorStats extends SeenDays {
  /** Absent when the server did not send it; the dashboard then shows "-". */
  total_visits?: number;
  /** Visits from impostors over the range; absent from plugins without the checks. */
  impostor_visits?: number;
  by_day: DayCategoryCount[];
  /** Sent for ranges of at most two days by sites that count hours; absent otherwise. */
  by_hour?: HourCategoryCount[];
  by_category: CategoryCount[];
  by_bot: BotCount[];
  top_urls: UrlCount[];
  /** How many pages the site ranked, when it sent more than were kept (see MAX_RANKED). */
  top_urls_sent?: number;
  /** Always read (empty from a site that does not keep the answers' status); optional for records made by hand. */
  by_status?: StatusClassCount[];
  top_errors?: ErrorPage[];
}

export interface SourceCount {
  source: string;
  operator: string;
  count: number;
}

export interface DaySourceCount {
  date: string;
  source: string;
  count: number;
}

/** What an AI operator's crawlers took against the visitors its assistants sent. */
export interface OperatorReturn {
  operator: string;
  crawls: number;
  referrals: number;
  /** Crawls per visitor sent, as the site computed it; null when none was sent. */
  pages_per_referral: number | null;
}

/** The visitors sent by AI assistants over a range (`/referrals`). */
export interface ReferralReport {
  /** Absent when the server did not send it; the card then shows "-". */
  total?: number;
  by_source: SourceCount[];
  by_day: DaySourceCount[];
  top_pages: UrlCount[];
  /** How many pages the site ranked, when it sent more than were kept (see MAX_RANKED). */
  top_pages_sent?: number;
  by_operator: OperatorReturn[];
}

export interface PeriodSummary {
  start: string;
  end: string;
  total: number;
}

export interface CategoryComparison {
  label: string;
  period1: number;
  period2: number;
  diff: number;
  /** As the server computed it; null when it sent none. */
  diff_percent: number | null;
}

export interface BotComparison {
  bot_name: string;
  period1: number;
  period2: number;
  diff: number;
  diff_percent: number | null;
}

export interface PeriodComparison {
  period1: PeriodSummary;
  period2: PeriodSummary;
  diff: number;
  diff_percent: number | null;
  by_category: CategoryComparison[];
  by_bot: BotComparison[];
}

export interface DatabaseInfo {
  /** Shown as received, followed by " MB". */
  size_mb?: number | string;
  total_rows: number;
  /** The first day the plugin recorded ("yyyy-MM-dd"), when the site says; no visit can be known before it. */
  recording_since?: string;
}

export interface PingResult {
  site: string;
}

export interface AuthResult {
  /** Only the JSON value true means the key was accepted. */
  authenticated?: boolean;
}

export interface ApiErrorBody {
  message?: string;
}
