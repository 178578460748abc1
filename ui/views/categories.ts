/** The bot categories the page knows; a site may send other keys, shown in a neutral colour. */
export type BotCategory = 'seo' | 'geo_ai' | 'social' | 'other';

/** Also the order in which the daily chart draws its series. */
export const BOT_CATEGORIES: readonly BotCategory[] = ['seo', 'geo_ai', 'social', 'other'];

export const CATEGORY_COLORS: Readonly<Record<BotCategory, string>> = {
  seo: '#4285f4',
  geo_ai: '#ea4335',
  social: '#fbbc05',
  other: '#34a853',
};

/** Series names of the daily chart only; elsewhere the label the site sends is shown. */
export const SERIES_NAMES: Readonly<Record<BotCategory, string>> = {
  seo: 'SEO',
  geo_ai: 'GEO / IA',
  social: 'Social',
  other: 'Autres',
};

export const UNKNOWN_CATEGORY_COLOR = '#999';

// Own keys only: a key such as "constructor" must not find something on the prototype.
export function isBotCategory(key: unknown): key is BotCategory {
  return typeof key === 'string' && Object.hasOwn(CATEGORY_COLORS, key);
}

/** The category's colour, or undefined for a key outside the table. */
export function knownCategoryColor(key: unknown): string | undefined {
  return isBotCategory(key) ? CATEGORY_COLORS[key] : undefined;
}

/** The colour of a slice or badge: the neutral grey for a key outside the table. */
export function categoryColor(key: unknown): string {
  return knownCategoryColor(key) ?? UNKNOWN_CATEGORY_COLOR;
}

/** What each category means, for the tooltips wherever categories appear. */
export const CATEGORY_HELP: Readonly<Record<BotCategory, string>> = {
  seo: 'Moteurs de recherche et outils de référencement\u202F: ils indexent vos pages ou analysent vos liens (Googlebot, Bingbot, AhrefsBot…).',
  geo_ai:
    'Moteurs génératifs et assistants d’IA\u202F: ils lisent vos pages pour entraîner des modèles ou répondre à leurs utilisateurs (GPTBot, ClaudeBot, PerplexityBot…).',
  social: 'Réseaux sociaux et messageries\u202F: ils lisent une page pour en montrer l’aperçu quand un lien est partagé (facebookexternalhit, Twitterbot, WhatsApp…).',
  other: 'Autres robots\u202F: surveillance de disponibilité, lecteurs de flux, scripts et navigateurs automatisés (UptimeRobot, Feedly, curl…).',
};

/** The meaning of a category for a tooltip; undefined for a key outside the table. */
export function categoryHelp(key: unknown): string | undefined {
  return isBotCategory(key) ? CATEGORY_HELP[key] : undefined;
}
