import type { LucideIcon } from 'lucide-react';

/** What a view that reads one site shows when none is active. */
export function NoSiteSelected({ Icon, hint }: { Icon: LucideIcon; hint: string }) {
  return (
    <div className="dashboard-empty">
      <Icon size={64} />
      <h2>Aucun site sélectionné</h2>
      <p>{hint}</p>
    </div>
  );
}
