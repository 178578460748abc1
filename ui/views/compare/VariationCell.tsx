import { Minus, TrendingDown, TrendingUp } from 'lucide-react';
import { variationContent } from './variation';

const ICONS = { positive: TrendingUp, negative: TrendingDown, neutral: Minus } as const;

export function VariationCell({ diff, diffPercent }: { diff: unknown; diffPercent: unknown }) {
  const { tone, text } = variationContent(diff, diffPercent);
  const Icon = ICONS[tone];
  return (
    <span className={`variation ${tone}`}>
      <Icon size={16} />
      {text}
    </span>
  );
}
