import { expect, test } from 'vitest';
import { balancedColumns } from './balancedColumns';

test.each([
  // The dashboard's six cards (total, four categories, database) at 150 px and 16 px apart.
  ['six on one row where they fit', 6, 1080, 6],
  ['three and three rather than five and one', 6, 870, 3],
  ['three and three rather than four and two', 6, 700, 3],
  ['two, two and two', 6, 400, 2],
  ['one column at the narrowest', 6, 100, 1],
  ['seven cards: four and three rather than five and two', 7, 870, 4],
  ['five cards on one row at 870 px', 5, 870, 5],
  ['no card at all', 0, 870, 1],
])('%s', (_case, count, width, columns) => {
  expect(balancedColumns(count, width, 150, 16)).toBe(columns);
});
