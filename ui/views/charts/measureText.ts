/** Size of the text of chart axes and labels, in pixels: the page's own. */
export const CHART_FONT_SIZE = 16;
// Where no canvas can measure (the page tests), an average glyph width.
const AVERAGE_GLYPH = 0.6 * CHART_FONT_SIZE;

let context: CanvasRenderingContext2D | null | undefined;

function measuringContext(): CanvasRenderingContext2D | null {
  if (context !== undefined) return context;
  context = null;
  try {
    const candidate = document.createElement('canvas').getContext('2d');
    if (candidate) {
      candidate.font = `${CHART_FONT_SIZE}px ${getComputedStyle(document.body).fontFamily || 'sans-serif'}`;
      // A font the canvas refused leaves its default, which would measure too narrow.
      if (candidate.font.includes(`${CHART_FONT_SIZE}px`)) context = candidate;
    }
  } catch {
    context = null;
  }
  return context;
}

/** Width of a chart text in the chart font, for laying out labels before they are drawn. */
export function textWidth(text: string): number {
  const measured = measuringContext()?.measureText(text).width;
  return typeof measured === 'number' && measured > 0 ? measured : text.length * AVERAGE_GLYPH;
}

/** The text as drawn within `maxWidth`: whole when it fits, otherwise cut with an ellipsis. */
export function textWithin(text: string, maxWidth: number): string {
  if (textWidth(text) <= maxWidth) return text;
  const chars = [...text];
  let kept = chars.length;
  while (kept > 0 && textWidth(chars.slice(0, kept).join('') + '…') > maxWidth) kept -= 1;
  return chars.slice(0, kept).join('') + '…';
}
