// A chart's image: its SVG serialised on its own, drawn onto a canvas at twice
// its size and encoded as PNG. The style sheet does not travel with a lone
// SVG, so the few properties our charts take from it are written onto the
// copy's elements first, and the card's ground (white in the light theme) is laid under it.

const STYLED = ['fill', 'fill-opacity', 'stroke', 'stroke-width', 'stroke-dasharray', 'stroke-opacity', 'opacity',
  'font-family', 'font-size', 'font-weight', 'text-anchor', 'dominant-baseline', 'visibility', 'display'] as const;

const SCALE = 2;
// Axis labels may reach a little past the SVG's box (the page lets them
// overflow); the image keeps this margin around it so they are not cut.
const MARGIN = 16;

/** The colours an image is drawn with: its ground and its title's ink (the card's own, in either theme). */
export interface PngColours {
  ground: string;
  ink: string;
}

const LIGHT: PngColours = { ground: '#ffffff', ink: '#1a202c' };

/** The SVG's text, standalone: sizes set (with the margin), computed styles inlined, on the card's ground. */
export function standaloneSvg(svg: SVGSVGElement, ground = LIGHT.ground): { text: string; width: number; height: number } {
  const box = svg.getBoundingClientRect();
  const width = Math.max(1, Math.round(box.width || Number(svg.getAttribute('width')) || 1));
  const height = Math.max(1, Math.round(box.height || Number(svg.getAttribute('height')) || 1));
  const copy = svg.cloneNode(true) as SVGSVGElement;
  const originals = [svg, ...svg.querySelectorAll('*')];
  const copies = [copy, ...copy.querySelectorAll('*')];
  const view = svg.ownerDocument.defaultView;
  originals.forEach((element, i) => {
    const style = view?.getComputedStyle(element);
    const target = copies[i] as SVGElement;
    if (!style || !target.style) return;
    for (const name of STYLED) {
      const value = style.getPropertyValue(name);
      if (value) target.style.setProperty(name, value);
    }
  });
  const outer = { width: width + 2 * MARGIN, height: height + 2 * MARGIN };
  copy.setAttribute('xmlns', 'http://www.w3.org/2000/svg');
  copy.setAttribute('width', String(outer.width));
  copy.setAttribute('height', String(outer.height));
  copy.setAttribute('viewBox', `${-MARGIN} ${-MARGIN} ${outer.width} ${outer.height}`);
  copy.style.setProperty('overflow', 'visible');
  const rectangle = svg.ownerDocument.createElementNS('http://www.w3.org/2000/svg', 'rect');
  rectangle.setAttribute('x', String(-MARGIN));
  rectangle.setAttribute('y', String(-MARGIN));
  rectangle.setAttribute('width', String(outer.width));
  rectangle.setAttribute('height', String(outer.height));
  rectangle.setAttribute('fill', ground);
  copy.insertBefore(rectangle, copy.firstChild);
  return { text: new XMLSerializer().serializeToString(copy), ...outer };
}

/** A series named under the chart, as its legend shows it. */
export interface PngLegendEntry {
  name: string;
  color: string;
}

const TITLE_BAND = 36;
const LEGEND_BAND = 30;
const FONT = '-apple-system, BlinkMacSystemFont, Segoe UI, Roboto, Helvetica Neue, Arial, sans-serif';

/**
 * The chart as PNG bytes, under its card's title and over its legend (both
 * are page text outside the SVG, so they are drawn onto the canvas here).
 */
export async function chartPng(
  svg: SVGSVGElement,
  title = '',
  legend: readonly PngLegendEntry[] = [],
  colours: PngColours = LIGHT,
): Promise<Uint8Array> {
  const { text, width, height } = standaloneSvg(svg, colours.ground);
  const image = new Image();
  const loaded = new Promise<void>((resolve, reject) => {
    image.onload = () => resolve();
    image.onerror = () => reject(new Error('image du graphique illisible'));
  });
  // A data address, not a blob one: it never taints the canvas in WebKit.
  image.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(text)}`;
  await loaded;
  const top = title ? TITLE_BAND : 0;
  const bottom = legend.length > 0 ? LEGEND_BAND : 0;
  const canvas = document.createElement('canvas');
  canvas.width = width * SCALE;
  canvas.height = (top + height + bottom) * SCALE;
  const context = canvas.getContext('2d');
  if (!context) throw new Error('dessin du graphique impossible');
  context.scale(SCALE, SCALE);
  context.fillStyle = colours.ground;
  context.fillRect(0, 0, width, top + height + bottom);
  if (title) {
    context.fillStyle = colours.ink;
    context.font = `600 17px ${FONT}`;
    context.textBaseline = 'middle';
    context.fillText(title, 8, TITLE_BAND / 2, width - 16);
  }
  context.drawImage(image, 0, top, width, height);
  if (legend.length > 0) {
    context.font = `14px ${FONT}`;
    context.textBaseline = 'middle';
    const gap = 20;
    const widths = legend.map((entry) => 18 + context.measureText(entry.name).width);
    let x = Math.max(8, (width - widths.reduce((a, b) => a + b, 0) - gap * (legend.length - 1)) / 2);
    const y = top + height + LEGEND_BAND / 2;
    legend.forEach((entry, i) => {
      context.fillStyle = entry.color;
      context.fillRect(x, y - 5, 12, 10);
      context.fillText(entry.name, x + 18, y);
      x += widths[i] + gap;
    });
  }
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (!blob) throw new Error('encodage PNG impossible');
  return new Uint8Array(await blob.arrayBuffer());
}

/** The chart drawn in a card: its main SVG (not the hover layer), title and shown legend entries. */
export async function cardChartPng(card: HTMLElement): Promise<Uint8Array> {
  const svg = card.querySelector<SVGSVGElement>('svg.chart-svg:not(.chart-overlay)');
  if (!svg) throw new Error('aucun graphique à exporter');
  const title = card.querySelector('h3')?.textContent ?? '';
  const legend = [...card.querySelectorAll<HTMLElement>('.chart-legend-item[aria-pressed="true"]')].map((item) => {
    const label = item.querySelector<HTMLElement>('.chart-legend-text');
    return { name: label?.textContent ?? '', color: label?.style.color || '#718096' };
  });
  // The axes and labels carry the theme's colours: the image keeps the card's ground under them.
  const style = card.ownerDocument.defaultView?.getComputedStyle(card);
  const colours = style && style.backgroundColor && style.color ? { ground: style.backgroundColor, ink: style.color } : LIGHT;
  return chartPng(svg, title, legend, colours);
}
