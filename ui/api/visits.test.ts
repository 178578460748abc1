import { describe, expect, test } from 'vitest';
import { httpStatus, MAX_PAGE, MAX_VISIT_TEXT, parseVisitPage } from './visits';

const visit = (n: number) => ({ visited_at: '2025-06-14 10:00:00', bot_name: `Bot ${n}`, category: 'seo', category_label: 'SEO', url: `/p/${n}`, status: 200 });
const page = (extra: Record<string, unknown>) => ({ items: [visit(1)], total: 1, page: 1, per_page: 50, total_pages: 1, ...extra });

describe('a page of visits from a hostile site', () => {
  test('twenty thousand items for a page of fifty: fifty kept, the rest ignored unread and counted', () => {
    // The item past the page would fail the reading if it were read.
    const items = [...Array.from({ length: 50 }, (_, i) => visit(i)), { broken: true }, ...Array.from({ length: 19_949 }, (_, i) => visit(i))];
    const read = parseVisitPage(page({ items, total: 20_000 }), 50);
    expect(read.items).toHaveLength(50);
    expect(read.ignored).toBe(19_950);
  });

  test.each([
    ['items null', { items: null }, 'Réponse invalide du site\u202F: « items » doit être une liste'],
    ['items an object', { items: {} }, 'Réponse invalide du site\u202F: « items » doit être une liste'],
    ['a status that is not a number', { items: [{ ...visit(1), status: '200' }] }, '« items[0].status » doit être un nombre'],
  ])('%s is refused, naming the member', (_case, extra, message) => {
    expect(() => parseVisitPage(page(extra))).toThrow(message);
  });

  test('items absent is refused, naming the member', () => {
    const { items: _none, ...rest } = page({});
    expect(() => parseVisitPage(rest)).toThrow('« items » est absent');
  });

  test('page numbers stay within a million whatever the site claims; a megabyte text is cut', () => {
    const read = parseVisitPage(page({ page: 1e308, total_pages: 1e308, items: [{ ...visit(1), visited_at: '9'.repeat(1 << 20) }] }));
    expect([read.page, read.total_pages]).toEqual([MAX_PAGE, MAX_PAGE]);
    expect(read.items[0].visited_at).toHaveLength(MAX_VISIT_TEXT);
  });
});

test.each([
  [200, 200], [100, 100], [599, 599],
  [1e308, null], [-5, null], [1.5, null], [99, null], [600, null], [Number.NaN, null], ['404', null], [undefined, null],
])('status %s is shown as %s', (value, shown) => {
  expect(httpStatus(value)).toBe(shown);
});
