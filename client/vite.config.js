import { defineConfig } from 'vite';

// The build output is compiled into the desktop program, which serves it from
// its own origin root.
export default defineConfig({
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
  },
});
