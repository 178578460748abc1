import type { MonitorStats } from '../../api/records';
import { exportFileName } from '../../export/fileName';
import { loadRecordCsv, type RecordCsv } from '../../export/loadExports';
import type { ExportItem } from '../ExportMenu';

interface Target {
  site: { name: string; url?: string };
  /** The range the records were loaded for. */
  range: { start: string; end: string };
}

function csvItem({ site, range }: Target, what: string, build: (csv: RecordCsv) => string): ExportItem {
  return {
    label: 'Tableau (CSV)',
    fileName: () => exportFileName(site, what, range, 'csv'),
    content: async () => build(await loadRecordCsv()),
  };
}

/** The dashboard's exports of one set of records; none while there are no records. */
export function dashboardExports(target: Target | null, stats: MonitorStats | null) {
  if (!target || !stats) return null;
  return {
    topBots: [csvItem(target, 'top-robots', (csv) => csv.topBotsCsv(stats))],
    topPages: [csvItem(target, 'top-pages', (csv) => csv.topPagesCsv(stats))],
    daily: [{ ...csvItem(target, 'serie-quotidienne', (csv) => csv.dailySeriesCsv(stats)), label: 'Série quotidienne (CSV)' }],
    categories: [csvItem(target, 'categories', (csv) => csv.categoriesCsv(stats))],
    png: (what: string) => () => exportFileName(target.site, what, target.range, 'png'),
    /** The evolution chart's series in another step than the day ("par semaine"). */
    series: (step: string, build: (csv: RecordCsv) => string) => ({ ...csvItem(target, `serie-par-${step}`, build), label: `Série par ${step} (CSV)` }),
  };
}
