import { expect, test } from 'vitest';
import { noDataBefore } from './noDataBefore';

const SAID = 'Pas de données avant le 12/09/2026';

test.each([
  // "90 derniers jours" on 15/10/2026 for a plugin installed on 12/09/2026: the previous 90 days are mostly unrecorded.
  ['the previous period starts long before the recording', '2026-07-18', '2026-10-15', '2026-09-12', SAID],
  // The seven days before 18-24/09 start on 11/09, one day before the first record.
  ['the previous period starts a day before', '2026-09-18', '2026-09-24', '2026-09-12', SAID],
  ['the previous period starts on the first recorded day', '2026-09-19', '2026-09-25', '2026-09-12', null],
  ['the previous period starts after it', '2026-10-09', '2026-10-15', '2026-09-12', null],
  ['a range across the year end, recording begun on 1 January', '2026-01-01', '2026-01-31', '2026-01-01', 'Pas de données avant le 01/01/2026'],
  // What the site says is only a help: without a readable day, the change is shown as before.
  ['no day given', '2026-07-18', '2026-10-15', undefined, null],
  ['a day that is no date', '2026-07-18', '2026-10-15', '2026-02-30', null],
  ['a number instead of a day', '2026-07-18', '2026-10-15', 20260912, null],
  ['a range without length', '2026-10-15', '2026-07-18', '2026-09-12', null],
])('%s', (_case, start, end, since, said) => {
  expect(noDataBefore({ start, end }, since)).toBe(said);
});
