import { expect, test } from 'vitest';
import { readableAddress } from './readableAddress';

test.each([
  ['accents, as WordPress stores them', '/blog/r%C3%A9f%C3%A9rencement-naturel/', '/blog/référencement-naturel/'],
  ['lower-case escapes', '/caf%c3%a9', '/café'],
  ['four-byte characters', '/%F0%9F%98%80-emoji', '/😀-emoji'],
  ['Cyrillic, Arabic and Chinese', '/%D0%BF%D1%80%D0%B8/%D9%85%D8%B1/%E4%B8%AD', '/при/مر/中'],
  // ASCII escapes keep their meaning in an address: %2F is not a path separator, %3F not a query.
  ['ASCII escapes stay written', '/a%20b%2Fc%3Fd%25', '/a%20b%2Fc%3Fd%25'],
  ['no escape at all', '/feed/?paged=2', '/feed/?paged=2'],
  // Invalid sequences are left exactly as they are, and what follows them still decodes.
  ['a Latin-1 byte', '/caf%E9', '/caf%E9'],
  ['a Latin-1 byte before a valid character', '/%E9%C3%A9', '/%E9é'],
  ['a sequence cut at the end', '/x%C3', '/x%C3'],
  ['a sequence cut by a plain character', '/x%E2%82z', '/x%E2%82z'],
  ['a bad continuation byte', '/%C3%28', '/%C3%28'],
  ['an overlong "/"', '/%C0%AF', '/%C0%AF'],
  ['a surrogate half', '/%ED%A0%80', '/%ED%A0%80'],
  ['beyond U+10FFFF', '/%F4%90%80%80', '/%F4%90%80%80'],
  ['a stray continuation byte', '/%80%C3%A9', '/%80é'],
  ['percent signs that are no escape', '/100%-bio/%G1/%', '/100%-bio/%G1/%'],
  // Direction and invisible characters never act on the page: escaped ones stay escaped, raw ones are escaped.
  ['an escaped right-to-left override', '/%E2%80%AEfdp.exe', '/%E2%80%AEfdp.exe'],
  ['a raw right-to-left override', '/\u202Efdp.exe', '/%E2%80%AEfdp.exe'],
  ['a raw isolate and pop', '/a\u2066b\u2069', '/a%E2%81%A6b%E2%81%A9'],
  ['an escaped zero-width space between letters', '/pa%E2%80%8Bypal', '/pa%E2%80%8Bypal'],
  ['a raw zero-width joiner', '/a\u200Db', '/a%E2%80%8Db'],
  ['an escaped C1 control', '/%C2%85', '/%C2%85'],
  ['raw C0 controls', '/a\u0000b\u0007', '/a%00b%07'],
  ['a raw line separator', '/a\u2028b', '/a%E2%80%A8b'],
  ['a byte order mark', '/%EF%BB%BFx', '/%EF%BB%BFx'],
])('%s', (_case, address, shown) => {
  expect(readableAddress(address)).toBe(shown);
});
