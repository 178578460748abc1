import type { Visit } from '../../api/visits';

const SITE_TIME = /^(\d{4}-\d{2}-\d{2})[ T](\d{2}):(\d{2}):(\d{2})$/;
const UTC_TIME = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z$/;

/** The visit's offset from UTC in minutes, from its two times; null when either is missing or malformed. */
function offsetOf(visit: Visit): { day: string; clock: string; minutes: number; instant: number } | null {
  const local = SITE_TIME.exec(visit.visited_at);
  const utc = visit.visited_at_utc;
  if (!local || typeof utc !== 'string' || !UTC_TIME.test(utc)) return null;
  const [, day, hours, minutes, seconds] = local;
  const wall = Date.parse(`${day}T${hours}:${minutes}:${seconds}Z`);
  const instant = Date.parse(utc);
  if (Number.isNaN(wall) || Number.isNaN(instant)) return null;
  return { day, clock: `${hours}:${minutes}:${seconds}`, minutes: Math.round((wall - instant) / 60000), instant };
}

/** "UTC+2", "UTC-3", "UTC+5:30". */
function offsetLabel(minutes: number): string {
  const sign = minutes < 0 ? '-' : '+';
  const whole = Math.abs(minutes);
  const rest = whole % 60;
  return `UTC${sign}${Math.floor(whole / 60)}${rest ? `:${String(rest).padStart(2, '0')}` : ''}`;
}

/**
 * For each visit, its offset from UTC where its local time is ambiguous,
 * else null. When the clocks go back, the site's local times of one hour
 * occur twice: a day whose visits come under two offsets has such an hour,
 * from the first local time after the change to the last one before it.
 * The page doesn't know the site's time zone; the visits themselves show
 * where that hour lies.
 */
export function ambiguousOffsets(visits: readonly Visit[]): Array<string | null> {
  const offsets = visits.map(offsetOf);
  interface Day { high: number; low: number; lastHigh: number; firstLow: number; before: string; after: string }
  const byDay = new Map<string, Day>();
  for (const offset of offsets) {
    if (!offset) continue;
    const day = byDay.get(offset.day);
    if (!day) byDay.set(offset.day, { high: offset.minutes, low: offset.minutes, lastHigh: -Infinity, firstLow: Infinity, before: '', after: '' });
    else {
      day.high = Math.max(day.high, offset.minutes);
      day.low = Math.min(day.low, offset.minutes);
    }
  }
  for (const offset of offsets) {
    const day = offset && byDay.get(offset.day);
    if (!offset || !day || day.high === day.low) continue;
    // The offset before the change, its last moment and latest local time;
    // the offset after it, its first moment and earliest local time.
    if (offset.minutes === day.high) {
      day.lastHigh = Math.max(day.lastHigh, offset.instant);
      if (offset.clock > day.before) day.before = offset.clock;
    }
    if (offset.minutes === day.low) {
      day.firstLow = Math.min(day.firstLow, offset.instant);
      if (day.after === '' || offset.clock < day.after) day.after = offset.clock;
    }
  }
  return offsets.map((offset) => {
    const day = offset && byDay.get(offset.day);
    // Only clocks going back repeat local times: the higher offset ends before the lower one starts.
    if (!offset || !day || day.high === day.low || day.lastHigh >= day.firstLow) return null;
    return offset.clock >= day.after && offset.clock <= day.before ? offsetLabel(offset.minutes) : null;
  });
}
