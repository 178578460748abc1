/**
 * A figure shown exactly as computed: the shortest decimal text that reads
 * back as the same number (point separator, no grouping, exponent form only
 * below 1e-6 or from 1e21 up), which is what `String` gives. A text is
 * returned unchanged; nothing, and a number that is not finite, give the
 * empty text, so a missing percentage leaves only its "%" on screen.
 */
export function formatRaw(value: number | string | null | undefined): string {
  if (typeof value === 'string') return value;
  if (typeof value !== 'number' || !Number.isFinite(value)) return '';
  return String(value);
}
