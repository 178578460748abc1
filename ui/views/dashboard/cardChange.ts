import { formatCount, formatRaw } from '../../format';
import type { CategoryCount, MonitorStats } from '../../api/records';
import { entryOf, listOf } from '../recordValues';
import { toneOf, type VariationContent } from '../compare/variation';

const finite = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/**
 * A card's change against the previous period, signed and toned as the
 * comparison view does: only the sign of the difference decides. The
 * percentage is left out when the previous period had no visits to compare
 * with. No change is shown unless both figures are numbers.
 */
export function cardChange(current: unknown, previous: unknown): VariationContent | null {
  if (!finite(current) || !finite(previous)) return null;
  const diff = current - previous;
  const tone = toneOf(diff);
  const percent = previous > 0 ? formatRaw(Math.round((diff / previous) * 1000) / 10) : null;
  switch (tone) {
    case 'positive':
      return { tone, text: `+${formatCount(diff)}` + (percent === null ? '' : ` (+${percent}%)`) };
    case 'negative':
      return { tone, text: formatCount(diff) + (percent === null ? '' : ` (${percent}%)`) };
    default:
      return { tone, text: '0 (0%)' };
  }
}

/**
 * A category's count in the previous period: 0 when the category is missing
 * from a list that was received (it had no visits then), nothing when there is
 * no list to look in.
 */
export function previousCategoryCount(previous: MonitorStats | null, category: unknown): number | null {
  if (!previous || !Array.isArray(previous.by_category) || typeof category !== 'string') return null;
  const match = listOf<CategoryCount>(previous.by_category).find((element) => entryOf(element).category === category);
  if (!match) return 0;
  const { count } = entryOf(match);
  return finite(count) ? count : null;
}
