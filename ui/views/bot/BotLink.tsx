import type { ReactNode } from 'react';
import { isFilterText } from '../visits/visitFilter';
import { useOpenBot } from './openBot';

/**
 * A bot's name that opens its page. A name that is not a text, or too long
 * to ask a site about (it sent something odd), stays plain.
 */
export function BotLink({ name, siteId, children }: { name: unknown; siteId?: string; children: ReactNode }) {
  const openBot = useOpenBot();
  if (!openBot || !isFilterText(name)) return <>{children}</>;
  return (
    <button type="button" className="link-button" onClick={() => openBot(name, siteId)}>
      {children}
    </button>
  );
}
