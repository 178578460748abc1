// The words the plugin uses for what a crawler is for and whether a visit
// came from it. A site may send any text: one the page does not know reads
// as the safe default ("other", "unverified"), never as a claim it did not make.

export const PURPOSES = [
  'search',
  'ai_training',
  'ai_search',
  'ai_assistant',
  'seo_tool',
  'preview',
  'monitor',
  'feed',
  'library',
  'scanner',
  'archiver',
  'other',
] as const;
export type Purpose = (typeof PURPOSES)[number];

export const VERDICTS = ['verified', 'impostor', 'unverified'] as const;
export type Verdict = (typeof VERDICTS)[number];

function oneOf<T extends string>(choices: readonly T[], value: unknown, fallback: T): T {
  return typeof value === 'string' && (choices as readonly string[]).includes(value) ? (value as T) : fallback;
}

export const purposeOf = (value: unknown): Purpose => oneOf(PURPOSES, value, 'other');
export const verdictOf = (value: unknown): Verdict => oneOf(VERDICTS, value, 'unverified');
