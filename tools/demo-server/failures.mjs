// Broken and hostile answers on demand, so the page can be tested against a site
// that misbehaves. A mode is picked per request (`_fail=` query or `/_fail/<mode>`
// path prefix) or for the whole server; several can be joined with commas.

export const FAIL_MODES = [
  'html500', 'html200', 'notjson', 'empty-message', 'no-message',
  'wrong-types', 'missing', 'markup', 'slow', 'large', 'null-lists',
  'auth-true-string', 'auth-one', 'auth-403', 'no-referrals', 'no-robots',
  'remote-rules-off', 'robots-file',
];

const RESHAPING_MODES = ['wrong-types', 'missing', 'null-lists'];

export const HOSTILE_MARKUP = '<img src=x onerror=alert(1)>';

/** Parses "a,b" into a set of modes; "" and "none" give no mode. Throws on an unknown one. */
export function parseFailModes(value) {
  const modes = new Set();
  for (const mode of String(value ?? '').split(',').map((m) => m.trim())) {
    if (mode === '' || mode === 'none') continue;
    if (!FAIL_MODES.includes(mode)) throw new Error(`Unknown failure mode "${mode}" (known: ${FAIL_MODES.join(', ')})`);
    modes.add(mode);
  }
  // Each of these rebuilds the answer from its normal shape, so they can't be stacked.
  const reshaping = [...modes].filter((m) => RESHAPING_MODES.includes(m));
  if (reshaping.length > 1) throw new Error(`Failure modes ${reshaping.join(' and ')} cannot be combined`);
  return modes;
}

const html = (title, text) =>
  `<!DOCTYPE html>\n<html lang="fr"><head><meta charset="utf-8"><title>${title}</title></head>` +
  `<body><h1>${title}</h1><p>${text}</p></body></html>\n`;

/** Answers that replace the whole response, whatever the route and the key. */
export function transportFailure(modes) {
  if (modes.has('html500')) return { status: 500, type: 'text/html; charset=utf-8', text: html('Erreur critique', 'Il y a eu une erreur critique sur ce site.') };
  if (modes.has('html200')) return { status: 200, type: 'text/html; charset=utf-8', text: html('Maintenance', 'Le site est en maintenance, revenez dans un instant.') };
  if (modes.has('notjson')) return { status: 200, type: 'text/plain; charset=utf-8', text: 'OK - service en ligne\n' };
  if (modes.has('empty-message')) return { status: 401, json: { message: '' } };
  if (modes.has('no-message')) return { status: 403, json: { code: 'x' } };
  return null;
}

/** A plugin from before referrals, or before robots.txt: its API has no such route. */
export function missingRoute(modes, route) {
  if (modes.has('no-referrals') && route === '/referrals') return true;
  return modes.has('no-robots') && (route === '/robots' || route === '/robots/rules');
}

/** Replacement answers of POST /auth. */
export function authFailure(modes) {
  if (modes.has('auth-403')) {
    return { status: 403, json: { code: 'rest_forbidden', message: 'Clé API invalide.', data: { status: 403 } } };
  }
  if (modes.has('auth-true-string')) return { status: 200, json: { authenticated: 'true' } };
  if (modes.has('auth-one')) return { status: 200, json: { authenticated: 1 } };
  return null;
}

/** Applies the shape-changing modes to a successful answer of `route`. */
export function reshape(modes, route, body) {
  let result = body;
  if (modes.has('markup')) result = withMarkup(result);
  for (const mode of RESHAPING_MODES) {
    const change = modes.has(mode) && RESHAPERS[mode][route];
    if (change) result = change(structuredClone(result));
  }
  return result;
}

const MARKED_KEYS = new Set(['site', 'bot_name', 'label', 'category_label', 'url', 'message', 'source', 'operator', 'user_agent', 'content']);

export function markup(text) {
  return `<b>${text}</b>${HOSTILE_MARKUP}`;
}

function withMarkup(value) {
  if (Array.isArray(value)) return value.map(withMarkup);
  if (value === null || typeof value !== 'object') return value;
  return Object.fromEntries(
    Object.entries(value).map(([key, v]) => [key, MARKED_KEYS.has(key) && typeof v === 'string' ? markup(v) : withMarkup(v)]),
  );
}

const without = (name) => (item) => {
  const copy = { ...item };
  delete copy[name];
  return copy;
};

const RESHAPERS = {
  'null-lists': {
    '/stats': (b) => ({ ...b, by_day: null, ...('by_hour' in b ? { by_hour: null } : {}), by_category: null, by_bot: null, top_urls: null }),
    '/compare': (b) => ({ ...b, by_category: null, by_bot: null }),
    '/visits': (b) => ({ ...b, items: null }),
    '/referrals': (b) => ({ ...b, by_source: null, by_day: null, top_pages: null, by_operator: null }),
    '/robots': (b) => ({ ...b, bots: null }),
    '/months': () => null,
    '/categories': () => null,
  },
  missing: {
    '/ping': without('site'),
    '/auth': without('authenticated'),
    '/stats': (b) => {
      delete b.total_visits;
      return {
        ...b,
        by_day: b.by_day.map(without('date')),
        by_category: b.by_category.map(without('label')),
        by_bot: b.by_bot.map(without('count')),
        top_urls: b.top_urls.map(without('url')),
      };
    },
    '/compare': (b) => {
      delete b.period2;
      return { ...b, by_category: b.by_category.map(without('period1')), by_bot: b.by_bot.map(without('bot_name')) };
    },
    '/database': without('total_rows'),
    '/visits': without('items'),
    '/referrals': (b) => {
      delete b.total;
      return {
        ...b,
        by_source: b.by_source.map(without('count')),
        by_day: b.by_day.map(without('date')),
        top_pages: b.top_pages.map(without('url')),
        by_operator: b.by_operator.map(without('operator')),
      };
    },
    '/months': (list) => list.map(without('count')),
    '/categories': (list) => list.map(without('label')),
    '/robots': (b) => {
      delete b.content;
      return { ...b, bots: b.bots.map(without('bot_name')) };
    },
  },
  'wrong-types': {
    '/ping': (b) => ({ ...b, site: 42 }),
    '/auth': () => ({ authenticated: [true] }),
    '/stats': (b) => ({
      ...b,
      total_visits: String(b.total_visits),
      impostor_visits: String(b.impostor_visits),
      by_day: Object.fromEntries(b.by_day.map((d) => [`${d.date}/${d.category}`, d.count])),
      by_category: b.by_category.map((c) => ({ ...c, count: String(c.count) })),
      by_bot: b.by_bot.map((bot) => ({ ...bot, bot_name: { name: bot.bot_name }, count: String(bot.count) })),
      top_urls: b.top_urls.length,
    }),
    '/compare': (b) => ({
      ...b,
      period1: `${b.period1.start}/${b.period1.end}`,
      period2: { ...b.period2, total: String(b.period2.total) },
      diff: String(b.diff),
      diff_percent: b.diff_percent === null ? 'n/a' : String(b.diff_percent),
      by_category: Object.fromEntries(b.by_category.map((c) => [c.category, c])),
      by_bot: b.by_bot.map((bot) => ({ ...bot, period2: String(bot.period2) })),
    }),
    '/database': (b) => ({ ...b, size_mb: { value: b.size_mb }, total_rows: String(b.total_rows) }),
    '/visits': (b) => ({ ...b, items: { count: b.items.length }, total: String(b.total) }),
    '/referrals': (b) => ({
      ...b,
      total: String(b.total),
      by_source: Object.fromEntries(b.by_source.map((s) => [s.source, s.count])),
      by_operator: b.by_operator.map((o) => ({ ...o, pages_per_referral: String(o.pages_per_referral) })),
    }),
    '/robots': (b) => ({
      ...b,
      editable: 'true',
      bots: b.bots.map((bot) => ({ ...bot, visits: String(bot.visits), root: 1, purpose: ['ai_training'] })),
    }),
    '/months': (list) => Object.fromEntries(list.map((m) => [m.month, m.count])),
    '/categories': (list) => list.map((c) => c.key).join(','),
  },
};
