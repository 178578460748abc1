import { describe, expect, test } from 'vitest';
import { createSite } from './site';

describe('createSite', () => {
  test('draws a canonical version-4 UUID and fills the fixed members', () => {
    const site = createSite('Mon blog', 'https://blog.fr', 'cle');
    expect(site).toEqual({
      id: expect.stringMatching(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/),
      name: 'Mon blog',
      url: 'https://blog.fr',
      apiKey: 'cle',
      type: 'crawlwatch-monitor',
      enabled: true,
    });
  });

  test('two sites with the same address get different ids', () => {
    expect(createSite('A', 'https://a.fr', 'k').id).not.toBe(createSite('B', 'https://a.fr', 'k').id);
  });

  test.each([
    ['https://blog.fr/', 'https://blog.fr'],
    // Only one slash goes: the address is otherwise kept as typed.
    ['https://blog.fr//', 'https://blog.fr/'],
    ['https://blog.fr', 'https://blog.fr'],
    ['HTTPS://Blog.fr/WordPress/', 'HTTPS://Blog.fr/WordPress'],
    ['blog.fr/', 'blog.fr'],
  ])('address %j is stored as %j', (typed, stored) => {
    expect(createSite('Blog', typed, 'k').url).toBe(stored);
  });
});
