import { describe, expect, test, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { lazyPart, LOAD_FAILED_TEXT } from './lazyPart';

function Greeting({ name }: { name: string }) {
  return <h1>Bonjour {name}</h1>;
}

/** A loader whose answers the test gives one by one, as the page's process would. */
function scriptedLoader() {
  const answers: Array<{ resolve: (c: typeof Greeting) => void; reject: (e: Error) => void }> = [];
  const load = vi.fn(
    () => new Promise<typeof Greeting>((resolve, reject) => answers.push({ resolve, reject })),
  );
  return { load, answers };
}

describe('lazyPart', () => {
  test('draws nothing while the script arrives, then the part with its props; later drawings ask nothing more', async () => {
    const { load, answers } = scriptedLoader();
    const Part = lazyPart(load);
    const first = render(<Part name="Ada" />);
    expect(first.container.querySelector('.lazy-pending')?.textContent).toBe('');
    answers[0].resolve(Greeting);
    expect(await screen.findByRole('heading', { name: 'Bonjour Ada' })).toBeTruthy();
    first.unmount();

    render(<Part name="Grace" />);
    expect(screen.getByRole('heading').textContent).toBe('Bonjour Grace');
    expect(load).toHaveBeenCalledTimes(1);
  });

  test('a failed load says so in French and « Réessayer » asks for the script again', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const user = userEvent.setup();
    const { load, answers } = scriptedLoader();
    const Part = lazyPart(load);
    render(<Part name="Ada" />);
    answers[0].reject(new TypeError('Importing a module script failed.'));

    const alert = await screen.findByRole('alert');
    expect(alert.textContent).toContain(LOAD_FAILED_TEXT);
    expect(alert.textContent).not.toContain('Importing');

    // A second failure keeps the notice; a third try that works shows the part.
    await user.click(screen.getByRole('button', { name: 'Réessayer' }));
    expect(screen.queryByRole('alert')).toBeNull();
    answers[1].reject(new TypeError('Importing a module script failed.'));
    await user.click(await screen.findByRole('button', { name: 'Réessayer' }));
    answers[2].resolve(Greeting);
    expect(await screen.findByRole('heading', { name: 'Bonjour Ada' })).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(3);
    consoleError.mockRestore();
  });

  test('a warm-up loads ahead of the first drawing; a failed warm-up is asked again by the drawing', async () => {
    const { load, answers } = scriptedLoader();
    const Part = lazyPart(load);
    const warm = Part.preload();
    answers[0].reject(new TypeError('network'));
    await warm;

    render(<Part name="Ada" />);
    expect(load).toHaveBeenCalledTimes(2);
    answers[1].resolve(Greeting);
    expect(await screen.findByRole('heading', { name: 'Bonjour Ada' })).toBeTruthy();

    const Warmed = lazyPart(() => Promise.resolve(Greeting));
    await Warmed.preload();
    render(<Warmed name="Grace" />);
    // Loaded already: drawn at once, with no empty frame first.
    expect(screen.getByRole('heading', { name: 'Bonjour Grace' })).toBeTruthy();
  });
});
