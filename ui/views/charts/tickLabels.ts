export interface PlacedLabel {
  /** Index of the tick whose label is shown. */
  index: number;
  /** Centre of the label, which may sit inward of its tick at the ends of the axis. */
  x: number;
}

/**
 * Chooses which tick labels of a horizontal axis to show so that none
 * overlaps another. Labels are taken from the last one backwards: the last is
 * always shown, moved inward when it would pass the end of the axis; an
 * earlier label is left out when it would come closer than `gap` pixels to
 * the next shown one or pass the start of the axis. The first label is moved
 * inward instead of left out, as long as it then keeps its distance.
 */
export function placeTickLabels(
  positions: readonly number[],
  widths: readonly number[],
  start: number,
  end: number,
  gap = 5,
): PlacedLabel[] {
  const placed: PlacedLabel[] = [];
  let limit = Infinity;
  for (let i = positions.length - 1; i >= 0; i--) {
    const half = widths[i] / 2;
    let x = positions[i];
    if (i === positions.length - 1) {
      x = Math.min(x, end - half);
    } else if (x - half < start) {
      if (i !== 0) continue;
      x = start + half;
    }
    if (x + half + gap > limit) continue;
    placed.push({ index: i, x });
    limit = x - half;
  }
  return placed.reverse();
}
