import { parse } from 'csv-parse/sync';
import { describe, expect, test } from 'vitest';
import { buildCsv, csvNumber } from './csv';

/** Reads the file as a French spreadsheet would: ";" separated, BOM dropped. */
const readBack = (text: string): string[][] => parse(text, { delimiter: ';', bom: true, relax_column_count: false });

describe('buildCsv', () => {
  test('starts with the BOM, ends lines with CRLF and reads back cell for cell', () => {
    const text = buildCsv(['Robot', 'Visites'], [['Googlebot', 12], ['Bingbot', 3]]);
    expect(text.startsWith('\uFEFFRobot;Visites\r\n')).toBe(true);
    expect(new TextEncoder().encode(text).slice(0, 3)).toEqual(new Uint8Array([0xef, 0xbb, 0xbf]));
    expect(readBack(text)).toEqual([['Robot', 'Visites'], ['Googlebot', '12'], ['Bingbot', '3']]);
  });

  test('separators, quotes and line breaks inside text stay inside their cell', () => {
    // Names and addresses come from the sites' visitors and may hold anything.
    const hostile = [
      ['Bot "quoted"; v2', 'https://ex.fr/a;b?q="x"'],
      ['line\nbreak', 'café/été'],
      ['"', ';'],
    ];
    expect(readBack(buildCsv(['a', 'b'], hostile)).slice(1)).toEqual(hostile);
  });

  test('text a spreadsheet would run as a formula is kept as text', () => {
    const rows = readBack(buildCsv(['a'], [['=HYPERLINK("http://x","clic")'], ['+1'], ['@SUM(A1)'], ['-2+3'], ['a=b']]));
    expect(rows.slice(1).map((r) => r[0])).toEqual(["'=HYPERLINK(\"http://x\",\"clic\")", "'+1", "'@SUM(A1)", "'-2+3", 'a=b']);
  });

  test('control and direction characters never reach the file; a formula hidden behind one is still caught', () => {
    const rows = readBack(buildCsv(['a'], [['bot\u202egpj.exe'], ['\u0000=1+1'], ['x\u0007\u001b[2J']]));
    expect(rows.slice(1).map((r) => r[0])).toEqual(['bot\ufffdgpj.exe', '\ufffd=1+1', 'x\ufffd\ufffd[2J']);
  });

  test('numbers with a decimal comma and no grouping; missing values as empty cells', () => {
    const rows = readBack(buildCsv(['n'], [[1234567], [-12.5], [0.25], [null], [undefined], [Number.NaN], [Infinity]]));
    expect(rows.slice(1).map((r) => r[0])).toEqual(['1234567', '-12,5', '0,25', '', '', '', '']);
  });

  test.each([
    [1e21, '1000000000000000000000'],
    [1.5e-7, '0,00000015'],
    [123456789012, '123456789012'],
    [-0.5, '-0,5'],
  ])('csvNumber(%s) writes plain digits: %s', (value, text) => {
    expect(csvNumber(value)).toBe(text);
  });
});
