import type { BotCount, MonitorStats } from '../../api/records';
import { entryOf, finiteOrUndefined, listOf } from '../recordValues';

/**
 * What the site says of who runs a bot and whether its visits were checked.
 * Read member by member from the bot's element: a site that does not say
 * (an older plugin) leaves them out, and each is shown only when present.
 */
export interface BotDetails {
  category?: string;
  category_label?: string;
  operator?: string;
  purpose?: string;
  verified?: number;
  impostors?: number;
}

/** The bot's own element of its record's `by_bot`, by its name in any case. */
export function botElement(stats: MonitorStats | null, name: string): Partial<BotCount> {
  const wanted = name.toLowerCase();
  const found = listOf(stats?.by_bot).find((element) => {
    const bot = entryOf(element).bot_name;
    return typeof bot === 'string' && bot.toLowerCase() === wanted;
  });
  return entryOf(found);
}

/** What a crawler is for, in the plugin's words; a key it does not list says nothing. */
const PURPOSE_LABELS: Readonly<Record<string, string>> = {
  search: 'Moteur de recherche',
  ai_training: 'Entraînement d’IA',
  ai_search: 'Index de recherche IA',
  ai_assistant: 'Assistant IA pour un utilisateur',
  seo_tool: 'Outil SEO',
  preview: 'Aperçu de lien',
  monitor: 'Surveillance',
  feed: 'Lecteur de flux',
  library: 'Bibliothèque HTTP',
  scanner: 'Scanner de sécurité',
  archiver: 'Archivage',
};

export function botDetails(element: Partial<BotCount>): BotDetails {
  const members = element as Record<string, unknown>;
  const text = (key: string): string | undefined => {
    const value = members[key];
    return typeof value === 'string' && value !== '' ? value : undefined;
  };
  const details: BotDetails = {
    category: text('category'),
    category_label: text('category_label'),
    operator: text('operator'),
    purpose: Object.hasOwn(PURPOSE_LABELS, text('purpose') ?? '') ? PURPOSE_LABELS[text('purpose')!] : undefined,
    verified: finiteOrUndefined(members.verified_count),
    impostors: finiteOrUndefined(members.impostor_count),
  };
  return Object.fromEntries(Object.entries(details).filter(([, value]) => value !== undefined)) as BotDetails;
}
