// The real program against a real WordPress with the companion plugin, on a
// real MariaDB: the site is added in "Paramètres" as a user would, then the
// dashboard and the comparison show exactly the visits the site recorded from
// a known mix of crawler and browser requests sent to its front end, the
// people AI assistants sent beside what their operators' crawlers took, and
// a bot's own page: its answers, pages and first day.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startDesktop, startApp, waitFor, run, webdriver } from './harness.mjs';
import { viewDrawn } from './ui-helpers.mjs';
import { siteDebugLog, startTestSite, stopTestSite } from './wordpress-site.mjs';

const { By, until } = webdriver;
const digits = (text) => text.replace(/[\u202f\s]/g, '');

const GOOGLEBOT = 'Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)';
const BINGBOT = 'Mozilla/5.0 (compatible; bingbot/2.0; +http://www.bing.com/bingbot.htm)';
const GPTBOT = 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; GPTBot/1.2; +https://openai.com/gptbot)';
const CLAUDEBOT = 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; ClaudeBot/1.0; +claudebot@anthropic.com)';
const PERPLEXITYBOT = 'Mozilla/5.0 AppleWebKit/537.36 (KHTML, like Gecko; compatible; PerplexityBot/1.0; +https://perplexity.ai/perplexitybot)';
const FACEBOOK = 'facebookexternalhit/1.1 (+http://www.facebook.com/externalhit_uatext.php)';
const FIREFOX = 'Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0';
const CHROME = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36';

// [User-Agent, path, expected status, days before today (site time), bot or null, category]
const MIX = [
  [GOOGLEBOT, '/', 200, 0, 'Googlebot', 'seo'],
  [GOOGLEBOT, '/guide-des-robots/', 200, 0, 'Googlebot', 'seo'],
  [GOOGLEBOT, '/page-introuvable/', 404, 0, 'Googlebot', 'seo'],
  [BINGBOT, '/robots.txt', 200, 0, 'Bingbot', 'seo'],
  [GPTBOT, '/guide-des-robots/', 200, 0, 'GPTBot', 'geo_ai'],
  [CLAUDEBOT, '/a-propos/', 200, 1, 'ClaudeBot', 'geo_ai'],
  [FACEBOOK, '/guide-des-robots/?utm_source=fb', 200, 1, 'facebookexternalhit', 'social'],
  [GOOGLEBOT, '/contact/', 200, 3, 'Googlebot', 'seo'],
  [GPTBOT, '/feed/', 200, 3, 'GPTBot', 'geo_ai'],
  [BINGBOT, '/guide-des-robots/', 200, 12, 'Bingbot', 'seo'],
  [PERPLEXITYBOT, '/guide-des-robots/', 200, 2, 'PerplexityBot', 'geo_ai'],
  // The thirty days before: what the comparison holds against.
  [GOOGLEBOT, '/', 200, 40, 'Googlebot', 'seo'],
  [GOOGLEBOT, '/guide-des-robots/', 200, 45, 'Googlebot', 'seo'],
  [GPTBOT, '/', 200, 50, 'GPTBot', 'geo_ai'],
  // People: never recorded.
  [FIREFOX, '/', 200, 0, null],
  [CHROME, '/guide-des-robots/', 200, 0, null],
  [CHROME, '/page-introuvable/', 404, 1, null],
  [FIREFOX, '/contact/', 200, 3, null],
];

// People who follow links: [User-Agent, path, Referer, days before today, source sent by or null, its operator].
const PEOPLE = [
  [FIREFOX, '/guide-des-robots/?utm_source=chatgpt.com&email=jean.dupont%40example.fr', 'https://chatgpt.com/', 0, 'ChatGPT', 'OpenAI'],
  [CHROME, '/guide-des-robots/', 'https://chatgpt.com/', 1, 'ChatGPT', 'OpenAI'],
  [CHROME, '/a-propos/?utm_source=chatgpt.com', '', 2, 'ChatGPT', 'OpenAI'],
  [FIREFOX, '/a-propos/', 'https://www.perplexity.ai/search?q=robots', 1, 'Perplexity', 'Perplexity'],
  [CHROME, '/contact/', 'https://gemini.google.com/', 3, 'Gemini', 'Google'],
  [FIREFOX, '/contact/', 'https://www.google.com/', 0, null],
  [CHROME, '/a-propos/', '', 1, null],
  [FIREFOX, '/contact/?utm_source=chatgpt.com', 'SITE/guide-des-robots/', 0, null],
];

let site, siteDir, desktop, app, driver;

/**
 * The calendar day `days` before the dashboard's last day, as YYYY-MM-DD. The
 * dashboard's range ends on today's date in UTC, so the mix counts from it:
 * from 23:00 UTC on the site's own date (Paris) is already the next day, and
 * the mix's newest visits fell after the range. Sent at 11:00 UTC, each visit
 * is on that same day at the site.
 */
function siteDay(days) {
  const today = new Date().toISOString().slice(0, 10);
  const date = new Date(`${today}T00:00:00Z`);
  date.setUTCDate(date.getUTCDate() - days);
  return date.toISOString().slice(0, 10);
}


before(async () => {
  ({ dir: siteDir, env: site } = await startTestSite());
  assert.equal(site.CRAWLWATCH_SITE_NAME, 'Blog de test Crawlwatch');

  for (const [agent, route, status, days] of MIX) {
    // Noon at the site (11:00 or 10:00 UTC) of that day, through the test
    // site's clock header, so the day never depends on when the test runs.
    const moment = Date.parse(`${siteDay(days)}T11:00:00Z`) / 1000;
    const res = await fetch(site.CRAWLWATCH_SITE_URL + route, {
      headers: { 'User-Agent': agent, 'X-Crawlwatch-Test-Time': String(moment) },
      redirect: 'manual',
    });
    await res.arrayBuffer();
    assert.equal(res.status, status, `${agent} ${route}`);
  }

  for (const [agent, route, referer, days] of PEOPLE) {
    const moment = Date.parse(`${siteDay(days)}T11:00:00Z`) / 1000;
    const headers = { 'User-Agent': agent, 'X-Crawlwatch-Test-Time': String(moment) };
    if (referer) headers.Referer = referer.replace('SITE', site.CRAWLWATCH_SITE_URL);
    const res = await fetch(site.CRAWLWATCH_SITE_URL + route, { headers, redirect: 'manual' });
    await res.arrayBuffer();
    assert.equal(res.status, 200, `${referer} ${route}`);
  }

  desktop = await startDesktop();
  app = await startApp(desktop);
  driver = app.driver;
});

after(async () => {
  await app?.quit();
  await desktop?.close();
  await stopTestSite(siteDir);
});

async function apiGet(route, query = {}) {
  const url = new URL(`${site.CRAWLWATCH_SITE_URL}/wp-json/crawlwatch-monitor/v1${route}`);
  for (const [k, v] of Object.entries(query)) url.searchParams.set(k, v);
  const res = await fetch(url, { headers: { 'X-Crawlwatch-API-Key': site.CRAWLWATCH_API_KEY } });
  assert.equal(res.status, 200, route);
  return res.json();
}

/** Visits of the mix on [start, end], counted by `key` (or all together). */
function expected(start, end, key = () => 'all') {
  const counts = {};
  for (const [, , , days, bot, category] of MIX) {
    const day = siteDay(days);
    if (bot === null || day < start || day > end) continue;
    const k = key({ bot, category });
    counts[k] = (counts[k] ?? 0) + 1;
  }
  return counts;
}

// textContent: fading or scrolled elements report an empty rendered text.
const texts = (css) => driver.executeScript('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)', css);
// The date fields show French dates; their value (yyyy-MM-dd) is in data-value.
const inputValues = (css) => driver.executeScript('return [...document.querySelectorAll(arguments[0])].map((i) => i.dataset.value)', css);

async function press(css) {
  const element = await driver.wait(until.elementLocated(By.css(css)), 10000);
  await driver.wait(until.elementIsEnabled(element), 10000);
  await element.click();
  // A view opened for the first time draws once its script is in.
  await viewDrawn(driver);
}

test('the WordPress site is added in Paramètres after a successful connection test', async () => {
  await press('.nav-item[aria-label="Paramètres"]');
  await driver.findElement(By.id('site-url')).sendKeys(site.CRAWLWATCH_SITE_URL);
  await driver.findElement(By.id('api-key')).sendKeys(site.CRAWLWATCH_API_KEY);
  await press('.form-actions .btn-secondary');
  const result = await driver.wait(until.elementLocated(By.css('.test-result.success')), 20000);
  assert.equal(await result.getText(), 'Connexion réussie à Blog de test Crawlwatch');
  assert.equal(await driver.findElement(By.id('site-name')).getAttribute('value'), 'Blog de test Crawlwatch', 'the blog’s name fills the empty name');
  await press('.form-actions .btn-primary');
  await waitFor(async () => (await texts('.site-info .site-name')).includes('Blog de test Crawlwatch'), { what: 'the site in the list' });
  assert.equal((await texts('.site-selector-btn'))[0], 'Blog de test Crawlwatch', 'the first site added is the active one');
});

test('the dashboard shows the visits the site recorded, and no person', async () => {
  await press('.nav-item[aria-label="Tableau de bord"]');
  const totalCard = async () => (await texts('.stat-total .stat-value'))[0];
  await waitFor(async () => ![undefined, '-'].includes(await totalCard()), { timeout: 20000, what: 'the figures' });
  const [start, end] = await inputValues('.date-picker input.date-field');
  const stats = await apiGet('/stats', { start_date: start, end_date: end });

  // The site counted exactly the crawler requests of the mix in the range.
  assert.equal(stats.total_visits, expected(start, end).all);
  const perBot = expected(start, end, (v) => v.bot);
  assert.deepEqual(Object.fromEntries(stats.by_bot.map((b) => [b.bot_name, b.count])), perBot);
  assert.ok(stats.top_urls.some((u) => u.url === '/page-introuvable/'), 'a crawler’s 404 counts');

  // The window shows the site's answer.
  assert.equal(digits(await totalCard()), String(stats.total_visits));
  const cards = '.stats-grid .stat-card:not(.stat-total):not(.stat-db):not(.stat-referrals)';
  assert.deepEqual(await texts(`${cards} .stat-label`), stats.by_category.map((c) => c.label));
  assert.deepEqual((await texts(`${cards} .stat-value`)).map(digits), stats.by_category.map((c) => String(c.count)));
  assert.deepEqual(await texts('.table-card:first-child tbody tr .bot-name .name-with-mark .site-text'), stats.by_bot.map((b) => b.bot_name));
  const urlTitles = await driver.executeScript("return [...document.querySelectorAll('.dashboard > .tables-grid .url-cell')].map((e) => e.title)");
  assert.deepEqual(urlTitles, stats.top_urls.map((u) => u.url));
});

test('the comparison shows the site’s totals, difference and per-bot changes', async () => {
  await press('.nav-item[aria-label="Comparer"]');
  const dates = await waitFor(async () => {
    const values = await inputValues('.compare-form input.date-field');
    return values.length === 4 && values.every(Boolean) && values;
  }, { what: 'the comparison’s periods' });
  await press('.btn-compare');
  await driver.wait(until.elementLocated(By.css('.comparison-results .diff-value')), 20000);
  const answer = await apiGet('/compare', {
    period1_start: dates[0], period1_end: dates[1], period2_start: dates[2], period2_end: dates[3],
  });

  const total1 = expected(dates[0], dates[1]).all ?? 0;
  const total2 = expected(dates[2], dates[3]).all ?? 0;
  assert.deepEqual([answer.period1.total, answer.period2.total], [total1, total2]);
  assert.ok(total1 > 0, 'the mix reaches into period 1, so the percentage is a number');

  const sign = (n) => (n > 0 ? '+' : '');
  assert.deepEqual((await texts('.period-total')).map(digits), [String(total1), String(total2)]);
  assert.deepEqual((await texts('.diff-value')).map(digits), [`${sign(answer.diff)}${answer.diff}`]);
  assert.deepEqual(await texts('.diff-percent'), [`${sign(answer.diff_percent)}${answer.diff_percent}%`]);

  // The second table: bot, period 1, period 2, as the site ordered them.
  const botRows = await driver.executeScript(
    "return [...document.querySelectorAll('.comparison-results .table-card:nth-child(2) tbody tr')].map((r) => [...r.cells].slice(0, 3).map((c) => c.textContent))",
  );
  assert.deepEqual(
    botRows.map(([name, p1, p2]) => [name, digits(p1), digits(p2)]),
    answer.by_bot.map((b) => [b.bot_name, String(b.period1), String(b.period2)]),
  );
});

test('a bot pressed on the dashboard lists its visits (through its page) as the site recorded them, then narrowed to an address', async () => {
  await press('.nav-item[aria-label="Tableau de bord"]');
  await waitFor(async () => (await texts('.table-card:first-child .bot-name .link-button')).includes('Googlebot'), { timeout: 20000, what: 'the top bots' });
  // Read once the dashboard is drawn: the click's redraw may not have happened yet.
  const [start, end] = await inputValues('.date-picker input.date-field');
  assert.ok(start && end, 'the dashboard’s range');
  // Pressed by script: cards still arriving (the AI visitors, the impostors' line) can move the table
  // between finding the link and a pointer click, which then lands on another bot.
  await driver.executeScript(
    "[...document.querySelectorAll('.table-card:first-child .bot-name .link-button')].find((b) => b.textContent === 'Googlebot').click()",
  );
  await waitFor(async () => (await texts('.main-content h1, main h1')).some((t) => t.includes('Googlebot')), { timeout: 20000, what: 'Googlebot’s page' });
  await press('.bot-visits-button');

  // Each of the mix's Googlebot requests of the range, at noon in the site's zone, with its status;
  // sent from 127.0.0.1, outside Google's published ranges, each is an impostor.
  const mine = MIX.filter(([, , , days, bot]) => bot === 'Googlebot' && siteDay(days) >= start && siteDay(days) <= end);
  const row = ([, route, status, days]) => {
    const [y, m, d] = siteDay(days).split('-');
    return [`${d}/${m}/${y} 12:00:00`, 'Googlebot', 'SEO', route, String(status), 'Imposteur'];
  };
  const rows = () =>
    driver.executeScript("return [...document.querySelectorAll('.visits-table tbody tr')].map((r) => [...r.cells].map((c) => c.textContent))");
  let shown = [];
  await waitFor(
    async () => {
      shown = await rows();
      return shown.length === mine.length && shown[0][1] === 'Googlebot';
    },
    { timeout: 30000, what: 'the visits' },
  ).catch(async (error) => {
    // What the window showed instead says which step went astray.
    const page = await driver.executeScript("return document.querySelector('main')?.innerText.slice(0, 1500)");
    throw new Error(`${error.message} (${mine.length} expected from ${start} to ${end}; rows: ${JSON.stringify(shown).slice(0, 1500)}; page: ${page})`);
  });
  // Newest day first; within a day, the later recorded first.
  const expectedRows = mine
    .map((entry, i) => ({ entry, i }))
    .sort((a, b) => a.entry[3] - b.entry[3] || b.i - a.i)
    .map(({ entry }) => row(entry));
  assert.deepEqual(await rows(), expectedRows);

  const search = await driver.findElement(By.css('.visit-search input'));
  await search.sendKeys('GUIDE');
  await press('.visit-filters button[type=submit]');
  const guide = mine.filter(([, route]) => route.includes('guide'));
  await waitFor(async () => (await rows()).length === guide.length, { timeout: 20000, what: 'the narrowed list' });
  assert.ok((await rows()).every((r) => r[3] === '/guide-des-robots/'));
});

test('the people AI assistants sent, no query string kept, and each operator’s pages per person', async () => {
  await press('.nav-item[aria-label="Tableau de bord"]');
  const card = async () => (await texts('.stat-referrals .stat-value'))[0];
  await waitFor(async () => ![undefined, '-'].includes(await card()), { timeout: 20000, what: 'the referrals card' });
  const [start, end] = await inputValues('.date-picker input.date-field');
  const [sent, stats] = await Promise.all([apiGet('/referrals', { start_date: start, end_date: end }), apiGet('/stats', { start_date: start, end_date: end })]);

  const mine = PEOPLE.filter(([, , , days, source]) => source !== null && siteDay(days) >= start && siteDay(days) <= end);
  const count = (list, key) => list.reduce((counts, entry) => ({ ...counts, [key(entry)]: (counts[key(entry)] ?? 0) + 1 }), {});
  assert.equal(sent.total, mine.length);
  assert.deepEqual(Object.fromEntries(sent.by_source.map((s) => [s.source, s.count])), count(mine, (p) => p[4]));
  assert.deepEqual(
    Object.fromEntries(sent.top_pages.map((p) => [p.url, p.count])),
    count(mine, (p) => p[1].split('?')[0]),
    'landing paths without their query string',
  );
  const stored = (
    await run('mariadb', ['--no-defaults', '-S', site.CRAWLWATCH_DB_SOCKET, '-u', site.CRAWLWATCH_DB_USER, `-p${site.CRAWLWATCH_DB_PASSWORD}`, '-N', '-B',
      site.CRAWLWATCH_DB_NAME, '-e', 'SELECT CONCAT_WS(" ", day, source, operator, path) FROM wp_crawlwatch_daily_referrals'])
  ).stdout;
  assert.ok(stored.includes('/guide-des-robots/') && !/[?]|email|dupont|utm/.test(stored), stored);

  // Each operator: its crawlers' visits, as /stats counts them, against the people it sent.
  const crawls = (bots) => stats.by_bot.filter((b) => bots.includes(b.bot_name)).reduce((sum, b) => sum + b.count, 0);
  const operators = Object.fromEntries(sent.by_operator.map((o) => [o.operator, o]));
  const openai = crawls(['GPTBot']);
  assert.deepEqual(operators.OpenAI, { operator: 'OpenAI', crawls: openai, referrals: count(mine, (p) => p[5]).OpenAI, pages_per_referral: Math.round((openai / operators.OpenAI.referrals) * 10) / 10 });
  assert.equal(operators.Perplexity.crawls, crawls(['PerplexityBot']));
  assert.equal(operators.Google.crawls, crawls(['Googlebot']));
  assert.deepEqual(operators.Anthropic, { operator: 'Anthropic', crawls: crawls(['ClaudeBot']), referrals: 0, pages_per_referral: null });

  // The window: the card's total, and the operators' table as the site sent it.
  assert.equal(digits(await card()), String(sent.total));
  const rows = await driver.executeScript(
    "return [...document.querySelectorAll('.operator-return-table tbody tr')].map((r) => [...r.cells].map((c) => c.textContent))",
  );
  const french = (n) => (n === null ? '-' : String(n).replace('.', ','));
  assert.deepEqual(
    rows.map(([name, taken, given, ratio]) => [name, digits(taken), digits(given), ratio]),
    sent.by_operator.map((o) => [o.operator, String(o.crawls), String(o.referrals), french(o.pages_per_referral)]),
  );
});

test('Googlebot’s page, opened from the dashboard, shows the site’s answers to it, its pages and its first day; a page answered 404 is marked, new bots too', async () => {
  await press('.nav-item[aria-label="Tableau de bord"]');
  await waitFor(async () => (await texts('.table-card:first-child .bot-name .site-text')).includes('Googlebot'), { timeout: 20000, what: 'the top bots' });
  const [start, end] = await inputValues('.date-picker input.date-field');
  const stats = await apiGet('/stats', { start_date: start, end_date: end });

  // First seen in the range: marked « Nouveau » beside its name; Googlebot came before.
  const firstDay = (bot) => siteDay(Math.max(...MIX.filter((m) => m[4] === bot).map((m) => m[3])));
  assert.deepEqual(
    Object.fromEntries(stats.by_bot.map((b) => [b.bot_name, [b.first_seen, b.last_seen]])),
    Object.fromEntries(stats.by_bot.map((b) => [b.bot_name, [firstDay(b.bot_name), siteDay(Math.min(...MIX.filter((m) => m[4] === b.bot_name).map((m) => m[3])))]])),
  );
  const marked = await driver.executeScript("return [...document.querySelectorAll('.table-card:first-child tbody tr')].filter((r) => r.querySelector('.new-badge')).map((r) => r.querySelector('.bot-name .site-text').textContent)");
  assert.deepEqual(marked.sort(), stats.by_bot.filter((b) => firstDay(b.bot_name) >= start).map((b) => b.bot_name).sort());
  assert.ok(!marked.includes('Googlebot'));
  // The page only crawlers were sent to, and answered 404, is marked among the top pages.
  const notFound = await driver.executeScript("return [...document.querySelectorAll('.dashboard > .tables-grid .url-cell')].filter((c) => c.querySelector('.not-found-mark')).map((c) => c.title)");
  assert.deepEqual(notFound, ['/page-introuvable/']);

  const links = await driver.findElements(By.css('.table-card:first-child .bot-name .link-button'));
  const names = await texts('.table-card:first-child .bot-name .link-button');
  await links[names.indexOf('Googlebot')].click();
  const mine = MIX.filter(([, , , days, bot]) => bot === 'Googlebot' && siteDay(days) >= start && siteDay(days) <= end);
  const visits = async () => (await texts('.bot-page .stat-total .stat-value'))[0];
  await waitFor(async () => (await visits()) === String(mine.length), { timeout: 20000, what: 'Googlebot’s visits' });

  const record = await apiGet('/stats', { start_date: start, end_date: end, bot: 'Googlebot' });
  assert.equal(record.total_visits, mine.length);
  assert.equal(record.first_seen, firstDay('Googlebot'));
  const statValue = (label) => driver.executeScript("return [...document.querySelectorAll('.bot-page .stat-label')].find((e) => e.textContent === arguments[0])?.parentElement.querySelector('.stat-value').textContent", label);
  const [y, m, d] = record.first_seen.split('-');
  const MONTHS = ['janvier', 'février', 'mars', 'avril', 'mai', 'juin', 'juillet', 'août', 'septembre', 'octobre', 'novembre', 'décembre'];
  assert.equal(await statValue('Première visite'), `${d} ${MONTHS[Number(m) - 1]} ${y}`);

  // Its answers: the mix's statuses, by class; its error page; its pages.
  const byClass = (list) => list.reduce((counts, [, , status]) => ({ ...counts, [`${String(status)[0]}xx`]: (counts[`${String(status)[0]}xx`] ?? 0) + 1 }), {});
  assert.deepEqual(Object.fromEntries(record.by_status.filter((s) => s.count > 0).map((s) => [s.status_class, s.count])), byClass(mine));
  const labels = await texts('.bot-page .status-figure .status-label');
  assert.deepEqual(labels.map((t) => digits(t.split('·')[1])), record.by_status.map((s) => String(s.count)));
  assert.deepEqual(await texts('.bot-page .error-pages tbody .site-text'), ['/page-introuvable/']);
  const pages = await driver.executeScript("return [...document.querySelectorAll('.bot-page > .table-card tbody tr')].map((r) => r.querySelector('.url-cell').title)");
  assert.deepEqual(pages.sort(), [...new Set(mine.map(([, route]) => route))].sort());
});

test('« Aujourd’hui » is drawn by hour from the hours the site counted on its own clock', async () => {
  await press('.nav-item[aria-label="Tableau de bord"]');
  await driver.findElement(By.css('select.range-presets option[value="today"]')).click();
  const [day, same] = await inputValues('.date-picker input.date-field');
  assert.equal(day, same);
  const stats = await apiGet('/stats', { start_date: day, end_date: day });
  assert.ok(Array.isArray(stats.by_hour) && stats.by_hour.length > 0, 'the site sends its hours for one day');
  const perDay = {};
  for (const { category, count } of stats.by_hour) perDay[category] = (perDay[category] ?? 0) + count;
  assert.deepEqual(perDay, Object.fromEntries(stats.by_day.map((d) => [d.category, d.count])));

  await waitFor(async () => (await texts('.chart-card h3'))[0] === 'Évolution par heure', { timeout: 20000, what: 'the chart by hour' });
  // The busiest hour, reached by keyboard on the chart: its tooltip says the hour and each category's visits in it.
  const busiest = stats.by_hour.reduce((a, b) => (b.count > a.count ? b : a));
  const hour = Number(busiest.hour.slice(11, 13));
  const chart = await driver.findElement(By.css('.chart-card .chart'));
  await driver.executeScript('arguments[0].focus()', chart);
  await chart.sendKeys(webdriver.Key.HOME, ...Array(hour).fill(webdriver.Key.ARROW_RIGHT));
  const names = { seo: 'SEO', geo_ai: 'GEO / IA', social: 'Social', other: 'Autres' };
  // An hour without a category's visit counts 0 for it, once the site sent that category that day.
  const wanted = [...new Set(stats.by_hour.map((h) => h.category))]
    .map((category) => `${names[category]} : ${stats.by_hour.find((h) => h.hour === busiest.hour && h.category === category)?.count ?? 0}`)
    .sort();
  await waitFor(async () => (await texts('.chart-card .chart-tooltip-item')).length > 0, { what: 'the tooltip' });
  const [heading] = await texts('.chart-card .chart-tooltip-label');
  assert.match(heading, new RegExp(`, ${hour}\u202Fh – ${hour + 1}\u202Fh$`));
  assert.deepEqual((await texts('.chart-card .chart-tooltip-item')).sort(), wanted);
});

test('the site logged nothing while the dashboard read and changed it', () => {
  assert.equal(siteDebugLog(site), '');
});
