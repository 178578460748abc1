import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The bundle is compiled into the executable: the build writes the entry
// script, the scripts of the parts loaded on first use (views, calendar,
// export writers) and one style sheet, all with content-hashed names, and the
// shell serves every file from memory under the page's own origin. The style
// sheet stays whole: it is 41 KB, and a sheet per view would make each first
// opening wait for a second fetch and draw unstyled for a frame.
export default defineConfig({
  plugins: [react()],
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
  },
});
