// What each keyed answer is read as, by name, so the same reading can run on
// the page's thread or in the worker (which is handed the name, not a function).
import { parseDatabaseInfo, parseMonitorStats, parsePeriodComparison, parseReferralReport } from './parseRecords';
import { parseRobotsRecord } from './robots';
import { parseVisitPage } from './visits';

export type AnswerKind = 'stats' | 'referrals' | 'visits' | 'robots' | 'comparison' | 'database' | 'raw';

/** Turns a parsed JSON answer into its record; `maxItems` bounds a page of visits. */
export function readAnswer(kind: AnswerKind, answer: unknown, maxItems?: number): unknown {
  switch (kind) {
    case 'stats':
      return parseMonitorStats(answer);
    case 'referrals':
      return parseReferralReport(answer);
    case 'visits':
      return parseVisitPage(answer, maxItems);
    case 'robots':
      return parseRobotsRecord(answer);
    case 'comparison':
      return parsePeriodComparison(answer);
    case 'database':
      return parseDatabaseInfo(answer);
    default:
      return answer;
  }
}
