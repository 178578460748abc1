import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';

const sheet = readFileSync(join(import.meta.dirname, 'theme.css'), 'utf8');

/** The custom properties declared in the first `:root` block after `from`. */
function variables(from: number): Record<string, string> {
  const start = sheet.indexOf(':root {', from);
  const block = sheet.slice(start, sheet.indexOf('}', start));
  return Object.fromEntries([...block.matchAll(/(--[\w-]+):\s*([^;]+);/g)].map(([, name, value]) => [name, value.trim()]));
}

const light = variables(0);
const dark = { ...light, ...variables(sheet.indexOf('@media (prefers-color-scheme: dark)')) };

function luminance(hex: string): number {
  const digits = hex.replace('#', '');
  const full = digits.length === 3 ? [...digits].map((c) => c + c).join('') : digits.slice(0, 6);
  const [r, g, b] = [0, 2, 4].map((i) => parseInt(full.slice(i, i + 2), 16) / 255).map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** WCAG 2 contrast ratio of two opaque colours. */
function contrast(a: string, b: string): number {
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
}

test('the light theme keeps the colours it was given', () => {
  expect(light).toMatchObject({
    '--primary-color': '#667eea',
    '--primary-dark': '#5a67d8',
    '--bg-color': '#f5f7fb',
    '--card-bg': '#ffffff',
    '--text-color': '#1a202c',
    '--text-muted': '#718096',
    '--border-color': '#e2e8f0',
    '--success-color': '#48bb78',
    '--error-color': '#f56565',
  });
});

describe('every text of the dark theme reads at WCAG AA (4.5:1)', () => {
  const value = (name: string) => (name.startsWith('#') ? name : dark[name]);
  test.each([
    ['--text-color', '--bg-color'],
    ['--text-color', '--card-bg'],
    ['--text-muted', '--card-bg'],
    ['--text-muted', '--bg-color'],
    ['--primary-color', '--card-bg'],
    ['--primary-color', '--range-fill'],
    ['--success-color', '--card-bg'],
    ['--error-color', '--card-bg'],
    ['--chart-ink', '--card-bg'],
    ['--problem-text', '--card-bg'],
    ['--danger-text', '--danger-fill'],
    ['--ok-text', '--ok-fill'],
    ['--info-text', '--info-fill'],
    ['--warn-text', '--warn-fill'],
    ['--purple-text', '--purple-fill'],
    ['--notice-text', '--notice-bg'],
    ['#ffffff', '--button-primary'],
    ['#ffffff', '--primary-dark'],
  ])('%s on %s', (text, ground) => {
    expect(value(text), text).toMatch(/^#[0-9a-f]{6}$/i);
    expect(value(ground), ground).toMatch(/^#[0-9a-f]{6}$/i);
    expect(contrast(value(text), value(ground))).toBeGreaterThanOrEqual(4.5);
  });
});
