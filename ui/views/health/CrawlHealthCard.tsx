import { memo } from 'react';
import { HeartPulse } from 'lucide-react';
import type { MonitorStats } from '../../api/records';
import { errorPages, statusShares } from './crawlHealth';
import { ErrorPagesTable } from './ErrorPagesTable';
import { StatusShares } from './StatusShares';

/**
 * Crawl health: the share of redirects and errors the crawlers were
 * answered, and the pages most often in error. Nothing is drawn for a site
 * whose plugin keeps no status.
 */
export const CrawlHealthCard = memo(function CrawlHealthCard({ stats }: { stats: MonitorStats | null }) {
  const shares = statusShares(stats);
  if (!shares) return null;
  return (
    <section className="table-card crawl-health" aria-label="Santé de l’exploration">
      <div className="card-title">
        <h3>
          <HeartPulse size={18} aria-hidden="true" /> Santé de l’exploration
        </h3>
      </div>
      <StatusShares shares={shares} classes={['3xx', '4xx', '5xx']} />
      <h4 className="card-subtitle">Pages en erreur</h4>
      <div className="table-container">
        <ErrorPagesTable pages={errorPages(stats)} />
      </div>
    </section>
  );
});
