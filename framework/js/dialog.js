// The dialog plugin's script interface. The native plugin serves open and
// save; message, ask and confirm are refused.
(() => {
  const api = window.__DESKTOP__;
  if (!api) return;
  const { invoke } = api.core;
  const message = (text, options = {}) => {
    const opts = typeof options === 'string' ? { title: options } : options;
    return invoke('plugin:dialog|message', { message: String(text), title: opts.title, kind: opts.kind, okButtonLabel: opts.okLabel });
  };
  api.dialog = Object.freeze({
    open: (options = {}) => invoke('plugin:dialog|open', { options }),
    save: (options = {}) => invoke('plugin:dialog|save', { options }),
    message,
    ask: (text, options = {}) => invoke('plugin:dialog|ask', { message: String(text), ...options }),
    confirm: (text, options = {}) => invoke('plugin:dialog|confirm', { message: String(text), ...options }),
  });
})();
