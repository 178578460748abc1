import { Bot } from 'lucide-react';
import { truncateForDisplay } from '../../format';
import { isFilterText } from '../visits/visitFilter';
import { useOpenBot } from './openBot';

/** Opens the page of the bot a list is narrowed to. */
export function BotPageButton({ name }: { name: string }) {
  const openBot = useOpenBot();
  if (!openBot || !isFilterText(name)) return null;
  return (
    <button type="button" className="btn btn-secondary bot-page-button" onClick={() => openBot(name)} title={`Page de ${truncateForDisplay(name)}`}>
      <Bot size={16} aria-hidden="true" />
      <span className="site-text">Page de {truncateForDisplay(name)}</span>
    </button>
  );
}
