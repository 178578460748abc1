import { describe, expect, test } from 'vitest';
import type { VisitPage, VisitQuery } from '../../api/visits';
import { visitTime } from './visitTime';
import { createVisitLoader } from './visitLoader';

const site = { url: 'https://blog.example', apiKey: 'k' };
const query = (page: number): VisitQuery => ({ start: '', end: '', page, perPage: 50, category: '', bot: '', botContains: '', url: '', search: '' });
const answer = (page: number): VisitPage => ({ items: [], total: 500, page, per_page: 50, total_pages: 10, ignored: 0 });

describe('visit loader', () => {
  // Page 2 is asked for, then page 3; page 2's answer comes last and must not replace page 3's.
  test('only the latest query is answered, whatever the order of arrival', async () => {
    const pending = new Map<number, (page: VisitPage) => void>();
    const loader = createVisitLoader({
      getVisitPage: (_site, q) => new Promise<VisitPage>((resolve) => pending.set(q.page, resolve)),
    });
    const second = loader.load(site, query(2));
    const third = loader.load(site, query(3));
    pending.get(3)!(answer(3));
    pending.get(2)!(answer(2));
    await expect(third).resolves.toEqual({ page: answer(3) });
    await expect(second).resolves.toBeNull();
  });

  test('a failure is given as its message', async () => {
    const loader = createVisitLoader({ getVisitPage: () => Promise.reject(new Error('Clé API invalide')) });
    await expect(loader.load(site, query(1))).resolves.toMatchObject({ error: { message: 'Clé API invalide', cause: null } });
  });
});

test.each([
  ['2025-06-15 07:04:09', '15/06/2025 07:04:09'],
  ['2025-12-31T23:59', '31/12/2025 23:59:00'],
  // Anything else is shown as it came, never as "Invalid Date" or shifted by the computer's zone.
  ['hier', 'hier'],
  ['2025-06-15T07:04:09Z', '2025-06-15T07:04:09Z'],
])('visit time %s is written %s', (text, shown) => {
  expect(visitTime(text)).toBe(shown);
});
