import { useEffect, useMemo, useRef } from 'react';
import { neutraliseControls } from '../../format';
import { linesFor } from './robotsLines';

interface Props {
  content: string;
  /** The token whose lines are marked, '' for a bot that follows "*"; null marks none. */
  token: string | null;
  /** Who the marked lines are for, said above the text. */
  botName: string | null;
}

/**
 * The robots.txt as the site serves it, line by line in a monospace panel,
 * with the lines the selected crawler obeys marked and brought into view.
 */
export function RobotsText({ content, token, botName }: Props) {
  const lines = useMemo(() => content.split(/\r\n|\r|\n/), [content]);
  const marked = useMemo(() => (token === null ? new Set<number>() : linesFor(content, token)), [content, token]);
  const panel = useRef<HTMLPreElement>(null);

  useEffect(() => {
    const first = panel.current?.querySelector<HTMLElement>('.robots-line.applies');
    // Inside the panel only: the page itself must not jump.
    if (first && panel.current) panel.current.scrollTop = Math.max(0, first.offsetTop - panel.current.offsetTop - 24);
  }, [marked]);

  return (
    <div className="robots-text">
      <p className="robots-text-legend">
        {botName === null
          ? 'Choisissez un robot dans le tableau pour marquer les lignes qui s’appliquent à lui.'
          : marked.size === 0
            ? `Aucune ligne ne s’applique à ${botName}\u202F: il peut explorer tout le site.`
            : `Lignes qui s’appliquent à ${botName}`}
      </p>
      <pre ref={panel} className="robots-content" aria-label="Contenu du robots.txt">
        {content === '' ? (
          <span className="robots-line empty">(robots.txt vide)</span>
        ) : (
          lines.map((line, i) => (
            // The line break stays in the text, so that what is copied from the panel is the file.
            <span key={i} className={marked.has(i) ? 'robots-line applies' : 'robots-line'}>
              {`${neutraliseControls(line)}\n`}
            </span>
          ))
        )}
      </pre>
    </div>
  );
}
