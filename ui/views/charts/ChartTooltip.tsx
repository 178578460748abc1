import { useRef } from 'react';
import { CHART_HEIGHT } from '../chartFormat';

export interface TooltipLine {
  text: string;
  color: string;
}

interface Props {
  /** The point the box keeps beside, in the chart area's pixels; null hides the box. */
  anchor: { x: number; y: number } | null;
  heading?: string;
  lines: readonly TooltipLine[];
  areaWidth: number;
  /** Height of the plot the box belongs to: past its middle the box goes above the anchor. */
  areaHeight?: number;
}

const OFFSET = 10;

/**
 * The box beside the pointer (or the keyboard's day): right of and below its
 * anchor, or left of (above) it in the right (lower) half of the chart, so it
 * stays inside. The flip is done with percentages of the box's own size, so
 * placing it never makes the engine lay the page out in the middle of a
 * pointer move. It glides to a new place over 400 ms (the style sheet's
 * transition), but appears where it belongs rather than gliding in.
 */
export function ChartTooltip({ anchor, heading, lines, areaWidth, areaHeight = CHART_HEIGHT }: Props) {
  const shown = anchor !== null && lines.length > 0;
  const wasShown = useRef(false);
  const glide = shown && wasShown.current;
  wasShown.current = shown;

  let transform = 'translate(0px, 0px)';
  if (anchor) {
    const x = anchor.x > areaWidth / 2 ? `calc(${Math.round(anchor.x - OFFSET)}px - 100%)` : `${Math.round(anchor.x + OFFSET)}px`;
    const y = anchor.y > areaHeight / 2 ? `calc(${Math.round(anchor.y - OFFSET)}px - 100%)` : `${Math.round(anchor.y + OFFSET)}px`;
    transform = `translate(${x}, ${y})`;
  }
  return (
    <div
      className="chart-tooltip"
      role="status"
      style={{ visibility: shown ? 'visible' : 'hidden', transform, transition: glide ? undefined : 'none' }}
    >
      {shown && (
        <>
          {heading !== undefined && <p className="chart-tooltip-label">{heading}</p>}
          <ul>
            {lines.map((line, i) => (
              <li key={i} className="chart-tooltip-item" style={{ color: line.color }}>
                {line.text}
              </li>
            ))}
          </ul>
        </>
      )}
    </div>
  );
}
