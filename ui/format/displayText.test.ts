import { expect, test } from 'vitest';
import { tooltipText, truncateForDisplay } from './displayText';

test.each([
  ['a short text is kept', 'Googlebot', 'Googlebot'],
  ['exactly 200 characters are kept', 'a'.repeat(200), 'a'.repeat(200)],
  ['201 characters are cut to 200 and an ellipsis', 'a'.repeat(201), 'a'.repeat(200) + '…'],
  ['a megabyte is cut the same way', 'b'.repeat(1 << 20), 'b'.repeat(200) + '…'],
  // An emoji straddling the cut is dropped whole rather than shown as half a pair.
  ['a surrogate pair at the cut', 'a'.repeat(199) + '😀' + 'z', 'a'.repeat(199) + '…'],
  ['empty', '', ''],
  // Direction overrides would show "gpj.exe" backwards; NUL, BEL and ESC have no business on screen.
  ['direction marks and control characters', 'bot\u202egpj.exe\u2066x\u0000\u0007\u001b[31m', 'bot\ufffdgpj.exe\ufffdx\ufffd\ufffd\ufffd[31m'],
  ['line breaks and tabs stay', 'a\tb\nc', 'a\tb\nc'],
])('%s', (_case, text, shown) => {
  expect(truncateForDisplay(text)).toBe(shown);
});

test('tooltips keep addresses whole up to 2,048 characters', () => {
  expect(tooltipText('u'.repeat(2048))).toBe('u'.repeat(2048));
  expect(tooltipText('u'.repeat(5000))).toHaveLength(2049);
});
