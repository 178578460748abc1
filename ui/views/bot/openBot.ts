import { createContext, useContext } from 'react';

/**
 * Opens a bot's page, on the active site or on the site named (the overview
 * lists several). Given by the frame; outside it (a table drawn alone) it is
 * null and bot names stay plain text.
 */
export type OpenBot = (name: string, siteId?: string) => void;

export const OpenBotContext = createContext<OpenBot | null>(null);

export function useOpenBot(): OpenBot | null {
  return useContext(OpenBotContext);
}
