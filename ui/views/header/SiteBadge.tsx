import { Globe } from 'lucide-react';
import { tooltipText, truncateForDisplay } from '../../format';

/** The site a view shows, beside its title: the name cut to a readable length, name and address whole on hover. */
export function SiteBadge({ site }: { site: { name: string; url: string } }) {
  return (
    <span className="site-badge" title={tooltipText(`${site.name}\n${site.url}`)}>
      <Globe size={14} />
      <span className="site-badge-name">{truncateForDisplay(site.name)}</span>
    </span>
  );
}
