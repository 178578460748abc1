import { expect, test } from 'vitest';
import { afterLoad } from '../../state/siteHealth';
import { siteStateText } from './siteStateText';

const AT = new Date(2026, 11, 16, 9, 5).getTime();
const MIN = 60_000;
const ok = afterLoad(undefined, true, AT);

test.each([
  ['a key not read yet', 'waiting', ok, 0, 'pending', 'Clé dans le trousseau, pas encore chargé'],
  ['a key the keychain does not have', 'missing', ok, 0, 'error', 'Clé absente du trousseau\u202F: saisissez-la avec le crayon'],
  ['a keychain that failed', 'unavailable', ok, 0, 'error', 'Trousseau inaccessible\u202F: la clé n’a pas pu être lue'],
  ['nothing loaded yet', undefined, undefined, 0, 'pending', 'Pas encore chargé depuis le démarrage'],
  ['loaded just now', undefined, ok, 20_000, 'ok', 'À jour, à l’instant'],
  ['loaded two minutes ago', undefined, ok, 2 * MIN + 59_000, 'ok', 'À jour, il y a 2\u202Fmin'],
  ['loaded three hours ago', undefined, ok, 3 * 60 * MIN, 'ok', 'À jour, il y a 3\u202Fh'],
  ['loaded yesterday', undefined, ok, 26 * 60 * MIN, 'ok', 'À jour, le 16/12/2026 à 09:05'],
  // A failure keeps the time of the last success.
  ['failing since a success', undefined, afterLoad(ok, false, AT + MIN), 5 * MIN, 'error', 'Injoignable, dernières données reçues il y a 5\u202Fmin'],
  ['failing from the start', undefined, afterLoad(undefined, false, AT), MIN, 'error', 'Injoignable depuis le démarrage'],
] as const)('%s', (_case, keyState, health, elapsed, tone, text) => {
  expect(siteStateText(keyState, health, AT + elapsed)).toEqual({ tone, text });
});
