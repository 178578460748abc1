import { expect, test } from 'vitest';
import type { Visit } from '../../api/visits';
import { ambiguousOffsets } from './visitOffset';

const visit = (local: string, utc?: string): Visit => ({
  visited_at: local,
  ...(utc === undefined ? {} : { visited_at_utc: utc }),
  bot_name: 'Googlebot',
  category: 'seo',
  category_label: 'SEO',
  url: '/',
});

// Europe/Paris, 25 October 2026: at 03:00 (UTC+2) the clocks go back to 02:00 (UTC+1).
test.each([
  {
    name: 'the two 02:30 of the night the clocks go back, newest first',
    visits: [
      visit('2026-10-25 04:00:00', '2026-10-25T03:00:00Z'),
      visit('2026-10-25 02:30:00', '2026-10-25T01:30:00Z'),
      visit('2026-10-25 02:30:00', '2026-10-25T00:30:00Z'),
      visit('2026-10-25 01:10:00', '2026-10-24T23:10:00Z'),
    ],
    shown: [null, 'UTC+1', 'UTC+2', null],
  },
  {
    name: 'the night the clocks go forward has no repeated hour',
    visits: [visit('2026-03-29 03:30:00', '2026-03-29T01:30:00Z'), visit('2026-03-29 01:30:00', '2026-03-29T00:30:00Z')],
    shown: [null, null],
  },
  {
    name: 'an ordinary day',
    visits: [visit('2026-06-01 10:00:00', '2026-06-01T08:00:00Z'), visit('2026-06-01 09:00:00', '2026-06-01T07:00:00Z')],
    shown: [null, null],
  },
  {
    // Lord Howe Island goes back half an hour: from 02:00 (UTC+11) to 01:30 (UTC+10:30).
    name: 'half an hour repeated',
    visits: [
      visit('2026-04-05 01:45:00', '2026-04-04T15:15:00Z'),
      visit('2026-04-05 01:45:00', '2026-04-04T14:45:00Z'),
      visit('2026-04-05 01:20:00', '2026-04-04T14:20:00Z'),
    ],
    shown: ['UTC+10:30', 'UTC+11', null],
  },
  {
    name: 'a site that sends no UTC time, or a malformed one',
    visits: [visit('2026-10-25 02:30:00'), visit('2026-10-25 02:30:00', '25/10/2026 01:30')],
    shown: [null, null],
  },
])('$name', ({ visits, shown }) => {
  expect(ambiguousOffsets(visits)).toEqual(shown);
});
