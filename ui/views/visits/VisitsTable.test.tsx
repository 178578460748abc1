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
