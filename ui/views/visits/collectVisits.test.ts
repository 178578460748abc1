import { describe, expect, test } from 'vitest';
import type { Visit, VisitPage, VisitQuery } from '../../api/visits';
import { collectVisits } from './collectVisits';

const visit = (n: number): Visit => ({
  visited_at: `2026-12-16 ${String(Math.floor(n / 3600) % 24).padStart(2, '0')}:00:00`,
  bot_name: `Bot ${n}`,
  category: 'seo',
  category_label: 'SEO',
  url: `/page-${n}/`,
});

/**
 * A site holding visits 1..count, newest (highest) first. `arrivals[k]` new
 * visits are recorded just before its (k+1)-th answer, as on a site crawled
 * while the export reads it.
 */
function site(count: number, arrivals: number[] = []) {
  let newest = count;
  const list = () => Array.from({ length: newest }, (_, i) => visit(newest - i));
  let calls = 0;
  return {
    pagesAsked: [] as number[],
    async getVisitPage(_site: unknown, query: VisitQuery): Promise<VisitPage> {
      newest += arrivals[calls] ?? 0;
      calls += 1;
      this.pagesAsked.push(query.page);
      const all = list();
      const from = (query.page - 1) * query.perPage;
      return {
        items: all.slice(from, from + query.perPage),
        total: all.length,
        page: query.page,
        per_page: query.perPage,
        total_pages: Math.ceil(all.length / query.perPage),
        ignored: 0,
      };
    },
  };
}

const query: VisitQuery = { start: '2026-12-01', end: '2026-12-16', page: 3, perPage: 50, category: '', bot: '', botContains: '', url: '', search: '' };
const access = { url: 'http://127.0.0.1:1', apiKey: 'k' };
const names = (items: Visit[]) => items.map((v) => v.bot_name);
const expected = (from: number, count: number) => Array.from({ length: count }, (_, i) => `Bot ${from - i}`);

/** Runs an export, gathering what it hands on; `events` interleaves the pages asked and the pieces delivered. */
async function collect(client: ReturnType<typeof site> | { getVisitPage: ReturnType<typeof site>['getVisitPage']; pagesAsked?: number[] }, max?: number, maxBytes?: number) {
  const items: Visit[] = [];
  const pieces: number[] = [];
  const result = await collectVisits(client, access, query, async (visits) => {
    pieces.push(visits.length);
    // Slow to write: the next page must wait for it.
    await new Promise((resolve) => setTimeout(resolve, 1));
    items.push(...visits);
  }, max, maxBytes);
  return { ...result, items, pieces };
}

describe('collectVisits', () => {
  test.each([
    ['a query on no visit', 0, [], 10_000, 0, null],
    ['one short page', 120, [], 10_000, 120, null],
    ['pages of 200 to the end', 450, [], 10_000, 450, null],
    ['visits arriving between the pages, one time more than a page', 450, [0, 3, 250, 1], 10_000, 450, null],
    ['the newest visits up to the bound', 1_000, [0, 7], 300, 300, 'visits'],
  ])('%s', async (_case, count, arrivals, max, length, stoppedBy) => {
    const client = site(count, arrivals);
    const { items, total, kept, pieces, stoppedBy: stopped } = await collect(client, max);
    expect(stopped).toBe(stoppedBy);
    expect(kept).toBe(items.length);
    // Handed on a page at a time, never gathered whole.
    expect(pieces.every((n) => n > 0 && n <= 200)).toBe(true);
    // Exactly the visits there were at the start, newest first, none twice.
    expect(names(items)).toEqual(expected(count, length));
    expect(total).toBe(count);
    // Read from the first page, whatever page the explorer shows.
    expect(client.pagesAsked[0]).toBe(1);
  });

  // Pages whose visits carry huge texts: the export stops at its byte bound, having read only the pages it needed.
  test('the byte bound stops the export whatever the number of visits', async () => {
    const client = site(2_000);
    const big = {
      pagesAsked: client.pagesAsked,
      async getVisitPage(s: unknown, q: VisitQuery) {
        const page = await client.getVisitPage(s, q);
        return { ...page, items: page.items.map((v) => ({ ...v, url: '/' + 'é'.repeat(999) })) };
      },
    };
    const { items, stoppedBy } = await collect(big, 10_000, 100_000);
    // About 2,050 bytes each (the accented address counts two bytes a letter): under 50 fit in 100,000.
    expect(items.length).toBeGreaterThan(45);
    expect(items.length).toBeLessThan(50);
    expect(stoppedBy).toBe('bytes');
    expect(big.pagesAsked).toEqual([1]);
  });

  test('a page that fails fails the export', async () => {
    const client = site(450);
    const failing = {
      async getVisitPage(s: unknown, q: VisitQuery) {
        if (q.page === 2) throw new Error('Erreur HTTP 500');
        return client.getVisitPage(s, q);
      },
    };
    await expect(collect(failing)).rejects.toThrow('Erreur HTTP 500');
  });
});
