import type { CSSProperties } from 'react';
import { tooltipText, truncateForDisplay } from '../format';
import { textOf } from './recordValues';

/**
 * A text from a site, cut for display with the whole text in its tooltip.
 * The element carries the theme's one-line ellipsis, so it never widens its cell.
 * `title` replaces the tooltip when it has more to say than the text.
 */
export function SiteText({ value, className, style, title }: { value: unknown; className?: string; style?: CSSProperties; title?: string }) {
  const text = textOf(value);
  const shown = truncateForDisplay(text);
  return (
    <span className={className ? `site-text ${className}` : 'site-text'} title={title ?? tooltipText(text)} style={style}>
      {shown}
    </span>
  );
}
