import type { ReferralReport } from '../../api/records';
import { exportFileName } from '../../export/fileName';
import { loadRecordCsv, type RecordCsv } from '../../export/loadExports';
import type { ExportItem } from '../ExportMenu';

interface Target {
  site: { name: string; url?: string };
  /** The range the report was loaded for. */
  range: { start: string; end: string };
}

/** The referral section's exports of one report; none while there is none. */
export function referralExports({ site, range }: Target, report: ReferralReport | null) {
  if (!report) return null;
  const csv = (label: string, what: string, build: (writers: RecordCsv) => string): ExportItem => ({
    label,
    fileName: () => exportFileName(site, what, range, 'csv'),
    content: async () => build(await loadRecordCsv()),
  });
  return {
    sources: [
      csv('Tableau (CSV)', 'visiteurs-ia-sources', (writers) => writers.referralSourcesCsv(report)),
      csv('Série quotidienne (CSV)', 'visiteurs-ia-serie-quotidienne', (writers) => writers.referralDailyCsv(report)),
    ],
    pages: [csv('Tableau (CSV)', 'visiteurs-ia-pages', (writers) => writers.landingPagesCsv(report))],
    operators: [csv('Tableau (CSV)', 'pages-par-visiteur-ia', (writers) => writers.operatorReturnCsv(report))],
  };
}
