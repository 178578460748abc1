import { neutraliseControls } from '../format/displayText';
// CSV as a French spreadsheet opens it without an import dialog: UTF-8 with a
// byte-order mark (without it the text is read as Windows-1252), ";" between
// fields since "," is the decimal separator, and numbers with a decimal comma
// and no grouping, so they stay numbers once opened.

/** A cell: text as is, a number, or nothing (an empty cell). */
export type CsvCell = string | number | null | undefined;

const BOM = '\uFEFF';
const SEPARATOR = ';';
const LINE_END = '\r\n';

/**
 * A number as the spreadsheet reads it: "1234,5", never "1 234,5" or "1.2e+21".
 * A value that is not a finite number leaves the cell empty.
 */
export function csvNumber(value: number): string {
  if (!Number.isFinite(value)) return '';
  // Plain notation even for very large or very small values; at most 15
  // significant digits, which is what a spreadsheet keeps anyway.
  const text = Math.abs(value) >= 1e21 || (value !== 0 && Math.abs(value) < 1e-6)
    ? value.toLocaleString('en-US', { useGrouping: false, maximumSignificantDigits: 15 })
    : String(value);
  return text.replace('.', ',');
}

/**
 * Text whose first character makes a spreadsheet read it as a formula gets a
 * leading apostrophe: bot names and addresses come from the sites' visitors,
 * and "=HYPERLINK(…)" in a user agent must open as text, not as a live link.
 */
function neutralised(text: string): string {
  return /^[=+\-@\t\r]/.test(text) ? `'${text}` : text;
}

function quoted(text: string): string {
  return /[;"\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

function cellText(cell: CsvCell): string {
  if (typeof cell === 'number') return csvNumber(cell);
  if (typeof cell === 'string') return quoted(neutralised(neutraliseControls(cell)));
  return '';
}

/** Rows as lines of the file, each with its line end: what a file written in pieces appends. */
export function csvLines(rows: readonly (readonly CsvCell[])[]): string {
  return rows.map((row) => row.map(cellText).join(SEPARATOR) + LINE_END).join('');
}

/** The whole file's text: the byte-order mark, the header line, then one line per row. */
export function buildCsv(headers: readonly string[], rows: readonly (readonly CsvCell[])[]): string {
  return BOM + csvLines([headers, ...rows]);
}
