import type { MonitorStats } from '../../api/records';
import { formatCount, formatDate, parseCalendarDate } from '../../format';
import { addDays } from '../../format/calendar';
import type { Alert, AlertSettings } from '../../state/alerts';
import { dailyTotals } from '../dailyTotals';
import { entryOf, finiteOrUndefined, listOf } from '../recordValues';
import { claimedBots } from '../trust/claimedBots';
import { impostorNotice } from '../trust/trustTexts';

/** The past the rules measure today against: four weeks, today left out. */
export const PAST_DAYS = 28;
/** Crawler visits today above this many times the past's daily median are a spike… */
export const SPIKE_FACTOR = 2;
/** …when they are at least this many: a site of a few visits a day does not alert on a handful. */
export const SPIKE_MIN_VISITS = 20;
/** 5xx answers today above this many times the past's daily mean are a burst… */
export const BURST_FACTOR = 3;
/** …when they are at least this many. */
export const BURST_MIN_ERRORS = 10;
/** An AI crawler first seen this many days ago or less is new. */
export const NEW_BOT_DAYS = 14;
/** Impostor visits today from this many on are alerted: a stray one or two are noise. */
export const IMPOSTOR_MIN_VISITS = 10;

/** A site's figures for the rules: the four weeks before today, and today. */
export interface SiteFigures {
  past: MonitorStats;
  today: MonitorStats;
}

export type SiteCheck = { state: 'failed'; refused: boolean } | { state: 'ok'; figures: SiteFigures };

export interface CheckContext {
  site: { id: string; name: string };
  /** "yyyy-MM-dd" */
  today: string;
  now: number;
  settings: AlertSettings;
  /** The alerts already raised: an occurrence among them is not raised again. */
  known: readonly Alert[];
}

const day = (date: Date): string => formatDate(date, 'yyyy-MM-dd');

/** The days the past covers, for a check made on `today`. */
export function pastRange(today: string): { start: string; end: string } | null {
  const date = parseCalendarDate(today);
  return date ? { start: day(addDays(date, -PAST_DAYS)), end: day(addDays(date, -1)) } : null;
}

export function median(values: readonly number[]): number {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function totalOf(stats: MonitorStats): number {
  const total = finiteOrUndefined(stats.total_visits);
  if (total !== undefined) return total;
  return listOf(stats.by_day).reduce((sum, element) => sum + (finiteOrUndefined(entryOf(element).count) ?? 0), 0);
}

function serverErrors(stats: MonitorStats): number {
  const element = listOf(stats.by_status).find((s) => entryOf(s).status_class === '5xx');
  return finiteOrUndefined(entryOf(element).count) ?? 0;
}

/** A site's or a bot's name in an alert's text: short, on one line. */
function named(text: string): string {
  const line = text.replace(/\s+/g, ' ').trim();
  return line.length > 60 ? `${line.slice(0, 60)}…` : line;
}

/**
 * The alerts one check of a site raises, for the kinds turned on. Each has
 * the id of its occurrence (the site, the kind and the day, or the bot), so
 * that the next refresh, which finds the same, raises nothing: the store
 * lists an id once. A failure is one occurrence from the first failed check
 * to the next answer. Impostors are one occurrence per site and day whatever
 * bots they claim: more of them later that day, or other names, would only
 * repeat the same warning; the text names the bots claimed when it was raised.
 */
export function alertsOf(check: SiteCheck, context: CheckContext): Alert[] {
  const { site, today, now, settings, known } = context;
  const name = named(site.name);
  const raised: Alert[] = [];
  const raise = (alert: Omit<Alert, 'siteId' | 'at'>): void => {
    if (!known.some((k) => k.id === alert.id)) raised.push({ ...alert, siteId: site.id, at: now });
  };

  if (check.state === 'failed') {
    const ongoing = known.some((alert) => alert.siteId === site.id && alert.kind === 'unreachable' && alert.ongoing);
    if (settings.unreachable && !ongoing) {
      raise({
        id: `${site.id}|unreachable|${now}`,
        kind: 'unreachable',
        title: check.refused ? `«\u202F${name}\u202F» refuse la clé API` : `«\u202F${name}\u202F» est injoignable`,
        body: check.refused ? 'Vérifiez la clé API du site dans Paramètres.' : 'Le site ne répond pas au tableau de bord.',
        target: { siteId: site.id, view: check.refused ? 'settings' : 'dashboard' },
        ongoing: true,
      });
    }
    return raised;
  }

  const { past, today: now_ } = check.figures;
  const range = pastRange(today);
  if (settings.spike && range) {
    const usual = median(dailyTotals(past.by_day, range.start, range.end));
    const visits = totalOf(now_);
    if (visits >= SPIKE_MIN_VISITS && visits > SPIKE_FACTOR * usual) {
      raise({
        id: `${site.id}|spike|${today}`,
        kind: 'spike',
        title: `Pic de visites de robots sur «\u202F${name}\u202F»`,
        body: `${formatCount(visits)} visites aujourd’hui, plus du double de la médiane quotidienne des quatre semaines passées (${formatCount(usual)}).`,
        target: { siteId: site.id, view: 'dashboard' },
      });
    }
  }
  if (settings.errors) {
    const errors = serverErrors(now_);
    const usual = serverErrors(past) / PAST_DAYS;
    if (errors >= BURST_MIN_ERRORS && errors > BURST_FACTOR * usual) {
      raise({
        id: `${site.id}|errors|${today}`,
        kind: 'errors',
        title: `Erreurs 5xx servies aux robots sur «\u202F${name}\u202F»`,
        body: `${formatCount(errors)} réponses 5xx aujourd’hui, pour ${formatCount(Math.round(usual * 10) / 10)} par jour en moyenne sur les quatre semaines passées.`,
        target: { siteId: site.id, view: 'dashboard' },
      });
    }
  }
  const since = parseCalendarDate(today);
  if (settings.new_ai && since) {
    const from = day(addDays(since, -NEW_BOT_DAYS));
    const seen = new Set<string>();
    for (const element of [...listOf(now_.by_bot), ...listOf(past.by_bot)]) {
      const { bot_name, category, first_seen } = entryOf(element);
      // No crawler's name is that long; the alert could not be kept in the record.
      if (typeof bot_name !== 'string' || bot_name === '' || bot_name.length > 200 || seen.has(bot_name) || category !== 'geo_ai') continue;
      seen.add(bot_name);
      if (typeof first_seen !== 'string' || first_seen < from || first_seen > today) continue;
      raise({
        id: `${site.id}|new_ai|${bot_name}`,
        kind: 'new_ai',
        title: `Nouveau robot d’IA sur «\u202F${name}\u202F»`,
        body: `${named(bot_name)} est venu pour la première fois le ${formatDate(parseCalendarDate(first_seen), 'dd/MM/yyyy')}.`,
        target: { siteId: site.id, view: 'bot', bot: bot_name },
      });
    }
  }
  if (settings.impostors) {
    const { total, names } = claimedBots(now_);
    if (total >= IMPOSTOR_MIN_VISITS) {
      raise({
        id: `${site.id}|impostors|${today}`,
        kind: 'impostors',
        title: `Imposteurs sur «\u202F${name}\u202F»`,
        body: `${impostorNotice(total, names.map(named))} sur «\u202F${name}\u202F» aujourd’hui.`,
        target: { siteId: site.id, view: 'visits', verification: 'impostor' },
      });
    }
  }
  return raised;
}
