import type { CategoryCount } from '../../api/records';
import { isBotCategory } from '../categories';
import { entryOf, finiteOrUndefined } from '../recordValues';

/** Categories outside the four known ones drawn on their own; the rest are summed. */
export const MAX_OTHER_CATEGORIES = 8;
export const REST_LABEL = 'Autres catégories';

/**
 * The categories that get a card and a slice: the first element of each known
 * category and the first eight others, in the order received, then one entry
 * "Autres catégories" summing the counts of the rest. A site that sends
 * thousands of categories can't fill the page with cards or the donut with
 * slivers and labels. The summed entry has no category key, so it is drawn
 * in the neutral colour.
 */
export function boundedCategories(list: readonly CategoryCount[]): Partial<CategoryCount>[] {
  const shown: Partial<CategoryCount>[] = [];
  const known = new Set<string>();
  let others = 0;
  let restCount = 0;
  let rest = 0;
  for (const element of list) {
    const entry = entryOf(element);
    const { category } = entry;
    if (isBotCategory(category) && !known.has(category)) {
      known.add(category);
      shown.push(entry);
    } else if (others < MAX_OTHER_CATEGORIES) {
      others++;
      shown.push(entry);
    } else {
      restCount++;
      rest += finiteOrUndefined(entry.count) ?? 0;
    }
  }
  if (restCount > 0) shown.push({ category: '', label: REST_LABEL, count: rest });
  return shown;
}
