import { formatCount } from '../../format';

/**
 * A row's share of a total as a French percentage with one decimal
 * ("12,3 %"); a share too small for that decimal reads "< 0,1 %", never
 * "0 %", as long as there is a visit. No share can be given of a total that
 * is not a positive number, nor of a count that is not a number: both give "-".
 */
export function shareText(count: unknown, total: unknown): string {
  if (typeof count !== 'number' || !Number.isFinite(count)) return '-';
  if (typeof total !== 'number' || !Number.isFinite(total) || total <= 0) return '-';
  const tenths = Math.round((count / total) * 1000);
  if (tenths === 0 && count > 0) return '<\u202F0,1\u202F%';
  return `${formatCount(tenths / 10)}\u202F%`;
}
