import { useCallback, useEffect, useRef, useState } from 'react';
import { monitorClient } from '../../api/monitorClient';
import { testSiteConnection, type KeySource } from './connectionTest';

export type TestStatus = 'none' | 'success' | 'error';

export interface TestResult {
  status: TestStatus;
  message: string;
}

const NO_RESULT: TestResult = { status: 'none', message: '' };

/**
 * A site form's connection test: whether one runs and what the last one said.
 * A test still running when the form goes away finishes unseen.
 */
export function useConnectionTest() {
  const [testing, setTesting] = useState(false);
  const [result, setResult] = useState<TestResult>(NO_RESULT);
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  /** Runs on the values given (those of the moment the button was pressed); `named` gets the site's own name on success. */
  const run = useCallback(async (url: string, key: KeySource, named?: (siteName: string) => void): Promise<void> => {
    const outcome = await testSiteConnection(monitorClient, url, key, () => {
      setTesting(true);
      setResult(NO_RESULT);
    });
    if (!mounted.current) return;
    setResult({ status: outcome.status, message: outcome.message });
    if (outcome.siteName !== null) named?.(outcome.siteName);
    setTesting(false);
  }, []);

  const show = useCallback((status: TestStatus, message: string) => setResult({ status, message }), []);
  const clear = useCallback(() => setResult(NO_RESULT), []);

  return { testing, result, run, show, clear };
}
