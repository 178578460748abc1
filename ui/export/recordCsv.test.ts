import { parse } from 'csv-parse/sync';
import { expect, test } from 'vitest';
import type { MonitorStats, PeriodComparison, ReferralReport } from '../api/records';
import {
  comparisonCsv,
  dailySeriesCsv,
  landingPagesCsv,
  operatorReturnCsv,
  referralDailyCsv,
  referralSourcesCsv,
  topBotsCsv,
  topPagesCsv,
} from './recordCsv';

const readBack = (text: string): string[][] => parse(text, { delimiter: ';', bom: true });

const stats = {
  total_visits: 60,
  by_day: [
    { date: '2026-12-02', category: 'seo', count: 5 },
    { date: '2026-12-01', category: 'geo_ai', count: 7 },
    { date: '2026-12-01', category: 'seo', count: 10 },
    { date: '2026-12-02', category: 'rss', count: 1 },
    { date: '2026-12-03T00:00:00Z', category: 'seo', count: 99 },
    { date: '2026-12-03', category: 'seo', count: '4' },
  ],
  by_category: [],
  by_bot: [
    { bot_name: 'Googlebot', category: 'seo', category_label: 'SEO', count: 1234567 },
    { bot_name: 'Bot "x"; y', category: 'other', category_label: 'Autres', count: 2 },
    null,
  ],
  top_urls: [{ url: 'https://ex.fr/?a=1;b="2"', count: 3 }],
} as unknown as MonitorStats;

test('top bots: every row the site sent, names and counts as received', () => {
  expect(readBack(topBotsCsv(stats))).toEqual([
    ['Robot', 'Catégorie', 'Visites'],
    ['Googlebot', 'SEO', '1234567'],
    ['Bot "x"; y', 'Autres', '2'],
    ['', '', ''],
  ]);
  expect(readBack(topPagesCsv(stats))).toEqual([['URL', 'Visites'], ['https://ex.fr/?a=1;b="2"', '3']]);
});

test('daily series: one line per valid day, oldest first, gaps left empty, other keys after the known ones', () => {
  expect(readBack(dailySeriesCsv(stats))).toEqual([
    ['Date', 'SEO', 'GEO / IA', 'rss', 'Total'],
    ['2026-12-01', '10', '7', '', '17'],
    ['2026-12-02', '5', '', '1', '6'],
  ]);
});

test('comparison: both periods, the change and its percentage with a decimal comma', () => {
  const comparison = {
    period1: { start: '2026-10-01', end: '2026-10-31', total: 10 },
    period2: { start: '2026-11-01', end: '2026-11-30', total: 15 },
    by_bot: [
      { bot_name: 'GPTBot', period1: 4, period2: 9, diff: 5, diff_percent: 125 },
      { bot_name: 'ClaudeBot', period1: 3, period2: 2, diff: -1, diff_percent: -33.33 },
      { bot_name: 'New', period1: 0, period2: 4, diff: 4, diff_percent: null },
    ],
    by_category: [{ label: 'SEO', period1: 6, period2: 8, diff: 2, diff_percent: 33.3 }],
  } as unknown as PeriodComparison;
  expect(readBack(comparisonCsv(comparison, 'by_bot'))).toEqual([
    ['Robot', 'Période 1', 'Période 2', 'Variation', 'Variation (%)'],
    ['GPTBot', '4', '9', '5', '125'],
    ['ClaudeBot', '3', '2', '-1', '-33,33'],
    ['New', '0', '4', '4', ''],
  ]);
  expect(readBack(comparisonCsv(comparison, 'by_category'))[1]).toEqual(['SEO', '6', '8', '2', '33,3']);
});

test('visitors sent by AI: sources, their days in the sources’ order, pages, and each operator’s ratio with an empty cell for none', () => {
  const report = {
    total: 12,
    by_source: [
      { source: 'ChatGPT', operator: 'OpenAI', count: 9 },
      { source: '=Claude', operator: 'Anthropic', count: 3 },
    ],
    by_day: [
      { date: '2026-12-02', source: '=Claude', count: 3 },
      { date: '2026-12-01', source: 'ChatGPT', count: 4 },
      { date: '2026-12-02', source: 'ChatGPT', count: 5 },
    ],
    top_pages: [{ url: '/guide/', count: 7 }],
    by_operator: [
      { operator: 'OpenAI', crawls: 95, referrals: 9, pages_per_referral: 10.6 },
      { operator: 'Amazon', crawls: 40, referrals: 0, pages_per_referral: null },
    ],
  } as ReferralReport;
  expect(readBack(referralSourcesCsv(report))).toEqual([
    ['Source', 'Opérateur', 'Visiteurs'],
    ['ChatGPT', 'OpenAI', '9'],
    ["'=Claude", 'Anthropic', '3'],
  ]);
  expect(readBack(referralDailyCsv(report))).toEqual([
    ['Date', 'ChatGPT', "'=Claude", 'Total'],
    ['2026-12-01', '4', '', '4'],
    ['2026-12-02', '5', '3', '8'],
  ]);
  expect(readBack(landingPagesCsv(report))).toEqual([['URL', 'Visiteurs'], ['/guide/', '7']]);
  expect(readBack(operatorReturnCsv(report))).toEqual([
    ['Opérateur', 'Pages explorées', 'Visiteurs envoyés', 'Pages par visiteur'],
    ['OpenAI', '95', '9', '10,6'],
    ['Amazon', '40', '0', ''],
  ]);
});
