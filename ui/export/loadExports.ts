// The export writers are loaded with the first export, not with the page:
// most sessions never export, and the first drawing waits for none of it.

export type RecordCsv = typeof import('./recordCsv');

export const loadRecordCsv = (): Promise<RecordCsv> => import('./recordCsv');

export const loadChartPng = (): Promise<typeof import('./chartPng')> => import('./chartPng');
