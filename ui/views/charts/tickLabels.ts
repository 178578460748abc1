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

/**
 * Like placeTickLabels, for a time axis whose `anchors` (the first label of
 * each year, which carries the year) come first: they are placed from the
 * last one backwards, an anchor that would touch a later one being left
 * out, then the other labels from the last one backwards wherever they keep
 * `gap` pixels from every shown label, and only after a shown anchor (a
 * label whose year went unsaid is not shown). The first and last labels are
 * moved inward rather than past the ends of the axis; any other that would
 * pass an end is left out.
 */
export function placeAnchoredLabels(
  positions: readonly number[],
  widths: readonly number[],
  anchors: ReadonlySet<number>,
  start: number,
  end: number,
  gap = 5,
): PlacedLabel[] {
  const shown: { index: number; left: number; right: number; x: number }[] = [];
  const last = positions.length - 1;
  const tryPlace = (i: number): boolean => {
    const half = widths[i] / 2;
    let x = positions[i];
    if (x - half < start) {
      if (i !== 0 && !anchors.has(i)) return false;
      x = start + half;
    }
    if (x + half > end) {
      if (i !== last && !anchors.has(i)) return false;
      x = end - half;
    }
    const [left, right] = [x - half, x + half];
    if (shown.some((other) => left < other.right + gap && right + gap > other.left)) return false;
    shown.push({ index: i, left, right, x });
    return true;
  };
  const sorted = [...anchors].sort((a, b) => b - a);
  const placedAnchors = new Set(sorted.filter(tryPlace));
  for (let i = last; i >= 0; i--) {
    // The year's own anchor: the latest at or before this label (anchors are sorted latest first).
    const anchor = sorted.find((a) => a <= i);
    if (anchors.has(i) || (anchor !== undefined && !placedAnchors.has(anchor))) continue;
    tryPlace(i);
  }
  return shown.sort((a, b) => a.index - b.index).map(({ index, x }) => ({ index, x }));
}
