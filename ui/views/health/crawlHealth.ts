import type { ErrorPage, MonitorStats, StatusClassCount, UrlCount } from '../../api/records';
import { entryOf, finiteOrUndefined, listOf } from '../recordValues';

export const STATUS_CLASSES = ['2xx', '3xx', '4xx', '5xx'] as const;
export type StatusClass = (typeof STATUS_CLASSES)[number];

export interface StatusShare {
  status_class: StatusClass;
  count: number;
  /** Of the answers in the four classes; null when there were none. */
  share: number | null;
}

/**
 * The four classes in their order with their counts, whatever the site sent:
 * a class it left out counts 0, one it does not know is dropped, a repeated
 * one adds up. Null when the site keeps no status (an older plugin).
 */
export function statusShares(stats: Pick<MonitorStats, 'by_status'> | null): StatusShare[] | null {
  const received = listOf<StatusClassCount>(stats?.by_status);
  if (received.length === 0) return null;
  const counts = new Map<string, number>(STATUS_CLASSES.map((c) => [c, 0]));
  for (const element of received) {
    const { status_class, count } = entryOf(element);
    const value = finiteOrUndefined(count);
    if (typeof status_class === 'string' && counts.has(status_class) && value !== undefined && value > 0) {
      counts.set(status_class, counts.get(status_class)! + value);
    }
  }
  const total = [...counts.values()].reduce((a, b) => a + b, 0);
  return STATUS_CLASSES.map((status_class) => {
    const count = counts.get(status_class)!;
    return { status_class, count, share: total > 0 ? count / total : null };
  });
}

/** The error pages that can be shown: an address text, a status and a count. */
export function errorPages(stats: Pick<MonitorStats, 'top_errors'> | null): ErrorPage[] {
  const pages: ErrorPage[] = [];
  for (const element of listOf<ErrorPage>(stats?.top_errors)) {
    const { url, status, count } = entryOf(element);
    const code = finiteOrUndefined(status);
    const value = finiteOrUndefined(count);
    if (typeof url === 'string' && code !== undefined && value !== undefined) pages.push({ url, status: code, count: value });
  }
  return pages;
}

/**
 * The top pages answered 404 more often than not: what the error pages say
 * of each address against its visits in the top pages.
 */
export function mostlyNotFound(stats: Pick<MonitorStats, 'top_urls' | 'top_errors'> | null): Set<string> {
  const missing = new Map<string, number>();
  for (const page of errorPages(stats)) {
    if (page.status === 404) missing.set(page.url, (missing.get(page.url) ?? 0) + page.count);
  }
  const marked = new Set<string>();
  for (const element of listOf<UrlCount>(stats?.top_urls)) {
    const { url, count } = entryOf(element);
    const visits = finiteOrUndefined(count);
    if (typeof url === 'string' && visits !== undefined && visits > 0 && (missing.get(url) ?? 0) * 2 > visits) marked.add(url);
  }
  return marked;
}
