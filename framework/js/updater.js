// The updater plugin's script interface. The native plugin only keeps its
// settings; it serves none of these calls and no capability grants them.
(() => {
  const api = window.__DESKTOP__;
  if (!api) return;
  const { invoke } = api.core;
  api.updater = Object.freeze({
    check: (options = {}) => invoke('plugin:updater|check', { ...options }),
    downloadAndInstall: (rid) => invoke('plugin:updater|download_and_install', { rid }),
  });
})();
