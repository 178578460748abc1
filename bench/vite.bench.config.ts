// Builds the bench copy of the page: the page's own Vite configuration (same
// plugins, same output shape and content-hashed names), with the bench entry
// in place of ui/main.tsx and the bench's addresses compiled in. The page's
// normal build is not touched; this one writes to build/bench-dist.
//
//   (cd ui && node_modules/.bin/vite build --config ../bench/vite.bench.config.ts)

import path from 'node:path';
import { fileURLToPath } from 'node:url';
// Imported rather than repeated, so the two builds cannot drift apart. Its
// packages resolve from ui/node_modules; this folder has none of its own.
import pageConfig from '../ui/vite.config.ts';

const benchDir = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(benchDir, '..');
const uiDir = path.join(repoRoot, 'ui');
const entry = path.join(benchDir, 'entry.ts');

const env = process.env;
const bench = {
  demoUrl: env.CW_BENCH_DEMO_URL ?? 'http://127.0.0.1:18787',
  apiKey: env.CW_BENCH_API_KEY ?? 'cwm_demo_0123456789abcdef',
  siteId: env.CW_BENCH_SITE_ID ?? '6a0c4b2e-8f1d-4c3a-9e57-b1d2c3e4f5a6',
  beaconUrl: env.CW_BENCH_BEACON_URL ?? 'http://127.0.0.1:18788/beacon',
};

// The document stays the page's own index.html; the bench entry's module
// script is put just before the page's. Vite folds both into the one module
// script, evaluated in document order, so the seeding runs before the store's
// module reads the record, and the page's modules stay exactly as they are.
const benchEntry = {
  name: 'crawlwatch-bench-entry',
  transformIndexHtml: {
    order: 'pre' as const,
    handler(html: string): string {
      const pageScript = '<script type="module" src="/main.tsx"></script>';
      if (!html.includes(pageScript)) throw new Error('ui/index.html no longer loads /main.tsx as the bench expects');
      const benchScript = `<script type="module" src="${path.relative(uiDir, entry)}"></script>`;
      return html.replace(pageScript, `${benchScript}\n    ${pageScript}`);
    },
  },
};

const { test: _test, ...page } = pageConfig as Record<string, any>;

export default {
  ...page,
  root: uiDir,
  plugins: [...(page.plugins ?? []), benchEntry],
  define: { ...(page.define ?? {}), __CW_BENCH__: JSON.stringify(bench) },
  build: {
    ...page.build,
    outDir: env.CW_BENCH_DIST ?? path.join(repoRoot, 'build', 'bench-dist'),
    emptyOutDir: true,
  },
};
