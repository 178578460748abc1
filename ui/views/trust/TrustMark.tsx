import { ShieldAlert, ShieldCheck, ShieldQuestion, ShieldX } from 'lucide-react';
import { trustSummary, type TrustMark as Mark } from './trustTexts';

const ICONS = { verified: ShieldCheck, mixed: ShieldAlert, impostor: ShieldX, unchecked: ShieldQuestion } as const;

const NAMES: Readonly<Record<Mark, string>> = {
  verified: 'vérifié',
  mixed: 'en partie imposteurs',
  impostor: 'imposteurs',
  unchecked: 'non vérifiable',
};

/** A bot's verified share with its mark; the tooltip gives every count. */
export function TrustMark({ visits, verified, impostor }: { visits: unknown; verified: unknown; impostor: unknown }) {
  const summary = trustSummary(visits, verified, impostor);
  const Icon = ICONS[summary.mark];
  return (
    <span className={`trust-mark trust-${summary.mark}`} title={summary.tooltip} aria-label={`${summary.text} vérifiées (${NAMES[summary.mark]}). ${summary.tooltip}`}>
      <Icon size={15} aria-hidden="true" />
      {summary.text}
    </span>
  );
}
