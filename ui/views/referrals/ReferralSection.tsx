import { memo } from 'react';
import { useDashboardStore } from '../../state/store';
import { activeSiteOf } from '../activeSite';
import { CardBoundary } from '../CardBoundary';
import { CardTitle } from '../CardTitle';
import { ErrorAlert } from '../ErrorAlert';
import type { ReferralFigures } from './loadReferrals';
import { LandingPagesTable } from './LandingPagesTable';
import { OperatorReturnTable } from './OperatorReturnTable';
import { REFERRAL_CARD_LABEL } from './ReferralCard';
import { referralExports } from './referralExports';
import { NOT_PUBLISHED } from './referralTexts';
import { SourcesTable } from './SourcesTable';

/**
 * The dashboard's section on the visitors AI assistants sent: per operator,
 * its crawlers' pages against its visitors first, then their sources and the
 * pages they arrived on. A failure here is said here: the rest of the
 * dashboard stands.
 */
export const ReferralSection = memo(function ReferralSection({ figures }: { figures: ReferralFigures }) {
  const site = useDashboardStore(activeSiteOf);
  const range = useDashboardStore((state) => state.dateRange);
  const report = figures.state === 'ready' ? figures.report : null;
  const exports = site ? referralExports({ site, range }, report) : null;
  return (
    <section className="referrals-section" aria-label={REFERRAL_CARD_LABEL}>
      <h2 className="section-heading">{REFERRAL_CARD_LABEL}</h2>
      {figures.state === 'unsupported' && (
        <div className="alert alert-info" role="status">
          {NOT_PUBLISHED}
        </div>
      )}
      <ErrorAlert message={figures.state === 'failed' ? figures.message : null} />
      <div className="table-card operator-return-card">
        <CardTitle title="Pages explorées par visiteur envoyé" exports={exports?.operators ?? []} disabled={!exports} />
        <div className="table-container">
          <CardBoundary resetKey={report}>
            <OperatorReturnTable report={report} />
          </CardBoundary>
        </div>
      </div>
      <div className="tables-grid">
        <div className="table-card">
          <CardTitle title="Sources" exports={exports?.sources ?? []} disabled={!exports} />
          <div className="table-container">
            <CardBoundary resetKey={report}>
              <SourcesTable report={report} range={range} />
            </CardBoundary>
          </div>
        </div>
        <div className="table-card">
          <CardTitle title="Pages d’arrivée" exports={exports?.pages ?? []} disabled={!exports} />
          <div className="table-container">
            <CardBoundary resetKey={report}>
              <LandingPagesTable report={report} />
            </CardBoundary>
          </div>
        </div>
      </div>
    </section>
  );
});
