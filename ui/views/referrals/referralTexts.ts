// The referral views' own sentences, shared by the card and the section.

export const NOT_PUBLISHED =
  'Ce site ne publie pas encore les visiteurs envoyés par les IA\u202F: mettez à jour l’extension Crawlwatch Monitor.';

export const NO_REFERRAL = 'Aucun visiteur envoyé sur la période';

export const NO_AI_OPERATOR = 'Aucun robot d’IA ni visiteur envoyé sur la période';
