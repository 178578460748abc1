import { describe, expect, test } from 'vitest';
import type { MonitorStats } from '../../api/records';
import { errorPages, mostlyNotFound, statusShares } from './crawlHealth';

const stats = (members: Partial<MonitorStats>): MonitorStats => ({ by_day: [], by_category: [], by_bot: [], top_urls: [], ...members });

describe('status shares', () => {
  test('the four classes in order, whatever the site sent', () => {
    const shares = statusShares(
      stats({
        by_status: [
          { status_class: '5xx', count: 10 },
          { status_class: '2xx', count: 80 },
          { status_class: '1xx', count: 5 },
          { status_class: '4xx', count: 5 },
          { status_class: '4xx', count: 5 },
          { status_class: '3xx', count: 'x' as unknown as number },
        ],
      }),
    );
    expect(shares).toEqual([
      { status_class: '2xx', count: 80, share: 0.8 },
      { status_class: '3xx', count: 0, share: 0 },
      { status_class: '4xx', count: 10, share: 0.1 },
      { status_class: '5xx', count: 10, share: 0.1 },
    ]);
  });

  test('nothing to show from a site that keeps no status, no share of no answers', () => {
    expect(statusShares(stats({}))).toBeNull();
    expect(statusShares(null)).toBeNull();
    expect(statusShares(stats({ by_status: [{ status_class: '2xx', count: 0 }] }))?.[0]).toEqual({ status_class: '2xx', count: 0, share: null });
  });
});

test.each([
  ['more 404 than other answers', [{ url: '/gone', status: 404, count: 6 }], ['/gone']],
  ['404 added over two elements', [{ url: '/gone', status: 404, count: 3 }, { url: '/gone', status: 404, count: 3 }], ['/gone']],
  ['half is not most', [{ url: '/gone', status: 404, count: 5 }], []],
  ['a 500 is no missing page', [{ url: '/gone', status: 500, count: 9 }], []],
  ['an error page outside the top pages', [{ url: '/elsewhere', status: 404, count: 9 }], []],
])('mostly 404: %s', (_case, top_errors, expected) => {
  expect([...mostlyNotFound(stats({ top_urls: [{ url: '/gone', count: 10 }, { url: '/', count: 50 }], top_errors }))]).toEqual(expected);
});

test('error pages without an address, a status or a count are left out', () => {
  const top_errors = [
    { url: '/a', status: 404, count: 3 },
    { url: null, status: 404, count: 2 },
    { url: '/b', status: '500', count: 2 },
    { url: '/c', status: 500 },
  ] as unknown as MonitorStats['top_errors'];
  expect(errorPages(stats({ top_errors }))).toEqual([{ url: '/a', status: 404, count: 3 }]);
});
