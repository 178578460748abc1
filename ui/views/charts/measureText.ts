/** Size of the text of chart axes and labels, in pixels. */
export const CHART_FONT_SIZE = 12;
const FONT = `${CHART_FONT_SIZE}px -apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif`;
// Where no canvas can measure (the page tests), an average glyph width.
const AVERAGE_GLYPH = 0.6 * CHART_FONT_SIZE;

let context: CanvasRenderingContext2D | null | undefined;

/** Width of a chart text in the chart font, for laying out labels before they are drawn. */
export function textWidth(text: string): number {
  if (context === undefined) {
    try {
      context = document.createElement('canvas').getContext('2d');
      if (context) context.font = FONT;
    } catch {
      context = null;
    }
  }
  const measured = context?.measureText(text).width;
  return typeof measured === 'number' && measured > 0 ? measured : text.length * AVERAGE_GLYPH;
}
