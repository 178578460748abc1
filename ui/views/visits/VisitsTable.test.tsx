import { render } from '@testing-library/react';
import { expect, test } from 'vitest';
import { VisitsTable } from './VisitsTable';

// A site may send a name of any length: shown cut, but never offered as a filter the plugin would refuse.
test('names too long to filter on stay plain text; the others are buttons', () => {
  const visit = (bot: string, url: string) => ({ visited_at: '2025-06-15 07:04:09', bot_name: bot, category: 'seo', category_label: 'SEO', url, status: 404 });
  const { container } = render(
    <VisitsTable visits={[visit('Googlebot', '/a/'), visit('x'.repeat(2001), '/'.repeat(5000))]} emptyText="" onBot={() => undefined} onUrl={() => undefined} />,
  );
  const rows = [...container.querySelectorAll('tbody tr')];
  expect(rows.map((row) => row.querySelectorAll('.link-button').length)).toEqual([2, 0]);
  expect(rows[1].querySelector('.bot-name')!.textContent).toBe('x'.repeat(200) + '…');
  expect(rows[0].querySelector('.http-status')!.className).toBe('http-status status-4xx');
});

// The night the clocks go back, the two 02:30 are told apart by their offsets.
test('an ambiguous local time is shown with its offset', () => {
  const at = (local: string, utc: string) => ({ visited_at: local, visited_at_utc: utc, bot_name: 'Googlebot', category: 'seo', category_label: 'SEO', url: '/' });
  const { container } = render(
    <VisitsTable
      visits={[at('2026-10-25 02:30:00', '2026-10-25T01:30:00Z'), at('2026-10-25 02:30:00', '2026-10-25T00:30:00Z'), at('2026-10-25 01:00:00', '2026-10-24T23:00:00Z')]}
      emptyText=""
      onBot={() => undefined}
      onUrl={() => undefined}
    />,
  );
  expect([...container.querySelectorAll('.visit-time')].map((cell) => cell.textContent)).toEqual([
    '25/10/2026 02:30:00\u00a0UTC+1',
    '25/10/2026 02:30:00\u00a0UTC+2',
    '25/10/2026 01:00:00',
  ]);
});

// What a hostile site sends in the time and status columns is cut or set aside like every other text.
test('a megabyte time is cut; statuses that are no HTTP status show "—"', () => {
  const visit = (visited_at: string, status?: number) => ({ visited_at, bot_name: 'b', category: 'seo', category_label: 'SEO', url: '/', status });
  const { container } = render(
    <VisitsTable
      visits={[visit('9'.repeat(1 << 20), 1e308), visit('2025-06-15 07:04:09', -5), visit('2025-06-15 07:04:09', 1.5), visit('2025-06-15 07:04:09')]}
      emptyText=""
      onBot={() => undefined}
      onUrl={() => undefined}
    />,
  );
  const cells = (selector: string) => [...container.querySelectorAll(selector)].map((cell) => cell.textContent);
  expect(cells('.visit-time')[0]).toBe('9'.repeat(200) + '…');
  expect(cells('td.count')).toEqual(['—', '—', '—', '-']);
});

test('addresses read decoded, while a press filters on the address as recorded', () => {
  const pressed: string[] = [];
  const { container } = render(
    <VisitsTable
      visits={[{ visited_at: '2025-06-15 07:04:09', bot_name: 'GPTBot', category: 'geo_ai', category_label: 'GEO / IA', url: '/r%C3%A9f%E2%80%AE', status: 200 }]}
      emptyText=""
      onBot={() => undefined}
      onUrl={(url) => pressed.push(url)}
    />,
  );
  const address = container.querySelector<HTMLButtonElement>('.url-cell .link-button')!;
  expect(address.textContent).toBe('/réf%E2%80%AE');
  address.click();
  expect(pressed).toEqual(['/r%C3%A9f%E2%80%AE']);
  // The category's meaning is in its badge's tooltip.
  expect(container.querySelector('.category-badge')!.getAttribute('title')).toMatch(/^GEO \/ IA\u202F: Moteurs génératifs/);
});
