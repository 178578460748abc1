import { parse } from 'csv-parse/sync';
import { expect, test } from 'vitest';
import type { Visit } from '../api/visits';
import { visitsCsv, visitsCsvHead, visitsCsvLines } from './visitsCsv';

const readBack = (text: string): string[][] => parse(text, { delimiter: ';', bom: true });

const visits: Visit[] = [
  {
    visited_at: '2026-12-16T10:00:00',
    bot_name: 'GPTBot',
    category: 'geo_ai',
    category_label: 'IA',
    url: '/a/',
    status: 200,
    verification: 'verified',
    user_agent: 'Mozilla/5.0; compatible; GPTBot/1.2',
  },
  {
    visited_at: '2026-12-16 09:00:00',
    bot_name: 'Googlebot',
    category: 'seo',
    category_label: 'SEO',
    url: '/b/',
    verification: 'impostor',
    // Sent by whoever crawls the site: a formula and a direction override must reach the file inert.
    user_agent: '=HYPERLINK("http://evil.example";"x")\u202e',
  },
  { visited_at: '2026-12-16 08:00:00', bot_name: 'Bot', category: 'other', category_label: 'Autres', url: '/c/' },
];

test('each visit carries its verdict and user agent after the other columns, hostile text neutralised', () => {
  const [header, ...rows] = readBack(visitsCsv(visits));
  expect(header.slice(5)).toEqual(['Authenticité', 'User-agent']);
  expect(rows.map((row) => row.slice(4))).toEqual([
    ['200', 'Vérifié', 'Mozilla/5.0; compatible; GPTBot/1.2'],
    ['', 'Imposteur', `'=HYPERLINK("http://evil.example";"x")\ufffd`],
    ['', 'Non vérifié', ''],
  ]);
});

test('a file written a page at a time is the same file as one built whole', () => {
  expect(visitsCsvHead() + visitsCsvLines(visits.slice(0, 2)) + visitsCsvLines(visits.slice(2))).toBe(visitsCsv(visits));
});
