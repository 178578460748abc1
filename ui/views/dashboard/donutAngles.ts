export interface SliceAngles {
  /** Degrees counter-clockwise from 3 o'clock. */
  start: number;
  end: number;
}

/**
 * Where each slice of the donut runs, in list order, counter-clockwise from
 * 3 o'clock. Every non-zero slice is followed by a gap of `padding` degrees
 * and the non-zero slices share what is left in proportion to their values;
 * a zero slice spans nothing where the one before it ends. A single slice is
 * the whole ring, without a gap. Nothing to share leaves every slice empty.
 */
export function donutAngles(values: readonly number[], padding = 2): SliceAngles[] {
  const usable = values.map((value) => (Number.isFinite(value) && value > 0 ? value : 0));
  const total = usable.reduce((sum, value) => sum + value, 0);
  const gap = values.length > 1 ? padding : 0;
  const shared = 360 - usable.filter((value) => value > 0).length * gap;
  const angles: SliceAngles[] = [];
  let end = 0;
  usable.forEach((value, i) => {
    const start = i === 0 || value === 0 ? end : end + gap;
    end = total > 0 ? start + (shared * value) / total : start;
    angles.push({ start, end });
  });
  return angles;
}
