import { beforeEach, describe, expect, test, vi } from 'vitest';
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { dashboardStore } from '../state/store';
import type { Site } from '../state/site';
import { Sidebar } from './Sidebar';
import type { ViewId } from './viewId';

function site(id: string, name: string): Site {
  return { id, name, url: `https://${id}.example.com`, apiKey: `cle-${id}`, type: 'crawlwatch-monitor', enabled: true };
}

const A = site('a', 'Blog A');
const B = site('b', 'Blog B');
const C = site('c', 'Blog C');

function seed(sites: Site[], activeSiteId: string | null): void {
  dashboardStore.setState({ sites, activeSiteId });
}

function renderSidebar(activeView: ViewId = 'dashboard') {
  const onViewChange = vi.fn<(view: ViewId) => void>();
  const user = userEvent.setup();
  const { container } = render(<Sidebar activeView={activeView} onViewChange={onViewChange} />);
  return { onViewChange, user, container };
}

const selectorButton = () => document.querySelector<HTMLButtonElement>('.site-selector-btn')!;
const dropdown = () => document.querySelector('.site-dropdown');
const option = (name: string) => within(dropdown() as HTMLElement).getByText(name).closest('button')!;

beforeEach(() => seed([A, B], 'a'));

describe('site list', () => {
  type Step =
    | { press: 'selector' | 'add-site' | 'elsewhere' }
    | { press: 'option'; name: string }
    | { press: 'nav'; label: string }
    | { key: string }
    | { storeAdds: Site };

  test.each<{ name: string; steps: Step[]; open: boolean; active: string | null; views: ViewId[] }>([
    { name: 'the selector button opens a closed list', steps: [{ press: 'selector' }], open: true, active: 'a', views: [] },
    { name: 'the selector button closes an open list', steps: [{ press: 'selector' }, { press: 'selector' }], open: false, active: 'a', views: [] },
    { name: 'a site option makes that site active and closes', steps: [{ press: 'selector' }, { press: 'option', name: 'Blog B' }], open: false, active: 'b', views: [] },
    // The store is not touched in a way that would make the dashboard reload.
    { name: 'choosing the active site again keeps it and closes', steps: [{ press: 'selector' }, { press: 'option', name: 'Blog A' }], open: false, active: 'a', views: [] },
    { name: '"Ajouter un site" goes to the settings and closes', steps: [{ press: 'selector' }, { press: 'add-site' }], open: false, active: 'a', views: ['settings'] },
    // A press on the navigation is a press outside the list: it closes it and still changes the view.
    { name: 'navigation closes an open list', steps: [{ press: 'selector' }, { press: 'nav', label: 'Comparer' }], open: false, active: 'a', views: ['compare'] },
    { name: 'navigation leaves a closed list closed', steps: [{ press: 'nav', label: 'Comparer' }], open: false, active: 'a', views: ['compare'] },
    { name: 'a press elsewhere closes it', steps: [{ press: 'selector' }, { press: 'elsewhere' }], open: false, active: 'a', views: [] },
    { name: 'Escape closes it without a choice', steps: [{ press: 'selector' }, { key: '{Escape}' }], open: false, active: 'a', views: [] },
    { name: 'arrows and Enter choose a site', steps: [{ press: 'selector' }, { key: '{ArrowDown}{Enter}' }], open: false, active: 'b', views: [] },
    { name: 'the arrows reach "Ajouter un site" past the last site', steps: [{ press: 'selector' }, { key: '{ArrowDown}{ArrowDown}{ArrowDown}{Enter}' }], open: false, active: 'a', views: ['settings'] },
    { name: 'a change of the site list does not close it', steps: [{ press: 'selector' }, { storeAdds: C }], open: true, active: 'a', views: [] },
  ])('$name', async ({ steps, open, active, views }) => {
    const { user, onViewChange } = renderSidebar();
    for (const step of steps) {
      if ('key' in step) await user.keyboard(step.key);
      else if ('storeAdds' in step) act(() => dashboardStore.getState().addSite(step.storeAdds));
      else if (step.press === 'selector') await user.click(selectorButton());
      else if (step.press === 'add-site') await user.click(screen.getByText('Ajouter un site'));
      else if (step.press === 'elsewhere') await user.click(screen.getByText('v1.0.0'));
      else if (step.press === 'option') await user.click(option(step.name));
      else if (step.press === 'nav') await user.click(screen.getByRole('button', { name: step.label }));
    }
    expect(dropdown() !== null).toBe(open);
    expect(selectorButton().getAttribute('aria-expanded')).toBe(String(open));
    expect(dashboardStore.getState().activeSiteId).toBe(active);
    expect(onViewChange.mock.calls.map(([view]) => view)).toEqual(views);
  });

  test('the open list holds one option per site in store order, the active one marked, then "Ajouter un site"', async () => {
    seed([A, B, C], 'b');
    const { user } = renderSidebar();
    await user.click(selectorButton());
    const options = [...dropdown()!.querySelectorAll('button')];
    expect(options.map((o) => o.className)).toEqual(['site-option', 'site-option active', 'site-option', 'site-option add-site']);
    // A listbox of the sites, the active one selected and focused; "Ajouter un site" stays outside its scrolling.
    const listbox = screen.getByRole('listbox', { name: 'Sites' });
    expect(within(listbox).getAllByRole('option').map((o) => o.getAttribute('aria-selected'))).toEqual(['false', 'true', 'false']);
    expect(document.activeElement).toBe(options[1]);
    expect(listbox.contains(options[3])).toBe(false);
    expect(options[1].querySelector('.site-option-info .site-name')?.textContent).toBe('Blog B');
    expect(options[1].querySelector('.site-option-info .site-url')?.textContent).toBe('https://b.example.com');
    expect(options[3].textContent).toBe('Ajouter un site');
  });

  test.each([
    ['an id naming no registered site', [A, B], 'gone'],
    ['no active site', [A, B], null],
    ['an active site with an empty name', [{ ...A, name: '' }, B], 'a'],
  ])('%s shows the placeholder', async (_case, sites, activeSiteId) => {
    seed(sites, activeSiteId);
    const { user } = renderSidebar();
    expect(selectorButton().textContent).toBe('Sélectionner un site');
    await user.click(selectorButton());
    if (activeSiteId !== 'a') expect(dropdown()!.querySelector('.active')).toBeNull();
  });

  test('with no site registered the list holds only "Ajouter un site"', async () => {
    seed([], null);
    const { user } = renderSidebar();
    await user.click(selectorButton());
    const options = dropdown()!.querySelectorAll('button');
    expect(options).toHaveLength(1);
    expect(options[0].className).toBe('site-option add-site');
  });

  test('the button follows the store: a removed active site falls back to the placeholder', () => {
    renderSidebar();
    expect(selectorButton().textContent).toBe('Blog A');
    act(() => dashboardStore.getState().removeSite('a'));
    expect(selectorButton().textContent).toBe('Sélectionner un site');
  });

  test('works from the keyboard alone', async () => {
    const { user, onViewChange } = renderSidebar();
    await user.tab();
    expect(document.activeElement).toBe(selectorButton());
    await user.keyboard('{Enter}');
    expect(dropdown()).not.toBeNull();
    await user.keyboard('{ArrowDown}');
    await user.keyboard(' ');
    expect(dashboardStore.getState().activeSiteId).toBe('b');
    expect(dropdown()).toBeNull();
    expect(document.activeElement).toBe(selectorButton());
    await user.keyboard('{Enter}{Escape}');
    expect(dropdown()).toBeNull();
    expect(document.activeElement).toBe(selectorButton());
    // Past the narrow window's icon button, which only shows in narrow windows, and the overview (two sites).
    await user.tab();
    await user.tab();
    await user.tab();
    await user.tab();
    await user.keyboard('{Enter}');
    expect(onViewChange).toHaveBeenCalledWith('compare');
  });

  test('the icon button of the narrowed sidebar opens the same list and gets focus back', async () => {
    const { user } = renderSidebar();
    const icon = document.querySelector<HTMLButtonElement>('.site-selector-icon')!;
    expect(icon.getAttribute('aria-label')).toBe('Changer de site (Blog A)');
    await user.click(icon);
    expect(icon.getAttribute('aria-expanded')).toBe('true');
    await user.click(option('Blog B'));
    expect(dashboardStore.getState().activeSiteId).toBe('b');
    expect(document.activeElement).toBe(icon);
  });

  test('a long address is cut in the list with the whole of it in the tooltip', async () => {
    const long = { ...C, url: 'https://c.example.com/' + 'x'.repeat(500) };
    seed([A, long], 'a');
    const { user } = renderSidebar();
    await user.click(selectorButton());
    const entry = option('Blog C');
    expect(entry.querySelector('.site-url')?.textContent).toHaveLength(201);
    expect(entry.title).toBe(`Blog C\n${long.url}`);
  });
});

describe('frame parts', () => {
  test('header, navigation in order with the shown view marked, and version', () => {
    const { container } = renderSidebar('compare');
    const aside = container.querySelector('aside.sidebar')!;
    expect([...aside.children].map((c) => c.className)).toEqual(['sidebar-header', 'site-selector', 'sidebar-nav', 'sidebar-footer']);
    // The product text sits in its own element so that narrow windows can hide it.
    expect(aside.querySelector('.sidebar-header > span')?.textContent).toBe('Crawlwatch Dashboard');
    expect(aside.querySelector('.sidebar-header svg')?.getAttribute('width')).toBe('28');

    const items = [...aside.querySelectorAll('nav.sidebar-nav > button')];
    expect(items.map((b) => [b.className, b.querySelector('span')?.textContent, b.querySelector('svg')?.getAttribute('width')])).toEqual([
      ['nav-item', "Vue d'ensemble", '20'],
      ['nav-item', 'Tableau de bord', '20'],
      ['nav-item active', 'Comparer', '20'],
      ['nav-item', 'Visites', '20'],
      ['nav-item', 'Robots.txt', '20'],
      ['nav-item', 'Alertes', '20'],
      ['nav-item', 'Paramètres', '20'],
    ]);
    // Narrow windows hide the label text; the accessible name must not depend on it.
    expect(items.map((b) => b.getAttribute('aria-label'))).toEqual(["Vue d'ensemble", 'Tableau de bord', 'Comparer', 'Visites', 'Robots.txt', 'Alertes', 'Paramètres']);
    expect(aside.querySelector('.sidebar-footer > span.version')?.textContent).toBe('v1.0.0');
  });
});
