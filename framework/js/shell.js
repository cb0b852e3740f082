// The shell plugin's script interface. The native plugin serves none of these
// calls (it starts only the application's own children) and no capability
// grants them, so each is refused; the interface is kept whole as published.
(() => {
  const api = window.__DESKTOP__;
  if (!api) return;
  const { invoke } = api.core;
  api.shell = Object.freeze({
    open: (path, openWith) => invoke('plugin:shell|open', { path, with: openWith }),
    Command: Object.freeze({
      create: (program, args = []) => ({
        execute: () => invoke('plugin:shell|execute', { program, args, options: {} }),
        spawn: () => invoke('plugin:shell|spawn', { program, args, options: {} }),
      }),
      sidecar: (program, args = []) => ({
        execute: () => invoke('plugin:shell|execute', { program, args, options: { sidecar: true } }),
        spawn: () => invoke('plugin:shell|spawn', { program, args, options: { sidecar: true } }),
      }),
    }),
    kill: (pid) => invoke('plugin:shell|kill', { cmd: 'killChild', pid }),
  });
})();
