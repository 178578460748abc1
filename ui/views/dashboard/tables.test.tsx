import { render } from '@testing-library/react';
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
  ['bots', () => render(<TopBotsTable stats={stats(100_000, 0)} />), 20, '… et 99 980 autres'],
  ['bots, exactly twenty', () => render(<TopBotsTable stats={stats(20, 0)} />), 20, null],
  ['pages', () => render(<TopUrlsTable stats={stats(0, 100_000)} />), 10, '… et 99 990 autres'],
  ['pages, fewer than ten', () => render(<TopUrlsTable stats={stats(0, 3)} />), 3, null],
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
