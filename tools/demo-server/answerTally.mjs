// What the crawlers were answered, drawn from the same single visits as /visits:
// per day, a count for each bot, page and status, so /stats's status classes,
// error pages and one bot's pages agree with what the explorer lists.

/** The statuses a demo visit can get, in the order the tally indexes them. */
export const STATUS_CODES = [200, 301, 304, 404, 500];
const STATUS_CLASSES = ['2xx', '3xx', '4xx', '5xx'];
const TOP_ERRORS = 10;
// A day's tally holds bots × pages × statuses counts (some 50 KB): this bounds
// the cache near 40 MB while a year's range stays in it.
const CACHE_LIMIT = 800;

export class AnswerTally {
  constructor(data) {
    this.data = data;
    this.cache = new Map();
  }

  clear() {
    this.cache.clear();
  }

  /** One day's counts, indexed [(bot × pages + page) × statuses + status]. */
  day(day) {
    let counts = this.cache.get(day);
    if (counts) return counts;
    const pages = this.data.urls.length;
    const statuses = STATUS_CODES.length;
    counts = new Int32Array(this.data.bots.length * pages * statuses);
    this.data.bots.forEach((_, bot) =>
      this.data.eachVisit(day, bot, (second, page, status) => {
        counts[(bot * pages + page) * statuses + status] += 1;
      }),
    );
    if (this.cache.size >= CACHE_LIMIT) this.cache.clear();
    this.cache.set(day, counts);
    return counts;
  }

  /**
   * Visits per page and status over a range, [page × statuses + status], for
   * one bot (its index) or all (null). `today` null counts every day, as the
   * `large` answers do.
   */
  sum(startDay, endDay, today, bot = null) {
    const pages = this.data.urls.length;
    const width = pages * STATUS_CODES.length;
    const sums = new Int32Array(width);
    for (let day = startDay; day <= endDay; day++) {
      if (today !== null && !this.data.inHistory(day, today)) continue;
      const counts = this.day(day);
      const first = bot === null ? 0 : bot;
      const last = bot === null ? this.data.bots.length - 1 : bot;
      for (let b = first; b <= last; b++) {
        const offset = b * width;
        for (let i = 0; i < width; i++) sums[i] += counts[offset + i];
      }
    }
    return sums;
  }
}

/** `by_status` of a sum: the four classes always, in their order. */
export function byStatus(sums) {
  const classes = new Array(STATUS_CLASSES.length).fill(0);
  sums.forEach((count, i) => (classes[Math.floor(STATUS_CODES[i % STATUS_CODES.length] / 100) - 2] += count));
  return STATUS_CLASSES.map((status_class, i) => ({ status_class, count: classes[i] }));
}

/** `top_errors` of a sum: the addresses most often answered 4xx or 5xx, once per status. */
export function topErrors(sums, urls, order) {
  const items = [];
  sums.forEach((count, i) => {
    const status = STATUS_CODES[i % STATUS_CODES.length];
    if (status >= 400 && count > 0) items.push({ url: urls[Math.floor(i / STATUS_CODES.length)].path, status, count });
  });
  return items.sort(order).slice(0, TOP_ERRORS);
}

/** Visits per page of a sum, every status together. */
export function pageCounts(sums, urls) {
  return urls.map((url, page) => {
    let count = 0;
    for (let s = 0; s < STATUS_CODES.length; s++) count += sums[page * STATUS_CODES.length + s];
    return { url: url.path, count };
  });
}

// Most crawls succeed; a few follow a redirect, hit a removed page or a
// failure. A page that is gone answers 404 but for the odd redirect.
const STATUS_THRESHOLDS = [0.9, 0.94, 0.96, 0.99, 1];
const GONE_THRESHOLDS = [0, 0.1, 0.1, 1, 1];

/** Index in STATUS_CODES of the status a uniform `fraction` falls on. */
export function pickStatus(fraction, gone = false) {
  const index = (gone ? GONE_THRESHOLDS : STATUS_THRESHOLDS).findIndex((threshold) => fraction < threshold);
  return index === -1 ? 0 : index;
}
