// Generates the blog's bot visits and the aggregates the REST API returns.
// Nothing is stored: the visits of one bot on one day are drawn from a generator
// seeded by (day, bot), so any range can be answered and every answer repeats.

import {
  AI_SOURCES,
  BOTS,
  CATEGORIES,
  DEFAULT_HISTORY_START,
  LANDING_PAGES,
  REFERRAL_GROWTH,
  REFERRAL_WEEKEND,
  URLS,
} from './catalogue.mjs';
import { AnswerTally, byStatus, pageCounts, pickStatus, STATUS_CODES, topErrors } from './answerTally.mjs';
import { currentDay, formatDay, formatMonth, isWeekend, parseDay } from './dates.mjs';
import { seededRandom } from './random.mjs';
import { DISALLOWED_PATHS, FILE_ROBOTS, VIRTUAL_ROBOTS, parseRobots, rootStatus, withRules } from './robots.mjs';
import { UNSEEN_CRAWLERS, trustOf } from './trust.mjs';

const LABELS = new Map(CATEGORIES.map((c) => [c.key, c.label]));
const CATEGORY_INDEX = new Map(CATEGORIES.map((c, i) => [c.key, i]));
// Share of a day's visits that go to the listed pages; the rest is a long tail of
// other addresses, so the top pages never add up to more than the total.
const LISTED_URL_SHARE = 0.92;
const BYTES_PER_ROW = 212;
// Ranges of at most this many days also get their visits by hour, as the plugin answers.
const HOURLY_MAX_DAYS = 2;
const DAY_CACHE_LIMIT = 5000;

export const categoryLabel = (key) => LABELS.get(key);
export const isCategory = (key) => LABELS.has(key);

/** Percentage change from `before` to `after`, one decimal; null when `before` is 0. */
export function percentChange(before, after) {
  if (before === 0) return null;
  const rounded = Math.round(((after - before) / before) * 1000) / 10;
  return rounded === 0 ? 0 : rounded; // no "-0" on the wire
}

export class DemoData {
  constructor({ historyStart = DEFAULT_HISTORY_START } = {}) {
    this.historyStart = parseDay(historyStart);
    if (this.historyStart === null) throw new Error(`Invalid history start: ${historyStart}`);
    // Crawlers the site's own robots.txt has always sent away: every visit of theirs broke the rules.
    const served = parseRobots(VIRTUAL_ROBOTS);
    this.bots = BOTS.map((bot) => {
      const trust = trustOf(bot.name);
      return {
        ...bot,
        ...trust,
        alwaysDisallowed: rootStatus(served, trust.token) === 'blocked',
        fromDay: bot.from ? parseDay(bot.from) : -Infinity,
        untilDay: Infinity,
        categoryIndex: CATEGORY_INDEX.get(bot.category),
        profile: CATEGORIES[CATEGORY_INDEX.get(bot.category)],
      };
    });
    this.tokens = new Map(
      [...this.bots, ...UNSEEN_CRAWLERS].filter((b) => b.token !== '').map((b) => [b.token.toLowerCase(), b.token]),
    );
    // The paths robots.txt keeps crawlers out of come last, drawn by no one:
    // only visits that break the rules land there.
    this.urls = [...URLS, ...DISALLOWED_PATHS.map((path) => ({ path, weight: 0 }))];
    this.firstDisallowedPage = URLS.length;
    this.urlThresholds = thresholds(URLS);
    this.sources = AI_SOURCES.map((source) => ({ ...source, fromDay: source.from ? parseDay(source.from) : -Infinity }));
    this.landingThresholds = thresholds(LANDING_PAGES);
    this.dayCache = new Map();
    this.checkCache = new Map();
    this.urlCache = new Map();
    this.referralCache = new Map();
    this.historyMemo = null;
    this.tally = new AnswerTally(this);
    this.seenMemo = null;
    this.anchorDay = null;
    this.anchor(currentDay());
  }

  /**
   * Places the crawlers that appear or stop some days before today. Every
   * answer depends on it, so the caches start again when today moves.
   */
  anchor(today) {
    if (today === this.anchorDay) return;
    this.anchorDay = today;
    for (const bot of this.bots) {
      if (bot.sinceDaysAgo !== undefined) bot.fromDay = today - bot.sinceDaysAgo;
      if (bot.untilDaysAgo !== undefined) bot.untilDay = today - bot.untilDaysAgo;
    }
    this.dayCache?.clear();
    this.urlCache?.clear();
    this.tally?.clear();
    this.historyMemo = null;
    this.seenMemo = null;
  }

  /** Visits of every bot on one day (in catalogue order), ignoring history bounds. */
  botCounts(day) {
    let counts = this.dayCache.get(day);
    if (counts) return counts;
    const date = formatDay(day);
    const years = (day - this.historyStart) / 365.25;
    counts = new Int32Array(this.bots.length);
    this.bots.forEach((bot, i) => {
      if (day < bot.fromDay || day > bot.untilDay) return;
      const random = seededRandom(`${date}|${bot.name}`);
      let mean = bot.rate * Math.pow(1 + bot.profile.yearlyGrowth, years);
      if (isWeekend(day)) mean *= bot.profile.weekend;
      mean *= 0.75 + 0.5 * random();
      // Crawlers sometimes sweep a whole site in one day.
      if (random() < 0.03) mean *= 2 + 2 * random();
      // Rounding at random keeps the mean of rare bots right instead of flooring them to 0.
      counts[i] = Math.floor(mean + random());
    });
    if (this.dayCache.size >= DAY_CACHE_LIMIT) this.dayCache.clear();
    this.dayCache.set(day, counts);
    return counts;
  }

  /**
   * One day's checks per bot (catalogue order): visits verified, from
   * impostors, and to paths robots.txt disallowed. In a bot's day, its first
   * `impostor` visits (in the order drawn) are the impostors and the
   * `verified` after them the genuine ones checked; half the impostors and a
   * share of the rude bots' visits went where robots.txt said not to.
   */
  dayChecks(day) {
    let checks = this.checkCache.get(day);
    if (checks) return checks;
    const date = formatDay(day);
    const counts = this.botCounts(day);
    checks = {
      verified: new Int32Array(this.bots.length),
      impostor: new Int32Array(this.bots.length),
      impostorDisallowed: new Int32Array(this.bots.length),
      rudeDisallowed: new Int32Array(this.bots.length),
      disallowed: new Int32Array(this.bots.length),
    };
    this.bots.forEach((bot, i) => {
      const count = counts[i];
      if (count === 0) return;
      const random = seededRandom(`${date}|${bot.name}|checks`);
      const impostor = bot.check ? Math.min(count, Math.floor(count * bot.impostors * (0.5 + random()) + random())) : 0;
      // A DNS check that times out or is over the minute's cap leaves a visit unverified.
      const unchecked = bot.check === 'dns' ? Math.floor((count - impostor) * 0.03 + random()) : 0;
      checks.impostor[i] = impostor;
      checks.verified[i] = bot.check ? Math.max(0, count - impostor - unchecked) : 0;
      checks.impostorDisallowed[i] = Math.ceil(impostor / 2);
      checks.rudeDisallowed[i] = bot.rude ? Math.min(count, Math.floor(count * 0.04 + random())) : 0;
      checks.disallowed[i] = bot.alwaysDisallowed ? count : checks.impostorDisallowed[i] + checks.rudeDisallowed[i];
    });
    if (this.checkCache.size >= DAY_CACHE_LIMIT) this.checkCache.clear();
    this.checkCache.set(day, checks);
    return checks;
  }

  /** One day's visits per listed page (catalogue order); they add up to less than the day's total. */
  urlCounts(day) {
    let counts = this.urlCache.get(day);
    if (counts) return counts;
    const date = formatDay(day);
    const week = Math.floor(day / 7);
    const dayTotal = this.botCounts(day).reduce((a, b) => a + b, 0);
    const raw = this.urls.map((url) => {
      const noise = 0.55 + 0.45 * seededRandom(`${date}|${url.path}`)();
      // An article that gets shared is crawled much more for about a week.
      const trending = seededRandom(`week ${week}|${url.path}`)() < 0.08 ? 2.5 : 1;
      return url.weight * noise * trending;
    });
    const rawSum = raw.reduce((a, b) => a + b, 0);
    counts = Int32Array.from(raw, (value) => Math.floor((dayTotal * LISTED_URL_SHARE * value) / rawSum));
    if (this.urlCache.size >= DAY_CACHE_LIMIT) this.urlCache.clear();
    this.urlCache.set(day, counts);
    return counts;
  }

  inHistory(day, today) {
    return day >= this.historyStart && day <= today;
  }

  /**
   * Sums a range. `today` bounds the recorded history; pass null to ignore the
   * bounds (synthetic large answers want data on every day).
   */
  aggregate(startDay, endDay, today, { urls = false, checks = false } = {}) {
    const days = [];
    const byBot = new Array(this.bots.length).fill(0);
    const verified = new Array(this.bots.length).fill(0);
    const impostor = new Array(this.bots.length).fill(0);
    const disallowed = new Array(this.bots.length).fill(0);
    const lastDay = new Array(this.bots.length).fill(null);
    const byCategory = new Array(CATEGORIES.length).fill(0);
    const byUrl = new Array(this.urls.length).fill(0);
    for (let day = startDay; day <= endDay; day++) {
      if (today !== null && !this.inHistory(day, today)) continue;
      const counts = this.botCounts(day);
      const perCategory = new Array(CATEGORIES.length).fill(0);
      counts.forEach((count, i) => {
        byBot[i] += count;
        perCategory[this.bots[i].categoryIndex] += count;
        if (count > 0) lastDay[i] = day;
      });
      if (checks) {
        const day_ = this.dayChecks(day);
        day_.verified.forEach((n, i) => (verified[i] += n));
        day_.impostor.forEach((n, i) => (impostor[i] += n));
        day_.disallowed.forEach((n, i) => (disallowed[i] += n));
      }
      perCategory.forEach((count, c) => (byCategory[c] += count));
      days.push({ day, perCategory });
      if (urls) this.urlCounts(day).forEach((count, i) => (byUrl[i] += count));
    }
    const total = byCategory.reduce((a, b) => a + b, 0);
    return { days, byBot, byCategory, byUrl, total, verified, impostor, disallowed, lastDay };
  }

  /**
   * `/stats` answer. `large` replaces the bots with 1,000 synthetic ones over
   * 365 days. `bot` (a name, in any case) restricts it to that bot, with its
   * first and last day over the whole history.
   */
  stats(startDay, endDay, today, { large = false, bot = null } = {}) {
    if (large) startDay = endDay - 364;
    if (bot !== null) return large ? this.syntheticBotStats(startDay, endDay, today, bot) : this.botStats(startDay, endDay, today, bot);
    const sums = this.aggregate(startDay, endDay, large ? null : today, { urls: true, checks: true });
    const answers = this.tally.sum(startDay, endDay, large ? null : today);
    const seen = this.seen(today);
    const everSeen = { first_seen: formatDay(this.historyStart), last_seen: formatDay(Math.min(endDay, today)) };
    const byDay = [];
    for (const { day, perCategory } of sums.days) {
      perCategory.forEach((count, c) => {
        if (count > 0) byDay.push({ date: formatDay(day), category: CATEGORIES[c].key, count });
      });
    }
    const byBot = large
      ? syntheticBots(sums.byCategory).map(({ bot_name, category, counts }, rank) => ({
          bot_name, category, category_label: categoryLabel(category), count: counts[0], ...syntheticTrust(rank, counts[0]), ...everSeen,
        }))
      : this.bots.map((bot, i) => ({
          bot_name: bot.name, category: bot.category, category_label: categoryLabel(bot.category), count: sums.byBot[i],
          operator: bot.operator, purpose: bot.purpose, verified_count: sums.verified[i], impostor_count: sums.impostor[i], ...seen[i],
        }));
    return {
      start_date: formatDay(startDay),
      end_date: formatDay(endDay),
      total_visits: sums.total,
      impostor_visits: byBot.reduce((sum, b) => sum + b.impostor_count, 0),
      by_day: byDay,
      ...(endDay - startDay + 1 <= HOURLY_MAX_DAYS ? { by_hour: this.hours(startDay, endDay, today) } : {}),
      by_category: CATEGORIES.map((c, i) => ({ category: c.key, label: c.label, count: sums.byCategory[i] })),
      by_bot: byBot.filter((b) => b.count > 0).sort(byCountThenName((b) => b.count, (b) => b.bot_name)),
      top_urls: this.urls
        .map((u, i) => ({ url: u.path, count: sums.byUrl[i] }))
        .filter((u) => u.count > 0)
        .sort(byCountThenName((u) => u.count, (u) => u.url))
        .slice(0, 10),
      by_status: byStatus(answers),
      top_errors: topErrors(answers, this.urls, byCountThenName((e) => e.count, (e) => `${e.url} ${e.status}`)),
    };
  }

  /**
   * One synthetic bot's `/stats` in the `large` answers: the record of the
   * real bot of its category and rank (wrapping round), under its name.
   */
  syntheticBotStats(startDay, endDay, today, name) {
    const match = /^([A-Za-z]+)-(\d{3})$/.exec(name);
    const category = match && Object.keys(SYNTHETIC_PREFIX).find((key) => SYNTHETIC_PREFIX[key] === match[1]);
    if (!category) return this.botStats(startDay, endDay, today, name);
    const alike = this.bots.filter((bot) => bot.category === category);
    const record = this.botStats(startDay, endDay, today, alike[(Number(match[2]) - 1) % alike.length].name);
    record.by_bot = record.by_bot.map((item) => ({ ...item, bot_name: name }));
    return record;
  }

  /** One bot's `/stats`: its pages are the ones its single visits took. */
  botStats(startDay, endDay, today, name) {
    const wanted = name.toLowerCase();
    const index = this.bots.findIndex((bot) => bot.name.toLowerCase() === wanted);
    const bot = this.bots[index];
    const days = [];
    let count = 0;
    let verified = 0;
    let impostor = 0;
    for (let day = startDay; day <= endDay; day++) {
      if (index === -1 || !this.inHistory(day, today)) continue;
      const visits = this.botCounts(day)[index];
      count += visits;
      const checks = this.dayChecks(day);
      verified += checks.verified[index];
      impostor += checks.impostor[index];
      if (visits > 0) days.push({ date: formatDay(day), category: bot.category, count: visits });
    }
    const answers = index === -1 ? new Int32Array(this.urls.length * STATUS_CODES.length) : this.tally.sum(startDay, endDay, today, index);
    const seen = index === -1 ? { first_seen: null, last_seen: null } : this.seen(today)[index];
    return {
      start_date: formatDay(startDay),
      end_date: formatDay(endDay),
      total_visits: count,
      impostor_visits: impostor,
      by_day: days,
      by_category: CATEGORIES.map((c) => ({ category: c.key, label: c.label, count: c.key === bot?.category ? count : 0 })),
      by_bot:
        count > 0
          ? [{
              bot_name: bot.name, category: bot.category, category_label: categoryLabel(bot.category), count,
              operator: bot.operator, purpose: bot.purpose, verified_count: verified, impostor_count: impostor, ...seen,
            }]
          : [],
      top_urls: pageCounts(answers, this.urls)
        .filter((u) => u.count > 0)
        .sort(byCountThenName((u) => u.count, (u) => u.url))
        .slice(0, 10),
      by_status: byStatus(answers),
      top_errors: topErrors(answers, this.urls, byCountThenName((e) => e.count, (e) => `${e.url} ${e.status}`)),
      ...seen,
    };
  }

  /**
   * Visits per hour and category ("yyyy-MM-dd HH:00", the site's clock, here
   * UTC), drawn from the same single visits as /visits, so each day's hours
   * add up to its count in `by_day`. Hours without visits are left out.
   */
  hours(startDay, endDay, today) {
    const byHour = [];
    for (let day = startDay; day <= endDay; day++) {
      if (!this.inHistory(day, today)) continue;
      const counts = new Map();
      for (const visit of this.dayVisits(day, () => true)) {
        const key = `${visit.visited_at.slice(0, 13)}:00|${visit.category}`;
        counts.set(key, (counts.get(key) ?? 0) + 1);
      }
      for (const [key, count] of counts) {
        const [hour, category] = key.split('|');
        byHour.push({ hour, category, count });
      }
    }
    return byHour.sort((a, b) => compareText(a.hour, b.hour) || CATEGORY_INDEX.get(a.category) - CATEGORY_INDEX.get(b.category));
  }

  /** `/compare` answer; period 1 is the reference. */
  compare([start1, end1], [start2, end2], today, { large = false } = {}) {
    const first = this.aggregate(start1, end1, today);
    const second = this.aggregate(start2, end2, today);
    const change = (p1, p2) => ({ period1: p1, period2: p2, diff: p2 - p1, diff_percent: percentChange(p1, p2) });
    let bots;
    if (large) {
      bots = syntheticBots(first.byCategory, second.byCategory).map((b) => ({
        bot_name: b.bot_name, category: b.category, p1: b.counts[0], p2: b.counts[1],
      }));
    } else {
      bots = this.bots.map((bot, i) => ({
        bot_name: bot.name, category: bot.category, p1: first.byBot[i], p2: second.byBot[i],
      }));
      bots = bots.filter((b) => b.p1 > 0 || b.p2 > 0);
    }
    bots.sort((a, b) => b.p2 - a.p2 || b.p1 - a.p1 || compareText(a.bot_name, b.bot_name));
    return {
      period1: { start: formatDay(start1), end: formatDay(end1), total: first.total },
      period2: { start: formatDay(start2), end: formatDay(end2), total: second.total },
      diff: second.total - first.total,
      diff_percent: percentChange(first.total, second.total),
      by_category: CATEGORIES.map((c, i) => ({
        category: c.key, label: c.label, ...change(first.byCategory[i], second.byCategory[i]),
      })),
      by_bot: bots.map((b) => ({
        bot_name: b.bot_name, category: b.category, category_label: categoryLabel(b.category), ...change(b.p1, b.p2),
      })),
    };
  }

  /** Visits per month over the whole recorded history, memoised for the current day. */
  history(today) {
    if (this.historyMemo?.today === today) return this.historyMemo;
    const months = new Map();
    let total = 0;
    for (let day = this.historyStart; day <= today; day++) {
      const count = this.botCounts(day).reduce((a, b) => a + b, 0);
      const month = formatMonth(day);
      months.set(month, (months.get(month) ?? 0) + count);
      total += count;
    }
    this.historyMemo = { today, months, total };
    return this.historyMemo;
  }

  database(today) {
    const { total } = this.history(today);
    const recorded = total > 0;
    return {
      size_mb: Math.round(((total * BYTES_PER_ROW) / 1048576) * 100) / 100,
      total_rows: total,
      oldest_date: recorded ? formatDay(this.historyStart) : null,
      newest_date: recorded ? formatDay(today) : null,
      recording_since: this.recordingSince(),
    };
  }

  /** The first day the plugin recorded: no visit can be known before it. */
  recordingSince() {
    return formatDay(this.historyStart);
  }

  /** Months with visits, newest first. */
  months(today) {
    return [...this.history(today).months]
      .filter(([, count]) => count > 0)
      .map(([month, count]) => ({ month, count }))
      .reverse();
  }

  categories() {
    return CATEGORIES.map((c) => ({
      key: c.key, label: c.label, bot_count: this.bots.filter((b) => b.category === c.key).length,
    }));
  }

  /**
   * One page of single visits, newest first. `category`, `bot` (an exact
   * name) and `botContains` (a part of the name, any case) null mean all bots; `url` (an exact address) and `search` (a part of
   * the address, any case) null mean all pages.
   */
  visits(startDay, endDay, today, { page, perPage, category = null, bot = null, botContains = null, url = null, search = null, verification = null, robots = null }) {
    const part = botContains === null ? null : botContains.toLowerCase();
    const matches = (b) =>
      (category === null || b.category === category) &&
      (bot === null || b.name === bot) &&
      (part === null || b.name.toLowerCase().includes(part));
    const needle = search === null ? null : search.toLowerCase();
    // One check alone is counted from the day's checks; a page, or both checks, only by drawing the visits.
    const counted = url === null && needle === null && (verification === null || robots === null);
    const pageFilter = counted
      ? null
      : (visit) =>
          (url === null || visit.url === url) &&
          (needle === null || visit.url.toLowerCase().includes(needle)) &&
          (verification === null || visit.verification === verification) &&
          (robots === null || visit.disallowed);
    const countOf = (day, counts, i) => {
      if (verification === null && robots === null) return counts[i];
      const checks = this.dayChecks(day);
      if (robots !== null) return checks.disallowed[i];
      if (verification === 'verified') return checks.verified[i];
      if (verification === 'impostor') return checks.impostor[i];
      return counts[i] - checks.verified[i] - checks.impostor[i];
    };
    const keep = counted && (verification !== null || robots !== null)
      ? (visit) => (verification === null || visit.verification === verification) && (robots === null || visit.disallowed)
      : () => true;
    const items = [];
    let skip = (page - 1) * perPage;
    let total = 0;
    for (let day = endDay; day >= startDay; day--) {
      if (!this.inHistory(day, today)) continue;
      let dayItems = null;
      let dayCount;
      if (pageFilter === null) {
        const counts = this.botCounts(day);
        dayCount = this.bots.reduce((sum, b, i) => sum + (matches(b) ? countOf(day, counts, i) : 0), 0);
      } else {
        // Which visits hit an address is known only by drawing them.
        dayItems = this.dayVisits(day, matches).filter(pageFilter);
        dayCount = dayItems.length;
      }
      total += dayCount;
      if (items.length === perPage) continue;
      if (skip >= dayCount) {
        skip -= dayCount;
        continue;
      }
      const wanted = perPage - items.length;
      items.push(...(dayItems ?? this.dayVisits(day, matches).filter(keep)).slice(skip, skip + wanted));
      skip = 0;
    }
    return {
      items: items.map(({ disallowed, ...visit }) => visit),
      total,
      page,
      per_page: perPage,
      total_pages: Math.ceil(total / perPage),
    };
  }

  /** The single visits of one day, latest first, for the bots that `matches` accepts. */
  dayVisits(day, matches) {
    const date = formatDay(day);
    const visits = [];
    this.bots.forEach((bot, i) => {
      if (!matches(bot)) return;
      this.eachVisit(day, i, (second, page, status, verification, disallowed) =>
        visits.push({ second, bot, url: this.urls[page].path, status: STATUS_CODES[status], verification, disallowed }),
      );
    });
    visits.sort((a, b) => b.second - a.second || compareText(a.bot.name, b.bot.name));
    return visits.map(({ second, bot, url, status, verification, disallowed }) => ({
      visited_at: `${date} ${clock(second)}`,
      // The demo site keeps its days in UTC: the local time is the UTC one.
      visited_at_utc: `${date}T${clock(second)}Z`,
      date,
      bot_name: bot.name,
      category: bot.category,
      category_label: categoryLabel(bot.category),
      url,
      status,
      user_agent: bot.agent,
      verification,
      disallowed,
    }));
  }

  /** The token of a crawler as the catalogue writes it, from any case; null when no crawler has it. */
  canonicalToken(token) {
    return this.tokens.get(String(token).toLowerCase()) ?? null;
  }

  /**
   * `/robots` answer: the robots.txt served (WordPress's, with the owner's
   * rules, or the site's own file) and per crawler what it says of the
   * whole site, with its visits and disallowed visits in the range. Listed:
   * every crawler seen, and the search and AI crawlers even unseen.
   */
  robots(startDay, endDay, today, { rules, file, large = false }) {
    const content = file ? FILE_ROBOTS : withRules(VIRTUAL_ROBOTS, rules);
    const groups = parseRobots(content);
    const sums = this.aggregate(startDay, endDay, today, { checks: true });
    const row = (bot, visits, disallowed, last) => ({
      bot_name: bot.name,
      token: bot.token,
      operator: bot.operator,
      category: bot.category,
      purpose: bot.purpose,
      root: rootStatus(groups, bot.token),
      visits,
      disallowed_visits: disallowed,
      last_seen: last === null ? null : formatDay(last),
      rule: bot.token === '' ? null : (rules.get(bot.token) ?? null),
    });
    const bots = [
      ...this.bots
        .map((bot, i) => ({ bot, i }))
        .filter(({ bot, i }) => sums.byBot[i] > 0 || (bot.token !== '' && (bot.category === 'seo' || bot.category === 'geo_ai')))
        .map(({ bot, i }) => row(bot, sums.byBot[i], sums.disallowed[i], sums.lastDay[i])),
      ...UNSEEN_CRAWLERS.map((bot) => row(bot, 0, 0, null)),
      ...(large ? syntheticRobots().map((bot, rank) => row(bot, bot.visits, bot.disallowed, endDay - (rank % 40))) : []),
    ];
    return {
      source: file ? 'file' : 'virtual',
      editable: !file,
      content,
      bots: bots.sort(byCountThenName((b) => b.visits, (b) => b.bot_name)),
    };
  }

  /**
   * Draws the single visits of one bot (its index) on one day, in the order
   * drawn: `visit(second of the day, page index, status index, verdict,
   * disallowed)`; the checks are the day's (dayChecks), given to its first
   * visits in order.
   */
  eachVisit(day, bot, visit) {
    const count = this.botCounts(day)[bot];
    if (count === 0) return;
    const checks = this.dayChecks(day);
    const { alwaysDisallowed } = this.bots[bot];
    const impostors = checks.impostor[bot];
    const genuine = impostors + checks.verified[bot];
    const rudeFrom = count - checks.rudeDisallowed[bot];
    const random = seededRandom(`${formatDay(day)}|${this.bots[bot].name}|visits`);
    for (let n = 0; n < count; n++) {
      const second = Math.floor(random() * 86400);
      let page = pick(this.urlThresholds, random());
      const status = pickStatus(random(), this.urls[page].gone === true);
      const verification = n < impostors ? 'impostor' : n < genuine ? 'verified' : 'unverified';
      const disallowed = alwaysDisallowed || n < checks.impostorDisallowed[bot] || n >= rudeFrom;
      if (disallowed && !alwaysDisallowed) page = this.firstDisallowedPage + (n % DISALLOWED_PATHS.length);
      visit(second, page, status, verification, disallowed);
    }
  }


  /** Each bot's first and last day with visits up to today, by index; null when it has none. */
  seen(today) {
    if (this.seenMemo?.today === today) return this.seenMemo.days;
    const days = this.bots.map((bot, i) => {
      const from = Math.max(this.historyStart, bot.fromDay);
      const until = Math.min(today, bot.untilDay);
      let first = from;
      while (first <= until && this.botCounts(first)[i] === 0) first++;
      if (first > until) return { first_seen: null, last_seen: null };
      let last = until;
      while (this.botCounts(last)[i] === 0) last--;
      return { first_seen: formatDay(first), last_seen: formatDay(last) };
    });
    this.seenMemo = { today, days };
    return days;
  }

  /**
   * One day's visitors sent by AI assistants, per source (AI_SOURCES order)
   * and per landing page (LANDING_PAGES order), ignoring history bounds.
   */
  dayReferrals(day) {
    let sent = this.referralCache.get(day);
    if (sent) return sent;
    const date = formatDay(day);
    const years = (day - this.historyStart) / 365.25;
    sent = { sources: new Int32Array(this.sources.length), pages: new Int32Array(LANDING_PAGES.length) };
    this.sources.forEach((source, i) => {
      if (day < source.fromDay) return;
      const random = seededRandom(`${date}|referrals|${source.source}`);
      let mean = source.rate * Math.pow(1 + REFERRAL_GROWTH, years);
      if (isWeekend(day)) mean *= REFERRAL_WEEKEND;
      mean *= 0.6 + 0.8 * random();
      const count = Math.floor(mean + random());
      sent.sources[i] = count;
      for (let n = 0; n < count; n++) sent.pages[pick(this.landingThresholds, random())] += 1;
    });
    if (this.referralCache.size >= DAY_CACHE_LIMIT) this.referralCache.clear();
    this.referralCache.set(day, sent);
    return sent;
  }

  /**
   * `/referrals` answer: the visitors the assistants sent, and per operator
   * what its crawlers took (`/stats`'s visits of its bots) against what its
   * assistants sent. Operators are listed when they sent visitors or their
   * AI crawlers came. `large` spreads the visitors of 365 days over 1,000
   * synthetic sources and operators.
   */
  referrals(startDay, endDay, today, { large = false } = {}) {
    if (large) startDay = endDay - 364;
    const bound = large ? null : today;
    const crawled = this.aggregate(startDay, endDay, bound);
    const bySource = new Array(this.sources.length).fill(0);
    const byPage = new Array(LANDING_PAGES.length).fill(0);
    const byDay = [];
    for (let day = startDay; day <= endDay; day++) {
      if (bound !== null && !this.inHistory(day, bound)) continue;
      const { sources, pages } = this.dayReferrals(day);
      sources.forEach((count, i) => {
        bySource[i] += count;
        if (count > 0) byDay.push({ date: formatDay(day), source: this.sources[i].source, count });
      });
      pages.forEach((count, i) => (byPage[i] += count));
    }
    const total = bySource.reduce((a, b) => a + b, 0);

    const referrals = new Map();
    this.sources.forEach(({ operator }, i) => referrals.set(operator, (referrals.get(operator) ?? 0) + bySource[i]));
    const crawls = new Map();
    const listed = new Set([...referrals].filter(([, count]) => count > 0).map(([operator]) => operator));
    this.bots.forEach(({ operator, category }, i) => {
      if (operator === '') return;
      crawls.set(operator, (crawls.get(operator) ?? 0) + crawled.byBot[i]);
      if (category === 'geo_ai' && crawled.byBot[i] > 0) listed.add(operator);
    });
    let byOperator = [...listed].map((operator) => operatorReturn(operator, crawls.get(operator) ?? 0, referrals.get(operator) ?? 0));
    let sourceList = this.sources.map(({ source, operator }, i) => ({ source, operator, count: bySource[i] }));
    if (large) {
      const weights = Array.from({ length: SYNTHETIC_SOURCES }, (_, rank) => 1 / (rank + 1));
      const sent = apportion(total, weights);
      const took = apportion(crawled.total, weights);
      const name = (prefix, rank) => `${prefix}-${String(rank + 1).padStart(4, '0')}`;
      sourceList = sent.map((count, rank) => ({ source: name('Assistant', rank), operator: name('Opérateur', rank), count }));
      byOperator = sent.map((count, rank) => operatorReturn(name('Opérateur', rank), took[rank], count));
    }
    return {
      start_date: formatDay(startDay),
      end_date: formatDay(endDay),
      total,
      by_source: sourceList.filter((s) => s.count > 0).sort(byCountThenName((s) => s.count, (s) => s.source)),
      by_day: byDay,
      top_pages: LANDING_PAGES.map(({ path }, i) => ({ url: path, count: byPage[i] }))
        .filter((page) => page.count > 0)
        .sort(byCountThenName((page) => page.count, (page) => page.url))
        .slice(0, 10),
      by_operator: byOperator.sort(
        (a, b) => b.referrals - a.referrals || b.crawls - a.crawls || compareText(a.operator, b.operator),
      ),
    };
  }
}

const SYNTHETIC_SOURCES = 1000;

/** Pages crawled per visitor sent, one decimal; null when none was sent. */
function operatorReturn(operator, crawls, referrals) {
  return {
    operator,
    crawls,
    referrals,
    pages_per_referral: referrals > 0 ? Math.round((crawls / referrals) * 10) / 10 : null,
  };
}

/** Cumulative shares of weighted items, for `pick`. */
function thresholds(items) {
  const sum = items.reduce((total, item) => total + item.weight, 0);
  let cumulative = 0;
  return items.map((item) => (cumulative += item.weight / sum));
}

/** Index of the item a uniform `fraction` falls on. */
function pick(cumulative, fraction) {
  const index = cumulative.findIndex((threshold) => fraction < threshold);
  return index === -1 ? cumulative.length - 1 : index;
}

const SYNTHETIC_PER_CATEGORY = 250;
const SYNTHETIC_PREFIX = { seo: 'SearchCrawler', geo_ai: 'AIAgent', social: 'LinkPreview', other: 'Fetcher' };

/**
 * Splits category totals among 250 synthetic bots per category (1,000 in all)
 * with a long-tail weighting. Each argument is one period's totals per category;
 * every bot gets one count per period, and per category the counts add up exactly.
 */
function syntheticBots(...periods) {
  const weights = Array.from({ length: SYNTHETIC_PER_CATEGORY }, (_, rank) => 1 / (rank + 1));
  return CATEGORIES.flatMap((c, ci) => {
    const shares = periods.map((totals) => apportion(totals[ci], weights));
    return weights.map((_, rank) => ({
      bot_name: `${SYNTHETIC_PREFIX[c.key]}-${String(rank + 1).padStart(3, '0')}`,
      category: c.key,
      counts: shares.map((share) => share[rank]),
    }));
  });
}

const LONG_OPERATOR = 'Société d’exploration et d’indexation automatisée du Web européen';
const SYNTHETIC_PURPOSES = ['search', 'ai_training', 'ai_search', 'preview', 'monitor', 'library'];

/** Operator, purpose and checks of the large answer's synthetic bots: every fifth one faked now and then. */
function syntheticTrust(rank, count) {
  const verified = rank % 3 === 0 ? Math.floor(count * 0.9) : 0;
  return {
    operator: rank % 7 === 0 ? `${LONG_OPERATOR} n° ${rank + 1}` : `Opérateur-${String(rank + 1).padStart(4, '0')}`,
    purpose: SYNTHETIC_PURPOSES[rank % SYNTHETIC_PURPOSES.length],
    verified_count: verified,
    impostor_count: rank % 5 === 0 ? Math.min(count - verified, Math.floor(count * 0.05)) : 0,
  };
}

/** 1,000 crawlers with long names and operators, some with eight-digit counts, for the large robots.txt record. */
function syntheticRobots() {
  return Array.from({ length: 1000 }, (_, rank) => ({
    name: `Robot d’indexation expérimental n° ${String(rank + 1).padStart(4, '0')} de la ${LONG_OPERATOR}`,
    token: `ExperimentalIndexer${rank + 1}`,
    operator: `${LONG_OPERATOR} n° ${rank + 1}`,
    category: CATEGORIES[rank % CATEGORIES.length].key,
    purpose: SYNTHETIC_PURPOSES[rank % SYNTHETIC_PURPOSES.length],
    visits: Math.floor(98_765_432 / (rank + 1)),
    disallowed: rank % 3 === 0 ? Math.floor(12_345_678 / (rank + 1)) : 0,
  }));
}

/** Largest-remainder split of a whole number in proportion to `weights`. */
function apportion(total, weights) {
  const sum = weights.reduce((a, b) => a + b, 0);
  const exact = weights.map((w) => (total * w) / sum);
  const parts = exact.map(Math.floor);
  let left = total - parts.reduce((a, b) => a + b, 0);
  const byRemainder = exact.map((x, i) => [x - parts[i], i]).sort((a, b) => b[0] - a[0] || a[1] - b[1]);
  for (const [, i] of byRemainder) {
    if (left-- <= 0) break;
    parts[i] += 1;
  }
  return parts;
}

function byCountThenName(count, name) {
  return (a, b) => count(b) - count(a) || compareText(name(a), name(b));
}

function compareText(a, b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

function clock(second) {
  const pad = (n) => String(n).padStart(2, '0');
  return `${pad(Math.floor(second / 3600))}:${pad(Math.floor((second % 3600) / 60))}:${pad(second % 60)}`;
}
