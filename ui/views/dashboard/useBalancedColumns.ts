import { useLayoutEffect, useState, type RefObject } from 'react';
import { balancedColumns } from './balancedColumns';

/**
 * The grid's columns as a style, kept balanced while its width changes (see
 * balancedColumns); nothing until the grid has been measured, so the style
 * sheet's own columns stand in meanwhile.
 */
export function useBalancedColumns(grid: RefObject<HTMLElement | null>, count: number, minWidth: number, gap: number) {
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const element = grid.current;
    if (!element) return undefined;
    setWidth(element.clientWidth);
    if (typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(() => setWidth(element.clientWidth));
    observer.observe(element);
    return () => observer.disconnect();
  }, [grid]);
  return width > 0 ? { gridTemplateColumns: `repeat(${balancedColumns(count, width, minWidth, gap)}, minmax(0, 1fr))` } : undefined;
}
