import { INVISIBLE } from '../api/siteAddress';

// Characters that change how a text reads without being seen (direction
// overrides, zero-width marks, controls), plus the line and paragraph
// separators: shown percent-encoded, never as themselves.
const HIDDEN = new RegExp(`${INVISIBLE.source}|[\\u2028\\u2029]`, 'u');
// Each match is one character: the whole address is escaped in one pass.
const EVERY_HIDDEN = new RegExp(HIDDEN.source, 'gu');
const ESCAPES = /(?:%[0-9A-Fa-f]{2})+/g;

const encoded = (character: string): string =>
  [...new TextEncoder().encode(character)].map((byte) => `%${byte.toString(16).toUpperCase().padStart(2, '0')}`).join('');

/** Length of the UTF-8 sequence a lead byte starts, with the range its second byte must fall in; null for no lead byte. */
function sequenceOf(lead: number): { length: number; low: number; high: number } | null {
  if (lead >= 0xc2 && lead <= 0xdf) return { length: 2, low: 0x80, high: 0xbf };
  if (lead === 0xe0) return { length: 3, low: 0xa0, high: 0xbf };
  if (lead === 0xed) return { length: 3, low: 0x80, high: 0x9f }; // no surrogates
  if (lead >= 0xe1 && lead <= 0xef) return { length: 3, low: 0x80, high: 0xbf };
  if (lead === 0xf0) return { length: 4, low: 0x90, high: 0xbf };
  if (lead >= 0xf1 && lead <= 0xf3) return { length: 4, low: 0x80, high: 0xbf };
  if (lead === 0xf4) return { length: 4, low: 0x80, high: 0x8f };
  return null;
}

/** One run of "%XX" escapes: the non-ASCII characters they encode decoded, everything else left as written. */
function decodeRun(run: string): string {
  const texts = run.match(/%[0-9A-Fa-f]{2}/g)!;
  const bytes = texts.map((text) => parseInt(text.slice(1), 16));
  let out = '';
  for (let i = 0; i < bytes.length; ) {
    const sequence = sequenceOf(bytes[i]);
    const tail = sequence ? bytes.slice(i + 1, i + sequence.length) : [];
    const valid =
      sequence !== null &&
      tail.length === sequence.length - 1 &&
      tail[0] >= sequence.low &&
      tail[0] <= sequence.high &&
      tail.slice(1).every((byte) => byte >= 0x80 && byte <= 0xbf);
    if (!valid) {
      // ASCII escapes keep their meaning in an address (%2F is not a "/"), and a broken sequence stays visible as it is.
      out += texts[i];
      i += 1;
      continue;
    }
    // ignoreBOM: a byte order mark is a character here, to be shown escaped, not a hint to drop.
    const character = new TextDecoder('utf-8', { ignoreBOM: true }).decode(Uint8Array.from(bytes.slice(i, i + sequence.length)));
    out += HIDDEN.test(character) ? texts.slice(i, i + sequence.length).join('') : character;
    i += sequence.length;
  }
  return out;
}

/**
 * An address as a person reads it: "/blog/r%C3%A9f%C3%A9rencement" shows as
 * "/blog/référencement". Only UTF-8 sequences of characters beyond ASCII are
 * decoded; ASCII escapes and invalid sequences stay as written, and
 * characters that would hide or reorder text (bidi controls, zero-width
 * marks, control characters), whether escaped or not, are shown escaped.
 * Exports and filters keep the address as recorded.
 */
export function readableAddress(address: string): string {
  return address.replace(ESCAPES, decodeRun).replace(EVERY_HIDDEN, encoded);
}
