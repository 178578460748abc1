import { expect, test } from 'vitest';
import type { Site } from '../../state/site';
import { duplicateProblem } from './duplicateSite';

const site = (id: string, name: string, url: string): Site => ({ id, name, url, apiKey: 'k', type: 'crawlwatch-monitor', enabled: true });
const SITES = [
  site('blog', 'Blog', 'https://blog.example.com'),
  site('shop', 'Boutique', 'https://example.com/boutique'),
  // Stored by an older build exactly as typed.
  site('old', '', 'HTTPS://Ancien.Example.com:443/'),
  site('idn', 'Café', 'https://xn--caf-dma.example'),
];

test.each([
  ['the same address', 'https://blog.example.com', null, 'Ce site est déjà configuré (Blog)'],
  ['with a final "/"', 'https://blog.example.com/', null, 'Ce site est déjà configuré (Blog)'],
  ['in capitals, with the default port', 'HTTPS://BLOG.EXAMPLE.COM:443', null, 'Ce site est déjà configuré (Blog)'],
  ['with surrounding blanks', '  https://blog.example.com  ', null, 'Ce site est déjà configuré (Blog)'],
  ['a sub-folder site', 'https://example.com/boutique/', null, 'Ce site est déjà configuré (Boutique)'],
  // A site without a name is named by its address, as stored.
  ['an older record’s unchecked form', 'https://ancien.example.com', null, 'Ce site est déjà configuré (HTTPS://Ancien.Example.com:443/)'],
  ['an international name typed in Unicode', 'https://café.example', null, 'Ce site est déjà configuré (Café)'],
  // Another address is another site, even on the same host.
  ['another scheme', 'http://blog.example.com', null, null],
  ['another port', 'https://blog.example.com:8443', null, null],
  ['another folder', 'https://example.com/Boutique', null, null],
  ['the host alone', 'https://example.com', null, null],
  ['www in front', 'https://www.blog.example.com', null, null],
  // Editing a site to its own address, or to a new one, is allowed; to another site's, refused.
  ['a site edited to its own address', 'https://blog.example.com/', 'blog', null],
  ['a site edited to another site’s address', 'https://blog.example.com', 'shop', 'Ce site est déjà configuré (Blog)'],
])('%s', (_case, url, exceptId, problem) => {
  expect(duplicateProblem(SITES, url, exceptId)).toBe(problem);
});
