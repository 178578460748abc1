import { beforeEach, describe, expect, test, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { dashboardStore } from '../state/store';
import type { Site } from '../state/site';
import { loadDashboard } from './dashboard/loadDashboard';
import { runComparison } from './compare/runComparison';
import { HostNotices } from './HostNotices';

const SITE: Site = { id: 'a', name: 'Blog', url: 'https://blog.fr', apiKey: '', type: 'crawlwatch-monitor', enabled: true };

beforeEach(() => {
  dashboardStore.setState({
    sites: [SITE],
    activeSiteId: 'a',
    keyStates: {},
    keychainProblem: null,
    storageNotices: [],
    saveError: null,
    error: null,
  });
});

describe('notices', () => {
  test.each([
    ['waiting', 'Clé API du site « Blog » : en attente du trousseau du système…'],
    ['missing', 'Le trousseau du système ne contient pas de clé API pour le site « Blog »'],
  ] as const)('a %s key is named for the active site', (state, text) => {
    dashboardStore.setState({ keyStates: { a: state } });
    render(<HostNotices />);
    expect(document.querySelector('.host-notice')!.textContent).toContain(text);
    expect(document.body.textContent).not.toContain('Clé API invalide');
  });

  test('an unavailable key says why and offers to retry', async () => {
    const retry = vi.fn();
    dashboardStore.setState({ keyStates: { a: 'unavailable' }, keychainProblem: 'trousseau verrouillé', retryKeys: retry });
    render(<HostNotices />);
    expect(screen.getByRole('alert').textContent).toContain(
      'La clé API du site « Blog » n’a pas pu être lue dans le trousseau du système (trousseau verrouillé).',
    );
    await userEvent.click(screen.getByRole('button', { name: 'Réessayer' }));
    expect(retry).toHaveBeenCalledOnce();
  });

  test('a save problem and start notices show; start notices can be closed', async () => {
    dashboardStore.setState({ saveError: 'La modification n’est pas enregistrée (plein)', storageNotices: ['Liste rétablie.'] });
    render(<HostNotices />);
    expect(screen.getAllByRole('alert').map((a) => a.textContent)).toEqual(['La modification n’est pas enregistrée (plein)', 'Liste rétablie.']);
    await userEvent.click(screen.getByRole('button', { name: 'Fermer' }));
    expect(screen.getAllByRole('alert')).toHaveLength(1);
  });
});

test.each(['waiting', 'unavailable', 'missing'] as const)('no request leaves for a site whose key is %s', async (state) => {
  dashboardStore.setState({ keyStates: { a: state } });
  const client = { getStats: vi.fn(), getDatabaseInfo: vi.fn(), getComparison: vi.fn() };
  await loadDashboard(dashboardStore, client, { start: '2024-06-01', end: '2024-06-14' });
  await runComparison(dashboardStore, client, { period1Start: '', period1End: '', period2Start: '', period2End: '' }, () => undefined);
  expect(client.getStats).not.toHaveBeenCalled();
  expect(client.getComparison).not.toHaveBeenCalled();
  expect(dashboardStore.getState().error).toBeNull();
});
