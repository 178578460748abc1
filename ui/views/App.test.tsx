import { beforeEach, describe, expect, test, vi } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { dashboardStore } from '../state/store';
import { App } from './App';

// Stand-ins for the two data views: they count their creations and can be made to throw.
const views = vi.hoisted(() => ({ created: { dashboard: 0, compare: 0 }, dashboardThrows: false }));

vi.mock('./DashboardView', async () => {
  const { createElement, useEffect } = await import('react');
  return {
    DashboardView() {
      useEffect(() => void views.created.dashboard++, []);
      if (views.dashboardThrows) throw new Error('réponse illisible');
      return createElement('div', { className: 'dashboard' }, 'vue tableau de bord');
    },
  };
});

vi.mock('./CompareView', async () => {
  const { createElement, useEffect } = await import('react');
  return {
    CompareView() {
      useEffect(() => void views.created.compare++, []);
      return createElement('div', { className: 'compare-page' }, 'vue comparaison');
    },
  };
});

// A view's first opening waits for its script, which the test runner compiles then: a generous bound.
const FIRST_OPENING = { timeout: 10000 };

const nav = (label: string) => screen.getByRole('button', { name: label });
const main = () => document.querySelector('main.main-content')!;

beforeEach(() => {
  views.created = { dashboard: 0, compare: 0 };
  views.dashboardThrows = false;
  dashboardStore.setState({ sites: [], activeSiteId: null, credentialError: null });
});

describe('frame', () => {
  test('opens on the dashboard, with the sidebar and the main area side by side', () => {
    const { container } = render(<App />);
    const app = container.firstElementChild!;
    expect(app.className).toBe('app');
    expect([...app.children].map((c) => `${c.tagName.toLowerCase()}.${c.className}`)).toEqual(['aside.sidebar', 'main.main-content']);
    expect(main().textContent).toBe('vue tableau de bord');
    expect(nav('Tableau de bord').className).toBe('nav-item active');
  });

  test('the navigation shows each view; only a change of view re-creates one', async () => {
    const user = userEvent.setup();
    render(<App />);
    await user.click(nav('Tableau de bord'));
    expect(views.created).toEqual({ dashboard: 1, compare: 0 });

    await user.click(nav('Comparer'));
    await user.click(nav('Comparer'));
    await waitFor(() => expect(main().textContent).toBe('vue comparaison'), FIRST_OPENING);
    expect(nav('Comparer').className).toBe('nav-item active');
    expect(views.created).toEqual({ dashboard: 1, compare: 1 });

    await user.click(nav('Paramètres'));
    await waitFor(() => expect(main().querySelector('.settings-page')).not.toBeNull(), FIRST_OPENING);

    await user.click(nav('Tableau de bord'));
    expect(views.created).toEqual({ dashboard: 2, compare: 1 });
  });

  test('"Ajouter un site" while the settings are shown keeps the form as it is', async () => {
    const user = userEvent.setup();
    render(<App />);
    await user.click(nav('Paramètres'));
    await user.type(await screen.findByLabelText('Nom du site', {}, FIRST_OPENING), 'Mon blog');

    await user.click(document.querySelector('.site-selector-btn')!);
    await user.click(screen.getByText('Ajouter un site'));
    expect(document.querySelector('.site-dropdown')).toBeNull();
    expect(screen.getByLabelText<HTMLInputElement>('Nom du site').value).toBe('Mon blog');

    // Leaving and coming back starts a fresh form.
    await user.click(nav('Comparer'));
    await user.click(nav('Paramètres'));
    expect(screen.getByLabelText<HTMLInputElement>('Nom du site').value).toBe('');
  });

  test('a view that throws shows a notice, and the sidebar still works', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    views.dashboardThrows = true;
    const user = userEvent.setup();
    render(<App />);
    expect(main().textContent).toContain('Cette vue a rencontré une erreur.');
    // The error's own text is not shown.
    expect(main().textContent).not.toContain('réponse illisible');
    expect(document.querySelector('aside.sidebar')).not.toBeNull();

    await user.click(nav('Comparer'));
    await waitFor(() => expect(main().textContent).toBe('vue comparaison'), FIRST_OPENING);

    await user.click(nav('Tableau de bord'));
    expect(main().textContent).toContain('Cette vue a rencontré une erreur.');
    views.dashboardThrows = false;
    await user.click(screen.getByRole('button', { name: 'Réessayer' }));
    expect(main().textContent).toBe('vue tableau de bord');
    consoleError.mockRestore();
  });
});
