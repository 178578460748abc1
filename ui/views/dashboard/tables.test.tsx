import { fireEvent, render, screen } from '@testing-library/react';
import { expect, test } from 'vitest';
import type { MonitorStats } from '../../api/records';
import { TopBotsTable } from './TopBotsTable';
import { TopUrlsTable } from './TopUrlsTable';

const HUGE = 'B'.repeat(1 << 20);

function stats(bots: number, urls: number): MonitorStats {
  return {
    by_day: [],
    by_category: [],
    by_bot: Array.from({ length: bots }, (_, i) => ({
      bot_name: i === 0 ? HUGE : `Bot ${i}`,
      category: 'seo',
      category_label: i === 0 ? HUGE : 'SEO',
      count: bots - i,
    })),
    top_urls: Array.from({ length: urls }, (_, i) => ({ url: `https://blog.example/page-${i}`, count: urls - i })),
  };
}

test.each([
  ['bots', () => render(<TopBotsTable stats={stats(100_000, 0)} />), 20, '… et 99 980 autresTout afficher'],
  ['bots, exactly twenty', () => render(<TopBotsTable stats={stats(20, 0)} />), 20, null],
  ['pages', () => render(<TopUrlsTable stats={stats(0, 100_000)} />), 10, '… et 99 990 autres'],
  ['pages, fewer than ten', () => render(<TopUrlsTable stats={stats(0, 3)} />), 3, null],
  // The reader keeps the first hundred of a longer ranking and says how many there were.
  ['pages, a hundred kept of more sent', () => render(<TopUrlsTable stats={{ ...stats(0, 100), top_urls_sent: 100_000 }} />), 10, '… et 99 990 autres'],
])('%s: at most the announced rows, then how many more there are', (_case, draw, rows, more) => {
  const { container } = draw();
  expect(container.querySelectorAll('tbody tr:not(.more-rows)')).toHaveLength(rows);
  expect(container.querySelector('.more-rows')?.textContent ?? null).toBe(more?.replace(/ (?=\d{3}\b)/g, '\u202f') ?? null);
});

test('a megabyte name and label are cut to 200 characters, the tooltip holds a bounded whole', () => {
  const { container } = render(<TopBotsTable stats={stats(1, 0)} />);
  const name = container.querySelector<HTMLElement>('.bot-name .site-text')!;
  expect(name.textContent).toBe('B'.repeat(200) + '…');
  expect(name.title.length).toBeLessThanOrEqual(2049);
  expect(container.querySelector('.category-badge')?.textContent).toBe('B'.repeat(200) + '…');
});

const cells = (container: HTMLElement, column: number) =>
  [...container.querySelectorAll(`tbody tr:not(.more-rows) td:nth-child(${column})`)].map((cell) => cell.textContent);

test('"Tout afficher" draws the rest up to a bound a hostile site cannot pass, and "Réduire" cuts again', () => {
  const { container } = render(<TopBotsTable stats={stats(100_000, 0)} />);
  fireEvent.click(screen.getByRole('button', { name: 'Tout afficher' }));
  expect(container.querySelectorAll('tbody tr:not(.more-rows)')).toHaveLength(1000);
  expect(container.querySelector('.more-rows')?.textContent).toBe('… et 99\u202f000 autresRéduire');
  fireEvent.click(screen.getByRole('button', { name: 'Réduire' }));
  expect(container.querySelectorAll('tbody tr:not(.more-rows)')).toHaveLength(20);
  // A thousand rows take seconds in the test document on a busy machine, not in the engine.
}, 60_000);

test('sorting is numeric and stable, reverses on a second click, and keeps rows without a count last', () => {
  const bots = [
    ['Écho', 9],
    ['bot10', 10],
    ['Alpha', 9],
    ['bot2', 100],
    ['Zulu', '12' as unknown as number],
    ['Delta', 9],
  ].map(([bot_name, count]) => ({ bot_name: bot_name as string, category: 'seo', category_label: 'SEO', count: count as number }));
  const { container } = render(<TopBotsTable stats={{ total_visits: 200, by_day: [], by_category: [], by_bot: bots, top_urls: [] }} />);
  const visits = screen.getByRole('button', { name: 'Visites' });

  fireEvent.click(visits);
  expect(visits.closest('th')?.getAttribute('aria-sort')).toBe('descending');
  // 100 before 10 before 9 (never as texts); equal counts keep the order received.
  expect(cells(container, 1)).toEqual(['bot2', 'bot10', 'Écho', 'Alpha', 'Delta', 'Zulu']);
  expect(cells(container, 4)).toEqual(['50\u202f%', '5\u202f%', '4,5\u202f%', '4,5\u202f%', '4,5\u202f%', '-']);

  fireEvent.click(visits);
  expect(visits.closest('th')?.getAttribute('aria-sort')).toBe('ascending');
  expect(cells(container, 1)).toEqual(['Écho', 'Alpha', 'Delta', 'bot10', 'bot2', 'Zulu']);

  // Names in French order: accents beside their letter, numbers within names by value.
  fireEvent.click(screen.getByRole('button', { name: 'Robot' }));
  expect(cells(container, 1)).toEqual(['Alpha', 'bot2', 'bot10', 'Delta', 'Écho', 'Zulu']);
  expect(visits.closest('th')?.getAttribute('aria-sort')).toBe('none');
});

test('a heading sorts the whole list, then the first rows are drawn; a tiny share reads "< 0,1 %"', () => {
  // Thirty bots as the site ranks them; the rarest (1 visit in 2 001) is 25th, beyond the twenty drawn.
  const bots = Array.from({ length: 30 }, (_, i) => ({
    bot_name: `Bot ${String(i).padStart(2, '0')}`,
    category: 'seo',
    category_label: 'SEO',
    count: i === 24 ? 1 : 100 - i,
  }));
  const total = 2001;
  const { container } = render(<TopBotsTable stats={{ total_visits: total, by_day: [], by_category: [], by_bot: bots, top_urls: [] }} />);
  expect(cells(container, 1)).not.toContain('Bot 24');
  fireEvent.click(screen.getByRole('button', { name: 'Visites' }));
  fireEvent.click(screen.getByRole('button', { name: 'Visites' }));
  expect(cells(container, 1).slice(0, 2)).toEqual(['Bot 24', 'Bot 29']);
  expect(cells(container, 4)[0]).toBe('<\u202f0,1\u202f%');
  expect(cells(container, 1)).toHaveLength(20);
});

test.each([
  ['an empty period', { total_visits: 0, by_day: [], by_category: [{ category: 'seo', label: 'SEO', count: 0 }], by_bot: [], top_urls: [] }, 'Aucune visite sur cette période'],
  ['lists missing from a site that counted visits', { total_visits: 12, by_day: [], by_category: [], by_bot: [], top_urls: [] }, null],
])('%s says so in each table instead of a blank', (_case, record, said) => {
  const bots = render(<TopBotsTable stats={record} />).container;
  const pages = render(<TopUrlsTable stats={record} />).container;
  expect(bots.querySelector('.empty-row')?.textContent).toBe(said ?? 'Aucun robot');
  expect(pages.querySelector('.empty-row')?.textContent).toBe(said ?? 'Aucune page');
});
