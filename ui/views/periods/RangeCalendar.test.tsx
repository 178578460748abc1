import { act, fireEvent, render, screen } from '@testing-library/react';
import { expect, test, vi } from 'vitest';
import { RangeCalendar } from './RangeCalendar';

const focusedDay = () => (document.activeElement as HTMLElement | null)?.dataset.day;
const press = (key: string, shiftKey = false) => fireEvent.keyDown(document.activeElement!, { key, shiftKey });

test('keys move the focus through the days, across months and years, from where it is', () => {
  render(<RangeCalendar range={{ start: '2026-01-10', end: '2026-03-04' }} max="2026-12-31" onPick={() => undefined} onCancel={() => undefined} />);
  // Opens on the range's last day, in the right of its two months (February and March).
  expect(focusedDay()).toBe('2026-03-04');
  expect([...document.querySelectorAll('.calendar-month-title')].map((title) => title.textContent)).toEqual(['février 2026', 'mars 2026']);
  const moves: Array<[string, boolean, string]> = [
    ['ArrowLeft', false, '2026-03-03'],
    ['ArrowUp', false, '2026-02-24'],
    ['Home', false, '2026-02-23'], // Monday
    ['End', false, '2026-03-01'], // Sunday, in the next month
    ['PageUp', false, '2026-02-01'],
    ['PageUp', false, '2026-01-01'], // shown by moving the months back
    ['PageUp', true, '2025-01-01'],
    ['ArrowRight', false, '2025-01-02'],
    ['PageDown', true, '2026-01-02'],
    ['ArrowDown', false, '2026-01-09'],
  ];
  for (const [key, shift, day] of moves) {
    press(key, shift);
    expect(focusedDay(), `${key}${shift ? ' with Shift' : ''}`).toBe(day);
    expect(document.querySelector(`button[data-day="${day}"]`)).not.toBeNull();
  }
  // A day focused by other means is where the keys start from. The focus
  // (which sends `focus` and `focusin`, as a browser's does) is its own event,
  // drawn before the next key arrives, as between two key presses of a user.
  const tuesday = screen.getByRole('button', { name: 'mardi 20 janvier 2026' });
  act(() => tuesday.focus());
  press('ArrowRight');
  expect(focusedDay()).toBe('2026-01-21');
});

test('keys pressed faster than frames each move a day, and Enter chooses the day reached', async () => {
  const picked = vi.fn();
  render(<RangeCalendar range={{ start: '2026-01-10', end: '2026-01-10' }} max="2026-12-31" onPick={picked} onCancel={() => undefined} />);
  // Each key is its own event, with no frame drawn between them: only the
  // microtasks run, as when keys come quicker than the screen refreshes.
  const quickly = async (key: string) => {
    document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
    if (key === 'Enter') (document.activeElement as HTMLElement).click();
    await Promise.resolve();
  };
  for (const key of ['Enter', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'Enter']) await quickly(key);
  await act(async () => undefined);
  expect(picked).toHaveBeenCalledWith({ start: '2026-01-10', end: '2026-01-14' });
});

test.each([
  ['in order', ['samedi 10 octobre 2026', 'jeudi 15 octobre 2026'], { start: '2026-10-10', end: '2026-10-15' }],
  ['the other way round', ['jeudi 15 octobre 2026', 'samedi 10 octobre 2026'], { start: '2026-10-10', end: '2026-10-15' }],
  ['the same day twice', ['lundi 12 octobre 2026', 'lundi 12 octobre 2026'], { start: '2026-10-12', end: '2026-10-12' }],
])('two days chosen %s make the range; days after the last one cannot be chosen', (_case, days, range) => {
  const onPick = vi.fn();
  render(<RangeCalendar range={{ start: '', end: '' }} max="2026-10-15" onPick={onPick} onCancel={() => undefined} />);
  expect(screen.getByRole('button', { name: 'vendredi 16 octobre 2026' }).getAttribute('aria-disabled')).toBe('true');
  fireEvent.click(screen.getByRole('button', { name: 'vendredi 16 octobre 2026' }));
  fireEvent.click(screen.getByRole('button', { name: days[0] }));
  expect(screen.getByRole('status').textContent).toMatch(/^Début\u202F: \d\d\/10\/2026\. Choisissez le dernier jour\.$/);
  fireEvent.click(screen.getByRole('button', { name: days[1] }));
  expect(onPick).toHaveBeenCalledExactlyOnceWith(range);
});

test('Escape cancels, and goes no further than the calendar', () => {
  const onCancel = vi.fn();
  const outside = vi.fn();
  window.addEventListener('keydown', outside);
  render(<RangeCalendar range={{ start: '2026-10-01', end: '2026-10-02' }} max="2026-10-15" onPick={() => undefined} onCancel={onCancel} />);
  press('Escape');
  window.removeEventListener('keydown', outside);
  expect(onCancel).toHaveBeenCalledOnce();
  expect(outside).not.toHaveBeenCalled();
});
