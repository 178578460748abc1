// What each change of a robots.txt rule does, said before it is made.
import type { RobotsAction, RobotsBot, RobotsRule, RootStatus } from '../../api/robots';
import { formatCount, truncateForDisplay } from '../../format';

export const ROOT_LABELS: Readonly<Record<RootStatus, string>> = {
  allowed: 'Autorisé',
  blocked: 'Bloqué',
  partial: 'Partiel',
};

export const ROOT_HINTS: Readonly<Record<RootStatus, string>> = {
  allowed: 'robots.txt lui permet d’explorer tout le site.',
  blocked: 'robots.txt lui interdit tout le site.',
  partial: 'robots.txt lui permet le site, sauf certaines adresses.',
};

/** What « hors règles » counts, and what « Notre règle » is, wherever they are shown. */
export const DISALLOWED_HINT = 'Visites d’adresses que robots.txt interdisait à ce robot';
export const RULE_HINT = 'La règle ajoutée depuis le tableau de bord ou l’administration du site';

export const RULE_LABELS: Readonly<Record<RobotsRule, string>> = {
  block: 'Bloqué',
  allow: 'Autorisé',
  refuse: 'Refusé (403)',
};

export const ACTION_LABELS: Readonly<Record<RobotsAction, string>> = {
  block: 'Bloquer',
  allow: 'Autoriser',
  refuse: 'Refuser (403)',
  clear: 'Rétablir',
};

/** What the buttons say when the site refuses changes from the dashboard; the site's own message is shown above the table. */
export const REMOTE_OFF_HINT =
  'Ce site n’autorise pas les modifications depuis le tableau de bord. Sur le site, activez «\u202FAutoriser le tableau de bord à modifier les règles robots.txt\u202F» dans Réglages → Crawlwatch Monitor (ou la constante CRAWLWATCH_MONITOR_REMOTE_RULES de wp-config.php).';

export const FILE_HINT = 'robots.txt est un fichier du site\u202F: modifiez-le sur le serveur. «\u202FRefuser (403)\u202F» reste possible.';

export const NO_TOKEN_HINT = 'Ce robot n’a pas de jeton robots.txt\u202F: il suit le groupe «\u202F*\u202F».';

export interface ChangeQuestion {
  title: string;
  message: string;
  confirmLabel: string;
  danger?: boolean;
}

const nameOf = (bot: RobotsBot): string => truncateForDisplay(bot.bot_name, 60);
const by = (bot: RobotsBot): string => (bot.operator === '' ? '' : ` (${truncateForDisplay(bot.operator, 60)})`);

/** What blocking takes away, by what the crawler is for. */
function blockConsequence(bot: RobotsBot): string {
  const name = nameOf(bot);
  const operator = bot.operator === '' ? 'son opérateur' : truncateForDisplay(bot.operator, 60);
  switch (bot.purpose) {
    case 'search':
      return `${name} n’explorera plus le site\u202F: ses pages disparaîtront peu à peu des résultats de ${operator}.`;
    case 'ai_training':
      return `${name} ne collectera plus les pages du site pour entraîner les modèles d’IA de ${operator}.`;
    case 'ai_search':
      return `${name} n’indexera plus le site\u202F: ses pages ne seront plus citées dans les réponses de recherche de ${operator}.`;
    case 'ai_assistant':
      return `Les utilisateurs de l’assistant de ${operator} ne pourront plus lui faire lire les pages du site.`;
    case 'preview':
      return `Les liens vers le site partagés chez ${operator} n’afficheront plus d’aperçu.`;
    case 'seo_tool':
      return `${name} n’analysera plus le site\u202F: les outils SEO de ${operator} ne le verront plus.`;
    default:
      return `${name} ne devrait plus explorer le site.`;
  }
}

const VOLUNTARY = 'robots.txt n’est qu’une consigne\u202F: un robot qui l’ignore n’est arrêté que par «\u202FRefuser (403)\u202F».';

/** The question asked before a change of one bot's rule. */
export function changeQuestion(bot: RobotsBot, action: RobotsAction): ChangeQuestion {
  const name = nameOf(bot);
  const token = truncateForDisplay(bot.token, 60);
  switch (action) {
    case 'block':
      return {
        title: `Bloquer ${name}\u202F?`,
        message: `${blockConsequence(bot)} Un groupe «\u202FUser-agent: ${token}\u202F» avec «\u202FDisallow: /\u202F» est ajouté au robots.txt du site. ${VOLUNTARY}`,
        confirmLabel: 'Bloquer',
        danger: bot.purpose === 'search',
      };
    case 'allow':
      return {
        title: `Autoriser ${name} sur tout le site\u202F?`,
        message: `Un groupe «\u202FUser-agent: ${token}\u202F» avec «\u202FAllow: /\u202F» est ajouté\u202F: ${name}${by(bot)} pourra explorer tout le site, même les adresses que le groupe «\u202F*\u202F» interdit aux autres robots.`,
        confirmLabel: 'Autoriser',
      };
    case 'refuse':
      return {
        title: `Refuser ${name}\u202F?`,
        message: `Le site répondra 403 (accès interdit) à toute requête qui se présente comme ${name}, avant de construire la page, même au véritable ${name}${by(bot)}. Il est aussi bloqué dans robots.txt\u202F: ${blockConsequence(bot)}`,
        confirmLabel: 'Refuser',
        danger: true,
      };
    default:
      return {
        title: `Rétablir ${name}\u202F?`,
        message: `La règle du tableau de bord pour ${name} est retirée\u202F: il suit de nouveau le robots.txt tel que le site l’écrit.`,
        confirmLabel: 'Rétablir',
      };
  }
}

/** The AI-training crawlers that one click would block: those not blocked already, by the site or by a rule. */
export function aiTrainingTargets(bots: readonly RobotsBot[]): RobotsBot[] {
  return bots.filter(
    (bot) => bot.purpose === 'ai_training' && bot.token !== '' && bot.root !== 'blocked' && bot.rule !== 'block' && bot.rule !== 'refuse',
  );
}

function nameList(bots: readonly RobotsBot[], shown: number): string {
  const names = bots.slice(0, shown).map(nameOf);
  if (bots.length > shown) names.push(`${formatCount(bots.length - shown)}\u00a0autres`);
  return names.join(', ');
}

/** The question before the one-click block: who is blocked, and who is kept. */
export function aiTrainingQuestion(targets: readonly RobotsBot[], all: readonly RobotsBot[]): ChangeQuestion {
  const kept = all.filter((bot) => bot.purpose === 'ai_search' || bot.purpose === 'ai_assistant');
  const count = targets.length;
  const keptText =
    kept.length > 0
      ? ` Les robots de recherche par IA et les assistants (${nameList(kept, 4)}) restent autorisés\u202F: le site peut toujours être cité et lu dans leurs réponses.`
      : ' Les robots de recherche par IA et les assistants restent autorisés.';
  return {
    title: 'Bloquer l’entraînement des IA\u202F?',
    message: `${formatCount(count)}\u00a0${count > 1 ? 'robots qui collectent' : 'robot qui collecte'} des pages pour entraîner des modèles d’IA ${count > 1 ? 'seront bloqués' : 'sera bloqué'} dans robots.txt : ${nameList(targets, 8)}.${keptText} Les moteurs de recherche ne sont pas touchés.`,
    confirmLabel: count > 1 ? `Bloquer ${formatCount(count)}\u00a0robots` : 'Bloquer',
  };
}
