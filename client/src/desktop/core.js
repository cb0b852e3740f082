// Command invoke: every call from the page to the desktop program goes through
// the internal bridge, which resolves with the command's JSON result or
// rejects with a plain text.

function bridge() {
  const internals = window.__DESKTOP_INTERNALS__;
  return internals && typeof internals.invoke === 'function' ? internals : null;
}

export function invoke(cmd, args = {}) {
  const internals = bridge();
  if (!internals) {
    return Promise.reject('the desktop bridge is not available');
  }
  return internals.invoke(cmd, args);
}

// A handle to something the desktop program keeps open for the page, named by
// its resource id.
export class Resource {
  #rid;

  constructor(rid) {
    this.#rid = rid;
  }

  get rid() {
    return this.#rid;
  }

  close() {
    return invoke('plugin:resources|close', { rid: this.#rid });
  }
}
