import type { PeriodComparison } from '../../api/records';
import { exportFileName } from '../../export/fileName';
import { comparisonCsv } from '../../export/recordCsv';
import type { ExportItem } from '../ExportMenu';

/**
 * The comparison's exports. Their names carry the span of both periods, from
 * the start of period 1 to the end of period 2, as the site answered them.
 */
export function compareExports(site: { name: string; url?: string }, comparison: PeriodComparison) {
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  const range = { start: text(comparison.period1?.start), end: text(comparison.period2?.end) };
  const csv = (what: string, of: 'by_category' | 'by_bot'): ExportItem[] => [
    {
      label: 'Tableau (CSV)',
      fileName: () => exportFileName(site, what, range, 'csv'),
      content: () => comparisonCsv(comparison, of),
    },
  ];
  return {
    categories: csv('comparaison-categories', 'by_category'),
    bots: csv('comparaison-robots', 'by_bot'),
    pngName: () => exportFileName(site, 'comparaison-graphique', range, 'png'),
  };
}
