/**
 * CSS's "ease" curve, cubic-bezier(.25, .1, .25, 1), for the charts' own
 * animations: the same feel as the page's transitions. Solved for x by Newton
 * steps with a bisection fallback, as browsers do.
 */
const P1X = 0.25;
const P1Y = 0.1;
const P2X = 0.25;
const P2Y = 1;

const cx = 3 * P1X;
const bx = 3 * (P2X - P1X) - cx;
const ax = 1 - cx - bx;
const cy = 3 * P1Y;
const by = 3 * (P2Y - P1Y) - cy;
const ay = 1 - cy - by;

const curveX = (s: number) => ((ax * s + bx) * s + cx) * s;
const curveY = (s: number) => ((ay * s + by) * s + cy) * s;
const slopeX = (s: number) => (3 * ax * s + 2 * bx) * s + cx;

function solveX(x: number): number {
  let s = x;
  for (let i = 0; i < 8; i++) {
    const error = curveX(s) - x;
    if (Math.abs(error) < 1e-6) return s;
    const slope = slopeX(s);
    if (Math.abs(slope) < 1e-6) break;
    s -= error / slope;
  }
  let low = 0;
  let high = 1;
  s = x;
  while (high - low > 1e-6) {
    if (curveX(s) < x) low = s;
    else high = s;
    s = (low + high) / 2;
  }
  return s;
}

/** Progress along the "ease" curve for a time fraction from 0 to 1. */
export function ease(t: number): number {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return curveY(solveX(t));
}

/** The value a fraction `t` of the way from `from` to `to`. */
export function mix(from: number, to: number, t: number): number {
  return from + (to - from) * t;
}
