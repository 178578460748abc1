import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The page's components are written against React's API and run on
// preact/compat: the same behaviour for a fraction of the script (the
// renderer is about 30 KB where React DOM is about 210 KB). The page tests
// run on it too, so they test what ships.
const preact = {
  'react-dom/client': 'preact/compat/client',
  'react-dom/test-utils': 'preact/test-utils',
  'react-dom': 'preact/compat',
  'react/jsx-runtime': 'preact/jsx-runtime',
  'react/jsx-dev-runtime': 'preact/jsx-dev-runtime',
  react: 'preact/compat',
};
const aliases = Object.entries(preact).map(([find, replacement]) => ({ find: new RegExp(`^${find}$`), replacement }));

// The bundle is compiled into the executable: the build writes the entry
// script, the scripts of the parts loaded on first use (views, calendar,
// export writers) and one style sheet, all with content-hashed names, and the
// shell serves every file from memory under the page's own origin. The style
// sheet stays whole: it is 41 KB, and a sheet per view would make each first
// opening wait for a second fetch and draw unstyled for a frame.
export default defineConfig({
  plugins: [react()],
  resolve: { alias: aliases },
  build: {
    outDir: process.env.CRAWLWATCH_DIST ?? 'dist',
    emptyOutDir: true,
    target: 'es2022',
    sourcemap: false,
    modulePreload: false,
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    reportCompressedSize: false,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/index-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/index-[hash][extname]',
      },
    },
  },
  test: {
    environment: 'happy-dom',
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'dist/**'],
    setupFiles: ['./test-setup.ts'],
    // Packages that import React are left to Node by default, past the
    // aliases; run through Vite, they get preact/compat like the page.
    server: { deps: { inline: ['zustand', 'lucide-react', '@testing-library/react'] } },
    // Their packages point Node at CommonJS builds, which would `require` React itself.
    alias: [
      { find: /^@testing-library\/react$/, replacement: '@testing-library/react/dist/@testing-library/react.esm.js' },
      { find: /^lucide-react$/, replacement: 'lucide-react/dist/esm/lucide-react.mjs' },
    ],
  },
});
