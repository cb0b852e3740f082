// The notification plugin's script interface. The native plugin serves none
// of these calls and no capability grants them, so each is refused.
(() => {
  const api = window.__DESKTOP__;
  if (!api) return;
  const { invoke } = api.core;
  api.notification = Object.freeze({
    isPermissionGranted: () => invoke('plugin:notification|is_permission_granted'),
    requestPermission: () => invoke('plugin:notification|request_permission'),
    sendNotification: (options) => {
      const opts = typeof options === 'string' ? { title: options } : options;
      return invoke('plugin:notification|notify', { options: opts });
    },
  });
})();
