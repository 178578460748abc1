import { expect, test } from 'vitest';
import { exportFileName, siteSlug } from './fileName';

test.each([
  ['Blog Exemple', '', 'blog-exemple'],
  ['Été à Noël — Café!', '', 'ete-a-noel-cafe'],
  ['../../etc/passwd', '', 'etc-passwd'],
  ['   ', 'https://www.exemple.fr/blog', 'www-exemple-fr'],
  ['日本語', 'pas une adresse', 'site'],
  ['a'.repeat(80), '', 'a'.repeat(40)],
])('siteSlug(%j) is %j', (name, url, slug) => {
  expect(siteSlug(name, url)).toBe(slug);
});

test('names say site, what and range; an odd date from a site is not copied into the name', () => {
  const site = { name: 'Blog Exemple', url: 'https://blog.exemple.fr' };
  expect(exportFileName(site, 'top-robots', { start: '2026-11-15', end: '2026-12-15' }, 'csv')).toBe(
    'blog-exemple_top-robots_2026-11-15_2026-12-15.csv',
  );
  expect(exportFileName(site, 'comparaison-graphique', { start: '../x', end: '' }, 'png')).toBe(
    'blog-exemple_comparaison-graphique_inconnu_inconnu.png',
  );
});
