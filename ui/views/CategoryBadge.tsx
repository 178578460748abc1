import { tooltipText } from '../format';
import { categoryColor, categoryHelp } from './categories';
import { SiteText } from './SiteText';
import { textOf } from './recordValues';

/** A category's label in its colour; its tooltip says what the category means. */
export function CategoryBadge({ category, label }: { category: unknown; label: unknown }) {
  const help = categoryHelp(category);
  return (
    <SiteText
      className="category-badge"
      value={label}
      style={{ background: categoryColor(category) }}
      title={help ? `${tooltipText(textOf(label))}\u202F: ${help}` : undefined}
    />
  );
}
