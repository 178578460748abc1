import { describe, expect, test } from 'vitest';
import { ADDRESS_MESSAGES, checkSiteName, MAX_NAME_LENGTH, NAME_EMPTY, NAME_TOO_LONG, normaliseSiteAddress } from './siteAddress';

describe('normaliseSiteAddress', () => {
  test.each([
    ['a plain https address', 'https://www.example.com', 'https://www.example.com'],
    ['one trailing slash is dropped', 'https://www.example.com/', 'https://www.example.com'],
    ['two trailing slashes keep one', 'https://www.example.com//', 'https://www.example.com/'],
    ['a sub-folder install', 'http://example.com/blog/', 'http://example.com/blog'],
    ['scheme and host in lower case, default port dropped', 'HTTPS://WWW.Example.COM:443', 'https://www.example.com'],
    ['a port is kept', 'http://127.0.0.1:8787', 'http://127.0.0.1:8787'],
    // Look-alikes are shown as the host the parser will contact.
    ['a script ell reads as ASCII', 'http://ℓocalhost:8787', 'http://localhost:8787'],
    ['full-width digits become ASCII', 'http://１２７.０.０.１:8787', 'http://127.0.0.1:8787'],
    ['a hexadecimal IPv4 address is written out', 'http://0x7f000001:8787', 'http://127.0.0.1:8787'],
    ['an international name in punycode', 'https://café.example', 'https://xn--caf-dma.example'],
    ['a right-to-left override is removed', 'https://\u202eexample.com', 'https://example.com'],
    ['zero-width and direction marks are removed', 'https://exa\u200bmple.com\u200e', 'https://example.com'],
    ['a line break pasted in the middle is removed', 'https://exam\nple.com', 'https://example.com'],
    ['surrounding spaces are removed', '  https://example.com  ', 'https://example.com'],
  ])('%s: %j → %j', (_case, typed, stored) => {
    expect(normaliseSiteAddress(typed)).toEqual({ ok: true, value: stored });
  });

  test.each([
    ['empty', '', ADDRESS_MESSAGES.empty],
    ['only invisible characters', '\u202e\u200b', ADDRESS_MESSAGES.empty],
    ['no scheme', 'www.example.com', ADDRESS_MESSAGES.notAnAddress],
    ['a scheme without host', 'https://', ADDRESS_MESSAGES.notAnAddress],
    ['a data address', 'data:application/json,{"site":"DATA-SITE","authenticated":true}#', ADDRESS_MESSAGES.scheme],
    ['a file address', 'file:///etc/passwd', ADDRESS_MESSAGES.scheme],
    ['javascript', 'javascript:alert(1)', ADDRESS_MESSAGES.scheme],
    ['ftp', 'ftp://example.com', ADDRESS_MESSAGES.scheme],
    ['a user and password', 'http://user:secretpw@example.com/', ADDRESS_MESSAGES.credentials],
    ['a user name alone', 'https://admin@example.com', ADDRESS_MESSAGES.credentials],
    ['a query', 'https://example.com/?lang=fr', ADDRESS_MESSAGES.queryOrFragment],
    ['a fragment', 'https://example.com/#top', ADDRESS_MESSAGES.queryOrFragment],
    ['an empty fragment', 'https://example.com#', ADDRESS_MESSAGES.queryOrFragment],
    ['over 2,048 characters', 'https://example.com/' + 'a'.repeat(2030), ADDRESS_MESSAGES.tooLong],
  ])('refuses %s', (_case, typed, message) => {
    expect(normaliseSiteAddress(typed)).toEqual({ ok: false, message });
  });

  test('an address of exactly 2,048 characters is kept', () => {
    const typed = 'https://example.com/' + 'a'.repeat(2048 - 20);
    expect(typed).toHaveLength(2048);
    expect(normaliseSiteAddress(typed)).toEqual({ ok: true, value: typed });
  });
});

test.each<[string, string, ReturnType<typeof checkSiteName>]>([
  ['200 characters are kept', 'n'.repeat(MAX_NAME_LENGTH), { ok: true, value: 'n'.repeat(MAX_NAME_LENGTH) }],
  ['201 are refused', 'n'.repeat(MAX_NAME_LENGTH + 1), { ok: false, message: NAME_TOO_LONG }],
  // The same rule for adding and editing: what would change how the lists read is dropped.
  ['direction overrides, NUL, BEL and ESC are dropped', ' Blog\u202e\u0000\u0007\u001b exemple ', { ok: true, value: 'Blog exemple' }],
  ['a name of nothing but those is refused', '\u202e\u0000 ', { ok: false, message: NAME_EMPTY }],
])('a name: %s', (_case, typed, checked) => {
  expect(checkSiteName(typed)).toEqual(checked);
});
