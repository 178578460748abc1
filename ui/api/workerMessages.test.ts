import { expect, test } from 'vitest';
import { createPieceJoiner, replyPieces } from './workerMessages';

// A record handed back in pieces must come out exactly as it went in, lists in order and members in place.
test.each([
  ['a record with long lists', { total_visits: 3, by_day: [], top_urls: Array.from({ length: 500 }, (_, i) => ({ url: `/${'u'.repeat(i)}`, count: i })), by_bot: [{ bot_name: 'b', count: 1 }] }],
  ['a list as the answer', [1, 2, 3]],
  ['null', null],
  ['a text', 'x'],
])('%s', (_case, record) => {
  const replies = replyPieces(7, record, 4096);
  const joiner = createPieceJoiner();
  for (const reply of replies.slice(0, -1)) {
    if (!('list' in reply)) throw new Error('only the last reply ends the record');
    expect(reply.json.length).toBeLessThan(4096 + 700);
    joiner.add(reply);
  }
  const last = replies.at(-1)!;
  if (!('ok' in last) || !last.ok) throw new Error('the last reply carries the record');
  const joined = joiner.finish(last.json);
  expect(joined).toEqual(record);
  expect(JSON.stringify(joined)).toBe(JSON.stringify(record));
});
