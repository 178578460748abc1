import { describe, expect, test } from 'vitest';
import { MAX_ALERTS, NO_ALERTS, readAlertTarget, withAlerts, type Alert } from './alerts';
import { readPersistedState, toPersistedState } from './persistedRecord';
import { createSite } from './site';

const site = { ...createSite('Blog', 'https://blog.example', 'cle-secrete'), id: 'id-1' };
const alert = (n: number, extra: Partial<Alert> = {}): Alert => ({
  id: `id-1|spike|2025-06-${String(n).padStart(2, '0')}`,
  kind: 'spike',
  siteId: 'id-1',
  at: 1_750_000_000_000 + n,
  title: `Pic ${n}`,
  body: 'Texte',
  target: { siteId: 'id-1', view: 'dashboard' },
  ...extra,
});
const roundTrip = (state: Parameters<typeof toPersistedState>[0]) =>
  readPersistedState(JSON.parse(JSON.stringify(toPersistedState(state))), { sites: [], activeSiteId: null });

describe('alerts in the record', () => {
  test('unused, the record is as a build without alerts writes it', () => {
    expect(JSON.stringify(toPersistedState({ sites: [site], activeSiteId: 'id-1', alerts: [], alertSettings: NO_ALERTS }))).toBe(
      '{"sites":[{"id":"id-1","name":"Blog","url":"https://blog.example","type":"crawlwatch-monitor","enabled":true}],"activeSiteId":"id-1"}',
    );
    // And such a record reads without them.
    expect(roundTrip({ sites: [site], activeSiteId: 'id-1' })).toEqual({ sites: [{ ...site, apiKey: '' }], activeSiteId: 'id-1' });
  });

  test('the kinds turned on and the list come back after a restart, without the key', () => {
    const alerts = [
      alert(3, { kind: 'impostors', target: { siteId: 'id-1', view: 'visits', verification: 'impostor' } }),
      alert(2, { ongoing: true }),
      alert(1, { read: true, kind: 'new_ai', target: { siteId: 'id-1', view: 'bot', bot: 'NovaBot' } }),
    ];
    const text = JSON.stringify(toPersistedState({ sites: [site], activeSiteId: 'id-1', alerts, alertSettings: { ...NO_ALERTS, spike: true } }));
    expect(text).not.toContain('cle-secrete');
    const back = readPersistedState(JSON.parse(text), { sites: [], activeSiteId: null });
    expect(back.alerts).toEqual(alerts);
    expect(back.alertSettings).toEqual({ ...NO_ALERTS, spike: true });
  });

  test('damaged alerts are dropped and the list is kept to its bound', () => {
    const stored = {
      sites: [],
      alerts: [alert(1), { ...alert(2), kind: 'autre' }, { ...alert(3), target: { siteId: 'id-1', view: 'bot' } }, alert(1), 'x', ...Array.from({ length: 200 }, (_, i) => alert(100 + i))],
      alertSettings: { spike: 'yes', errors: true, inconnu: true },
    };
    const back = readPersistedState(stored, { sites: [], activeSiteId: null });
    expect(back.alerts).toHaveLength(MAX_ALERTS);
    expect(back.alerts!.slice(0, 2).map((a) => a.id)).toEqual([alert(1).id, alert(100).id]);
    expect(back.alertSettings).toEqual({ ...NO_ALERTS, errors: true });
  });

  test('new alerts go first, an occurrence already listed is not listed again, the oldest fall off', () => {
    const full = Array.from({ length: MAX_ALERTS }, (_, i) => alert(i + 1));
    const next = withAlerts(full, [alert(200), alert(1), alert(200)]);
    expect(next).toHaveLength(MAX_ALERTS);
    expect(next[0].id).toBe(alert(200).id);
    expect(next.filter((a) => a.id === alert(1).id)).toHaveLength(1);
    expect(next.at(-1)!.id).toBe(alert(MAX_ALERTS - 1).id);
  });
});

// A target comes back from the record and from a notification's click: only the views an alert leads to pass.
test.each<[string, unknown, unknown]>([
  ['a site’s dashboard', { siteId: 'id-1', view: 'dashboard' }, { siteId: 'id-1', view: 'dashboard' }],
  ['a bot’s page', { siteId: 'id-1', view: 'bot', bot: 'NovaBot' }, { siteId: 'id-1', view: 'bot', bot: 'NovaBot' }],
  ['a bot’s page without its bot', { siteId: 'id-1', view: 'bot' }, null],
  ['the explorer on impostors', { siteId: 'id-1', view: 'visits', verification: 'impostor' }, { siteId: 'id-1', view: 'visits', verification: 'impostor' }],
  ['the explorer on another verdict', { siteId: 'id-1', view: 'visits', verification: 'verified' }, null],
  ['the explorer without a verdict', { siteId: 'id-1', view: 'visits' }, null],
  ['other members are left behind', { siteId: 'id-1', view: 'visits', verification: 'impostor', bot: 'x', url: '/' }, { siteId: 'id-1', view: 'visits', verification: 'impostor' }],
  ['a view alerts never open', { siteId: 'id-1', view: 'robots' }, null],
])('alert target: %s', (_case, value, expected) => {
  expect(readAlertTarget(value)).toEqual(expected);
});
