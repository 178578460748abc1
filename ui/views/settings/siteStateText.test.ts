import { expect, test } from 'vitest';
import { afterLoad } from '../../state/siteHealth';
import { siteStateText } from './siteStateText';

test('a failure keeps the time of the last success; the key comes before the load', () => {
  const at = new Date(2026, 11, 16, 9, 5).getTime();
  const ok = afterLoad(undefined, true, at);
  const failed = afterLoad(ok, false, at + 60_000);
  expect(siteStateText(undefined, ok)).toEqual({ tone: 'ok', text: 'Joignable · dernier chargement réussi le 16/12/2026 à 09:05' });
  expect(siteStateText(undefined, failed)).toEqual({ tone: 'error', text: 'Injoignable · dernier chargement réussi le 16/12/2026 à 09:05' });
  expect(siteStateText(undefined, afterLoad(undefined, false, at))).toEqual({ tone: 'error', text: 'Injoignable' });
  expect(siteStateText(undefined, undefined).tone).toBe('pending');
  expect(siteStateText('waiting', ok)).toEqual({ tone: 'pending', text: 'Trousseau en attente' });
  expect(siteStateText('unavailable', ok).tone).toBe('error');
});
