import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The bundle is compiled into the executable, so the build writes one module
// script and one style sheet with content-hashed names and nothing else.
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
