import { BellOff } from 'lucide-react';
import type { Site } from '../../state/site';
import { BotLink } from '../bot/BotLink';
import { SiteText } from '../SiteText';
import type { SiteSummary } from './siteSummary';

/** Bots named per site at most; the rest are counted. */
const SHOWN = 12;

/** The summaries the rows have, by site id. */
export function summariesOf(sites: readonly Site[], rowOf: (site: Site) => { state: string; summary?: SiteSummary }): Map<string, SiteSummary> {
  const summaries = new Map<string, SiteSummary>();
  for (const site of sites) {
    const row = rowOf(site);
    if (row.state === 'ok' && row.summary) summaries.set(site.id, row.summary);
  }
  return summaries;
}

/**
 * The bots that stopped visiting, per site: seen in the period before, not
 * in this one. Each opens its page on that site. Drawn once a site has some.
 */
export function SilentBotsCard({ sites, summaries }: { sites: readonly Site[]; summaries: ReadonlyMap<string, SiteSummary> }) {
  const listed = sites.filter((site) => (summaries.get(site.id)?.silent.length ?? 0) > 0);
  if (listed.length === 0) return null;
  return (
    <section className="table-card silent-bots" aria-label="Robots silencieux">
      <div className="card-title">
        <h3>
          <BellOff size={18} aria-hidden="true" /> Robots silencieux
        </h3>
      </div>
      <p className="card-note">Vus sur la période précédente, plus aucune visite sur celle-ci.</p>
      <ul className="silent-list">
        {listed.map((site) => {
          const names = summaries.get(site.id)!.silent;
          return (
            <li key={site.id} data-site-id={site.id}>
              <span className="silent-site">
                <SiteText value={site.name === '' ? site.url : site.name} />
              </span>
              <span className="silent-names">
                {names.slice(0, SHOWN).map((name, i) => (
                  <span key={i} className="silent-name">
                    <BotLink name={name} siteId={site.id}>
                      <SiteText value={name} />
                    </BotLink>
                  </span>
                ))}
                {names.length > SHOWN && <span className="silent-more">… et {names.length - SHOWN} autres</span>}
              </span>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
