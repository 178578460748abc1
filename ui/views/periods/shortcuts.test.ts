import { expect, test } from 'vitest';
import { shortcutOf } from './shortcuts';

const press = (key: string, mods: Partial<Record<'altKey' | 'ctrlKey' | 'metaKey' | 'shiftKey', boolean>> = {}) => ({
  key,
  altKey: false,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  ...mods,
});

test.each([
  [press('F5'), 'reload'],
  [press('r', { ctrlKey: true }), 'reload'],
  // Caps Lock gives an upper-case key with no Shift.
  [press('R', { ctrlKey: true }), 'reload'],
  [press('ArrowLeft', { altKey: true }), 'earlier'],
  [press('ArrowRight', { altKey: true }), 'later'],
  // Typing, word moves and other combinations stay with the field or the engine.
  [press('r'), null],
  [press('ArrowLeft'), null],
  [press('ArrowLeft', { ctrlKey: true }), null],
  [press('ArrowLeft', { altKey: true, shiftKey: true }), null],
  [press('r', { ctrlKey: true, shiftKey: true }), null],
  [press('F5', { ctrlKey: true }), null],
])('%j is %s', (event, shortcut) => {
  expect(shortcutOf(event)).toBe(shortcut);
});
