// Alerts: what the user chose to be told of, and what was raised. Both live
// in the persisted record, written only when they differ from nothing, so a
// record of a build without alerts reads the same either way.

export type AlertKind = 'unreachable' | 'spike' | 'errors' | 'new_ai' | 'impostors';

export const ALERT_KINDS: readonly { kind: AlertKind; label: string; hint: string }[] = [
  { kind: 'unreachable', label: 'Site injoignable ou clé refusée', hint: 'Le site ne répond pas, ou refuse la clé API.' },
  { kind: 'spike', label: 'Pic de visites de robots', hint: 'Plus du double de la médiane quotidienne des quatre semaines passées.' },
  { kind: 'errors', label: 'Rafale d’erreurs 5xx', hint: 'Des erreurs serveur servies aux robots, bien au-delà de l’habitude.' },
  { kind: 'new_ai', label: 'Nouveau robot d’IA', hint: 'Un robot d’IA vu pour la première fois sur le site.' },
  { kind: 'impostors', label: 'Imposteurs', hint: 'Au moins 10 visites aujourd’hui de robots se disant connus, venus d’ailleurs que de leurs adresses.' },
];

/** The kinds turned on; none at first. */
export type AlertSettings = Readonly<Record<AlertKind, boolean>>;

export const NO_ALERTS: AlertSettings = { unreachable: false, spike: false, errors: false, new_ai: false, impostors: false };

/** Where an alert's click leads: a view of its site. */
export interface AlertTarget {
  siteId: string;
  view: 'dashboard' | 'bot' | 'settings' | 'visits';
  /** The bot's name, for its page. */
  bot?: string;
  /** The explorer's verdict filter: an alert opens it on impostors only. */
  verification?: 'impostor';
}

export interface Alert {
  /** The occurrence: the same one is never raised twice. */
  id: string;
  kind: AlertKind;
  siteId: string;
  /** Milliseconds since the epoch. */
  at: number;
  title: string;
  body: string;
  target: AlertTarget;
  /** A failure still going on: the site is not alerted again until it has answered. */
  ongoing?: boolean;
  read?: boolean;
}

/** The list keeps the newest this many: a record stays small whatever happens. */
export const MAX_ALERTS = 100;
const MAX_TEXT = 500;

const KINDS = new Set<string>(ALERT_KINDS.map((k) => k.kind));
const VIEWS = new Set(['dashboard', 'bot', 'settings', 'visits']);

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const shortText = (value: unknown): value is string => typeof value === 'string' && value.length <= MAX_TEXT;

/** The settings a record holds; anything else there turns nothing on. */
export function readAlertSettings(value: unknown): AlertSettings {
  if (!isObject(value)) return NO_ALERTS;
  return Object.fromEntries(ALERT_KINDS.map(({ kind }) => [kind, value[kind] === true])) as Record<AlertKind, boolean>;
}

/** A target as a record or a notification's click gives it back; null when it is not one. */
export function readAlertTarget(value: unknown): AlertTarget | null {
  if (!isObject(value) || !shortText(value.siteId) || typeof value.view !== 'string' || !VIEWS.has(value.view)) return null;
  if (value.view === 'bot' && !shortText(value.bot)) return null;
  // The explorer is only ever opened on impostors: no other filter rides in a record or a notification.
  if (value.view === 'visits' && value.verification !== 'impostor') return null;
  return {
    siteId: value.siteId,
    view: value.view as AlertTarget['view'],
    ...(value.view === 'bot' ? { bot: value.bot as string } : {}),
    ...(value.view === 'visits' ? { verification: 'impostor' as const } : {}),
  };
}

function readAlert(value: unknown): Alert | null {
  if (!isObject(value)) return null;
  const { id, kind, siteId, at, title, body } = value;
  const target = readAlertTarget(value.target);
  if (!shortText(id) || typeof kind !== 'string' || !KINDS.has(kind) || !shortText(siteId)) return null;
  if (typeof at !== 'number' || !Number.isFinite(at) || !shortText(title) || !shortText(body) || !target) return null;
  return {
    id,
    kind: kind as AlertKind,
    siteId,
    at,
    title,
    body,
    target,
    ...(value.ongoing === true ? { ongoing: true } : {}),
    ...(value.read === true ? { read: true } : {}),
  };
}

/** The alerts a record holds, newest first; damaged ones are dropped, the list cut to its bound. */
export function readAlerts(value: unknown): Alert[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  const alerts: Alert[] = [];
  for (const entry of value) {
    const alert = readAlert(entry);
    if (alert && !seen.has(alert.id)) {
      seen.add(alert.id);
      alerts.push(alert);
    }
    if (alerts.length === MAX_ALERTS) break;
  }
  return alerts;
}

/** New alerts first, those already listed left out, the list cut to its bound. */
export function withAlerts(list: readonly Alert[], raised: readonly Alert[]): Alert[] {
  const known = new Set(list.map((alert) => alert.id));
  const fresh = raised.filter((alert) => !known.has(alert.id) && (known.add(alert.id), true));
  return [...fresh, ...list].slice(0, MAX_ALERTS);
}

/** Members written member by member, so the record's text keeps a fixed order. */
export function storedAlert(alert: Alert): Alert {
  const { siteId, view, bot, verification } = alert.target;
  return {
    id: alert.id,
    kind: alert.kind,
    siteId: alert.siteId,
    at: alert.at,
    title: alert.title,
    body: alert.body,
    target: { siteId, view, ...(bot === undefined ? {} : { bot }), ...(verification === undefined ? {} : { verification }) },
    ...(alert.ongoing ? { ongoing: true } : {}),
    ...(alert.read ? { read: true } : {}),
  };
}
