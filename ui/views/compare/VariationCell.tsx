import { Minus, TrendingDown, TrendingUp } from 'lucide-react';
import { variationContent, type VariationContent } from './variation';

const ICONS = { positive: TrendingUp, negative: TrendingDown, neutral: Minus } as const;

export function VariationCell({ diff, diffPercent }: { diff: unknown; diffPercent: unknown }) {
  return <Variation content={variationContent(diff, diffPercent)} />;
}

/** A change with its trend icon, in the tone's colour. */
export function Variation({ content: { tone, text } }: { content: VariationContent }) {
  const Icon = ICONS[tone];
  return (
    <span className={`variation ${tone}`}>
      <Icon size={16} />
      {text}
    </span>
  );
}
