import { describe, expect, test } from 'vitest';
import { linesFor } from './robotsLines';

const ROBOTS = [
  '# Crawlwatch Monitor', // 0
  'User-agent: GPTBot', // 1
  'Disallow: /', // 2
  '', // 3
  'User-agent: *', // 4
  'Disallow: /wp-admin/', // 5
  'Allow: /wp-admin/admin-ajax.php', // 6
  '', // 7
  'user-agent: ccbot', // 8
  'User-agent: Bytespider', // 9
  'Disallow: /', // 10
  'Sitemap: https://blog.example/wp-sitemap.xml', // 11
  'User-agent: gptbot # again, merged with the first', // 12
  'Disallow: /private/', // 13
].join('\n');

describe('lines a crawler obeys', () => {
  test.each([
    ['its own groups, any case, merged wherever they are', 'GPTBot', [1, 2, 12, 13]],
    ['a group that names several tokens', 'CCBot', [8, 9, 10]],
    ['"*" for a token no group names', 'ClaudeBot', [4, 5, 6]],
    ['"*" for a bot without a token', '', [4, 5, 6]],
  ])('%s', (_case, token, lines) => {
    expect([...linesFor(ROBOTS, token)].sort((a, b) => a - b)).toEqual(lines);
  });

  test('a robots.txt without a "*" group marks nothing for the others', () => {
    expect(linesFor('User-agent: GPTBot\r\nDisallow: /', 'Googlebot').size).toBe(0);
    expect(linesFor('', 'GPTBot').size).toBe(0);
  });
});
