// The framework's core script interface: the internal invoke bridge and the
// global script API object. Runs first in every page the framework loads.
(() => {
  if (window.__DESKTOP_INTERNALS__) return;
  const pending = new Map();
  let nextId = 1;

  document.addEventListener('fw:answer', (event) => {
    if (typeof event.detail !== 'string') return;
    let answer;
    try { answer = JSON.parse(event.detail); } catch { return; }
    const call = pending.get(answer.id);
    if (!call) return;
    pending.delete(answer.id);
    if (answer.ok) call.resolve(answer.value); else call.reject(answer.value);
  });

  function toBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  function invoke(cmd, args = {}) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      let text;
      try {
        let message;
        if (args instanceof ArrayBuffer) args = new Uint8Array(args);
        if (ArrayBuffer.isView(args)) {
          const view = new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
          message = { id, cmd, bytes: toBase64(view) };
        } else {
          message = { id, cmd, args: args === undefined ? {} : args };
        }
        text = JSON.stringify(message);
      } catch (error) {
        // Arguments JSON cannot carry (a BigInt, a cycle) never leave the page.
        reject(`the arguments of ${String(cmd)} cannot be sent: ${error instanceof Error ? error.message : error}`);
        return;
      }
      pending.set(id, { resolve, reject });
      document.dispatchEvent(new CustomEvent('fw:invoke', { detail: text }));
    });
  }

  class Resource {
    #rid;
    constructor(rid) { this.#rid = rid; }
    get rid() { return this.#rid; }
    close() { return invoke('plugin:resources|close', { rid: this.rid }); }
  }

  function convertFileSrc(path) {
    return 'asset://localhost/' + encodeURIComponent(path);
  }

  Object.defineProperty(window, '__DESKTOP_INTERNALS__', {
    value: Object.freeze({ invoke }),
    configurable: false,
    writable: false,
  });
  window.__DESKTOP__ = {
    core: Object.freeze({ invoke, Resource, convertFileSrc }),
    event: Object.freeze({
      listen: (event, handler) => invoke('plugin:event|listen', { event, handler: 0 }),
      emit: (event, payload) => invoke('plugin:event|emit', { event, payload }),
    }),
    window: Object.freeze({
      getCurrentWindow: () => ({
        label: 'main',
        show: () => invoke('plugin:window|show', { label: 'main' }),
        hide: () => invoke('plugin:window|hide', { label: 'main' }),
        close: () => invoke('plugin:window|close', { label: 'main' }),
        setTitle: (value) => invoke('plugin:window|set_title', { label: 'main', value }),
      }),
    }),
    app: Object.freeze({
      getName: () => invoke('plugin:app|name'),
      getVersion: () => invoke('plugin:app|version'),
    }),
    path: Object.freeze({
      homeDir: () => invoke('plugin:path|resolve_directory', { directory: 21 }),
    }),
  };
})();
