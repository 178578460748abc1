// The impostor line's place under the cards is there from the first draw, so
// the tables below it never move when the figures or a refresh bring it.
import { render } from '@testing-library/react';
import { expect, test } from 'vitest';
import type { MonitorStats } from '../../api/records';
import { ImpostorSlot } from './ImpostorNotice';

const stats = (extra: Partial<MonitorStats>): MonitorStats =>
  ({ total_visits: 10, by_day: [], by_category: [], by_bot: [], top_urls: [], ...extra }) as MonitorStats;

test.each([
  ['figures not there yet', null, ''],
  ['a site that checks no visitor (an older plugin)', stats({ by_bot: [{ bot_name: 'Googlebot', category: 'seo', category_label: 'SEO', count: 10 }] }), ''],
  ['no impostor in the range', stats({ impostor_visits: 0 }), 'Aucune visite d’imposteur sur la période'],
  [
    'impostors',
    stats({ by_bot: [{ bot_name: 'Googlebot', category: 'seo', category_label: 'SEO', count: 10, impostor_count: 3 }] }),
    '3\u00a0visites d’imposteurs se disant Googlebot',
  ],
])('%s: the place is held, with the right line', (_case, figures, text) => {
  const { container } = render(<ImpostorSlot stats={figures} />);
  const slot = container.querySelector('.impostor-slot');
  expect(slot).not.toBeNull();
  expect(slot!.textContent).toBe(text);
});
