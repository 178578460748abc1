const SITE_TIME = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})(?::(\d{2}))?$/;

/**
 * A visit's time as the site wrote it ("yyyy-MM-dd HH:mm:ss" in its own time
 * zone), written the French way: "dd/MM/yyyy HH:mm:ss". The digits are moved,
 * never read as an instant, so the clock shown is the site's and not the
 * computer's. Any other text is returned as it came.
 */
export function visitTime(text: string): string {
  const match = SITE_TIME.exec(text);
  if (!match) return text;
  const [, year, month, day, hours, minutes, seconds = '00'] = match;
  return `${day}/${month}/${year} ${hours}:${minutes}:${seconds}`;
}
