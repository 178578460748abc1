import { Check, CircleAlert } from 'lucide-react';
import type { TestResult } from './useConnectionTest';

/** What the last connection test or check of a site form said; nothing before the first. */
export function TestResultBox({ result }: { result: TestResult }) {
  if (result.status === 'none') return null;
  return (
    <div className={`test-result ${result.status}`} role="status">
      {result.status === 'success' ? <Check size={18} /> : <CircleAlert size={18} />}
      {result.message}
    </div>
  );
}
