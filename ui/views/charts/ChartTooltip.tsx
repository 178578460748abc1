import { useLayoutEffect, useRef, useState } from 'react';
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
  /** The lowest the box may reach: the plot's bottom, so it never covers the legend. */
  areaHeight?: number;
}

const OFFSET = 10;

/**
 * The box beside the pointer (or the keyboard's day). It stays beside its
 * anchor inside the chart area, switching to the anchor's left near the right
 * edge, and glides to a new place over 400 ms (the style sheet's transition),
 * but appears where it belongs rather than gliding in from its last place.
 */
export function ChartTooltip({ anchor, heading, lines, areaWidth, areaHeight = CHART_HEIGHT }: Props) {
  const box = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ width: 0, height: 0 });
  const shown = anchor !== null && lines.length > 0;
  const wasShown = useRef(false);
  const glide = shown && wasShown.current;

  useLayoutEffect(() => {
    wasShown.current = shown;
    const element = box.current;
    if (!shown || !element) return;
    const width = element.offsetWidth;
    const height = element.offsetHeight;
    if (width !== size.width || height !== size.height) setSize({ width, height });
  });

  let x = 0;
  let y = 0;
  if (anchor) {
    x = anchor.x + OFFSET + size.width > areaWidth ? Math.max(0, anchor.x - OFFSET - size.width) : anchor.x + OFFSET;
    y = Math.max(0, Math.min(anchor.y + OFFSET, areaHeight - size.height));
  }
  return (
    <div
      ref={box}
      className="chart-tooltip"
      role="status"
      style={{
        visibility: shown ? 'visible' : 'hidden',
        transform: `translate(${Math.round(x)}px, ${Math.round(y)}px)`,
        transition: glide ? undefined : 'none',
      }}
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
