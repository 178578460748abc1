// How the page names what a crawler is for and whether a visit came from it.
import { purposeOf, verdictOf, type Purpose, type Verdict } from '../../api/trust';
import { formatCount, truncateForDisplay } from '../../format';

export const PURPOSE_LABELS: Readonly<Record<Purpose, string>> = {
  search: 'Moteur de recherche',
  ai_training: 'Entraînement d’IA',
  ai_search: 'Recherche par IA',
  ai_assistant: 'Assistant IA à la demande',
  seo_tool: 'Outil SEO',
  preview: 'Aperçu de liens',
  monitor: 'Surveillance',
  feed: 'Lecteur de flux',
  library: 'Bibliothèque HTTP',
  scanner: 'Scanner de sécurité',
  archiver: 'Archivage',
  other: 'Autre usage',
};

export const VERDICT_LABELS: Readonly<Record<Verdict, string>> = {
  verified: 'Vérifié',
  impostor: 'Imposteur',
  unverified: 'Non vérifié',
};

/** What the words mean, for the tooltips of the explorer's column. */
export const VERDICT_HINTS: Readonly<Record<Verdict, string>> = {
  verified: 'L’adresse de la visite appartient à l’opérateur du robot (plages publiées ou DNS vérifié).',
  impostor: 'Le robot se présente sous ce nom, mais son adresse n’appartient pas à l’opérateur\u202F: c’est un imposteur.',
  unverified: 'L’opérateur ne publie aucun moyen de vérification, ou la vérification n’a pas pu aboutir.',
};

export const purposeLabel = (value: unknown): string => PURPOSE_LABELS[purposeOf(value)];
export const verdictLabel = (value: unknown): string => VERDICT_LABELS[verdictOf(value)];

/**
 * « OpenAI · Entraînement d’IA »: who runs a bot and what for, what its name
 * alone does not say; '' when the site says neither (« Autre usage » tells nothing).
 */
export function botAbout(operator: unknown, purpose: unknown): string {
  const by = typeof operator === 'string' ? operator : '';
  const what = purposeOf(purpose) === 'other' ? '' : purposeLabel(purpose);
  return [by, what].filter((part) => part !== '').join(' · ');
}

export type TrustMark = 'verified' | 'mixed' | 'impostor' | 'unchecked';

export interface TrustSummary {
  mark: TrustMark;
  /** The verified share, "96 %", or "—" when nothing could be checked. */
  text: string;
  tooltip: string;
}

const count = (n: number, one: string, many: string): string => `${formatCount(n)}\u00a0${n > 1 ? many : one}`;

/**
 * How much of a bot's traffic is genuine: all of it checked and passed,
 * some impostors among it, nothing but impostors, or nothing checked (its
 * operator publishes no way to check, or the site predates the checks).
 */
export function trustSummary(visits: unknown, verified: unknown, impostor: unknown): TrustSummary {
  const total = typeof visits === 'number' && Number.isFinite(visits) && visits > 0 ? visits : 0;
  const ok = typeof verified === 'number' && verified > 0 ? Math.min(verified, total) : 0;
  const fake = typeof impostor === 'number' && impostor > 0 ? Math.min(impostor, total - ok) : 0;
  const unchecked = total - ok - fake;
  const parts = [
    count(ok, 'vérifiée', 'vérifiées'),
    count(fake, 'd’imposteur', 'd’imposteurs'),
    count(unchecked, 'non vérifiée', 'non vérifiées'),
  ];
  const tooltip = `Sur ${count(total, 'visite', 'visites')}\u202F: ${parts.join(', ')}`;
  if (ok + fake === 0) return { mark: 'unchecked', text: '—', tooltip };
  const share = Math.floor((ok / total) * 100);
  const text = `${formatCount(share)}\u202F%`;
  if (ok === 0) return { mark: 'impostor', text, tooltip };
  return { mark: fake > 0 ? 'mixed' : 'verified', text, tooltip };
}

/**
 * « 12 visites d’imposteurs se disant Googlebot »; several claimed bots are
 * named up to three, by most impostors first, then « et N autres ».
 */
export function impostorNotice(total: number, claimed: readonly string[]): string {
  const names = claimed.map((name) => truncateForDisplay(name, 40));
  const shown = names.length > 3 ? [...names.slice(0, 2), `${formatCount(names.length - 2)}\u00a0autres robots`] : names;
  const list = shown.length <= 1 ? (shown[0] ?? '') : `${shown.slice(0, -1).join(', ')} et ${shown[shown.length - 1]}`;
  const visits = `${formatCount(total)}\u00a0${total > 1 ? 'visites' : 'visite'} d’imposteurs`;
  return list === '' ? visits : `${visits} se disant ${list}`;
}
