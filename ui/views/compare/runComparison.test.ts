import { expect, test } from 'vitest';
import type { PeriodComparison } from '../../api/records';
import { createDashboardStore } from '../../state/dashboardStore';
import { memoryKeyVault } from '../../state/keyVault';
import { createSite } from '../../state/site';
import { runComparison, type CompareClient } from './runComparison';

const RECORD: PeriodComparison = {
  period1: { start: '2025-01-01', end: '2025-01-31', total: 10 },
  period2: { start: '2025-02-01', end: '2025-02-28', total: 12 },
  diff: 2,
  diff_percent: 20,
  by_category: [],
  by_bot: [],
};
const PERIODS = { period1Start: '2025-01-01', period1End: '', period2Start: '2025-02-01', period2End: '2025-02-28' };

test('a failure that is not an Error is reported as a failed comparison, earlier results kept', async () => {
  const store = createDashboardStore({ vault: memoryKeyVault() });
  store.getState().addSite(createSite('A', 'https://a.fr', 'k'));
  store.getState().setComparison(RECORD);
  const asked: string[][] = [];
  const client: CompareClient = {
    getComparison: (_site, ...dates) => {
      asked.push(dates);
      return Promise.reject('boom');
    },
  };
  const loading: boolean[] = [];
  await runComparison(store, client, PERIODS, (on) => loading.push(on));
  expect(asked).toEqual([['2025-01-01', '', '2025-02-01', '2025-02-28']]);
  expect(loading).toEqual([true, false]);
  expect(store.getState()).toMatchObject({ error: 'Erreur lors de la comparaison', comparison: RECORD });
});
