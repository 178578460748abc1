import { act, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { CategorySlice } from './categorySlices';
import { CategoryDonut } from './CategoryDonut';
import { textWidth } from '../charts/measureText';

beforeEach(() => {
  vi.useFakeTimers({
    toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance', 'Date'],
  });
});

afterEach(() => {
  vi.useRealTimers();
});

const slice = (name: string, value: number, color: string): CategorySlice => ({ name, value, color });

/** Moves the animation clock on in small steps, as frames would. */
async function advance(ms: number) {
  for (let elapsed = 0; elapsed < ms; elapsed += 50) {
    await act(async () => {
      vi.advanceTimersByTime(50);
    });
  }
}

function draw(slices: CategorySlice[]) {
  return render(<CategoryDonut slices={slices} fixedWidth={600} />).container;
}

/** Draws the donut and lets its 400 ms delay and 1500 ms sweep run out. */
async function drawnAndSettled(slices: CategorySlice[]) {
  const container = draw(slices);
  await advance(2000);
  return container;
}

describe('CategoryDonut', () => {
  test('once the slices stop, labels give name and whole-percent share in the slice colour; a zero slice keeps its label', async () => {
    const container = draw([slice('SEO', 3, '#4285f4'), slice('Flux', 0, '#999'), slice('GEO / IA', 1, '#ea4335')]);
    await advance(1600);
    // Still sweeping into place: labels wait for the end of the movement.
    expect(container.querySelector('.chart-slice-label-text')).toBeNull();
    await advance(400);
    const sectors = [...container.querySelectorAll('.chart-slice')];
    expect(sectors.map((s) => [s.getAttribute('fill'), s.getAttribute('stroke')])).toEqual([
      ['#4285f4', '#fff'],
      ['#ea4335', '#fff'],
    ]);
    const labels = [...container.querySelectorAll('.chart-slice-label-text')];
    expect(labels.map((l) => [l.textContent, l.getAttribute('fill')])).toEqual([
      ['SEO (75%)', '#4285f4'],
      ['Flux (0%)', '#999'],
      ['GEO / IA (25%)', '#ea4335'],
    ]);
    expect([...container.querySelectorAll('.chart-slice-label-line')].map((l) => l.getAttribute('stroke'))).toEqual([
      '#4285f4',
      '#999',
      '#ea4335',
    ]);
  });

  test.each([
    ['no slices', []],
    ['only zero values', [slice('SEO', 0, '#4285f4'), slice('Autres', 0, '#34a853')]],
  ])('%s: nothing is drawn', async (_name, slices) => {
    const container = await drawnAndSettled(slices);
    expect(container.querySelector('.chart-slice, .chart-slice-label-text, .chart-slice-label-line')).toBeNull();
  });

  test('the tooltip of a slice is one line "name : value" in the ink colour (black in the light theme)', async () => {
    const container = await drawnAndSettled([slice('SEO', 1234, '#4285f4'), slice('Autres', 1, '#34a853')]);
    fireEvent.mouseEnter(container.querySelector('.chart-slice')!);
    await advance(500);
    const lines = [...container.querySelectorAll<HTMLElement>('.chart-tooltip-item')];
    expect(lines.map((li) => [li.textContent, li.style.color])).toEqual([['SEO\u202F: 1234', 'var(--chart-ink)']]);
  });

  test('slices sweep counter-clockwise from 3 o\'clock: the first slice starts there', async () => {
    const container = await drawnAndSettled([slice('SEO', 1, '#4285f4'), slice('Autres', 1, '#34a853')]);
    // From the outer edge at 3 o'clock (100 px right of the centre) over the top (y up is negative)
    // to just short of 9 o'clock: 178 degrees, then a 2-degree gap.
    expect(container.querySelector('.chart-slice')?.getAttribute('d')).toMatch(/^M100,0A100,100,0,0,0,-99\.939,-3\.49/);
  });

  test('the same figures again, in a fresh copy, neither sweep nor hide the labels', async () => {
    const slices = [slice('SEO', 3, '#4285f4'), slice('Autres', 1, '#34a853')];
    const { container, rerender } = render(<CategoryDonut slices={slices} fixedWidth={600} />);
    await advance(2000);
    const before = container.querySelector('.chart-slice')?.getAttribute('d');
    rerender(<CategoryDonut slices={slices.map((s) => ({ ...s }))} fixedWidth={600} />);
    await advance(100);
    expect(container.querySelectorAll('.chart-slice-label-text')).toHaveLength(2);
    expect(container.querySelector('.chart-slice')?.getAttribute('d')).toBe(before);

    // New figures do sweep again, labels hidden meanwhile.
    rerender(<CategoryDonut slices={[slice('SEO', 1, '#4285f4'), slice('Autres', 3, '#34a853')]} fixedWidth={600} />);
    await advance(100);
    expect(container.querySelector('.chart-slice-label-text')).toBeNull();
    await advance(1900);
    expect(container.querySelectorAll('.chart-slice-label-text')).toHaveLength(2);
  });

  test('in a narrow card the ring shrinks and labels are cut so none runs past the drawing', async () => {
    const width = 300;
    const slices = [
      slice('SEO', 40, '#4285f4'),
      slice('GEO / IA', 40, '#ea4335'),
      slice('Réseaux sociaux', 7, '#fbbc05'),
      slice('Une catégorie au nom vraiment très long', 13, '#34a853'),
    ];
    const { container } = render(<CategoryDonut slices={slices} fixedWidth={width} />);
    await advance(2000);
    expect(container.querySelector('.chart-slice')?.getAttribute('d')).not.toMatch(/A100,100/);
    const labels = [...container.querySelectorAll<SVGTextElement>('.chart-slice-label-text')];
    expect(labels).toHaveLength(4);
    const shownText = (label: Element) =>
      [...label.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE).map((n) => n.textContent).join('');
    for (const label of labels) {
      const shown = shownText(label);
      const x = width / 2 + Number(label.getAttribute('x'));
      const drawn = textWidth(shown);
      const [left, right] =
        label.getAttribute('text-anchor') === 'start' ? [x, x + drawn]
          : label.getAttribute('text-anchor') === 'end' ? [x - drawn, x]
            : [x - drawn / 2, x + drawn / 2];
      expect(left).toBeGreaterThanOrEqual(0);
      expect(right).toBeLessThanOrEqual(width);
    }
    // A cut label keeps its whole text as a tooltip.
    const titles = labels.map((label) => label.querySelector('title')?.textContent);
    expect(titles).toContain('Une catégorie au nom vraiment très long (13%)');
    // The name gives way, not the share.
    const long = labels[titles.indexOf('Une catégorie au nom vraiment très long (13%)')];
    expect(shownText(long)).toMatch(/^U.*… \(13%\)$/);
  });
});
