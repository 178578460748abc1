import { formatCount } from '../../format';

/**
 * A row's share of a total as a French percentage with one decimal
 * ("12,3 %"), so that the long tail of a table does not read "0 %". No share
 * can be given of a total that is not a positive number, nor of a count that
 * is not a number: both give "-".
 */
export function shareText(count: unknown, total: unknown): string {
  if (typeof count !== 'number' || !Number.isFinite(count)) return '-';
  if (typeof total !== 'number' || !Number.isFinite(total) || total <= 0) return '-';
  return `${formatCount(Math.round((count / total) * 1000) / 10)}\u202F%`;
}
