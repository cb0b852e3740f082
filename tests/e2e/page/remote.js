// The end-to-end test page: it takes operations from the test server at
// http://localhost:3001 (beside the program, as its local API server) and
// reports each outcome back. Everything it does, a page of the real user
// interface could do.
const server = 'http://localhost:3001';

async function sha256Base64(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  let text = '';
  for (const b of digest) text += String.fromCharCode(b);
  return btoa(text);
}

function invoke(cmd, args) {
  const bridge = window.__DESKTOP_INTERNALS__;
  if (!bridge) return Promise.reject('no bridge');
  return bridge.invoke(cmd, args);
}

const ops = {
  info: async () => ({
    href: location.href,
    origin: location.origin,
    internals: typeof window.__DESKTOP_INTERNALS__,
    global: window.__DESKTOP__ ? Object.keys(window.__DESKTOP__).sort() : null,
  }),
  invoke: async ({ cmd, args, bytes }) => {
    const payload = bytes ? new Uint8Array(bytes) : args;
    try {
      const value = await invoke(cmd, payload);
      // The member order of an object answer, as the page sees it.
      const keys = value && typeof value === 'object' && !Array.isArray(value) ? Object.keys(value) : undefined;
      return { resolved: true, value, keys };
    } catch (error) {
      return { resolved: false, value: error, type: typeof error };
    }
  },
  invokeMany: async ({ cmd, args, count }) => {
    const results = await Promise.allSettled(Array.from({ length: count }, () => invoke(cmd, args)));
    return results.map((r) => (r.status === 'fulfilled' ? { resolved: true, value: r.value } : { resolved: false, value: r.reason }));
  },
  timeInvoke: async ({ cmd, args, count }) => {
    const start = performance.now();
    for (let i = 0; i < count; i++) await invoke(cmd, args);
    return { ms: performance.now() - start };
  },
  fetch: async ({ url }) => {
    try {
      const response = await fetch(url);
      const body = new Uint8Array(await response.arrayBuffer());
      return {
        ok: true,
        status: response.status,
        headers: Object.fromEntries(response.headers.entries()),
        length: body.length,
        sha256: await sha256Base64(body),
        text: body.length < 4096 ? new TextDecoder().decode(body) : null,
      };
    } catch (error) {
      return { ok: false, error: String(error) };
    }
  },
  eval: async () => {
    try {
      return { ran: true, value: eval('1 + 1') };
    } catch (error) {
      return { ran: false, error: String(error) };
    }
  },
  image: ({ src }) =>
    new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve({ loaded: true });
      img.onerror = () => resolve({ loaded: false });
      img.src = src;
    }),
  storageSet: async ({ key, value }) => {
    localStorage.setItem(key, value);
    return { stored: true };
  },
  storageGet: async ({ key }) => ({ value: localStorage.getItem(key) }),
  navigate: async ({ url }) => {
    setTimeout(() => { location.href = url; }, 50);
    return { navigating: true };
  },
};

async function loop() {
  for (;;) {
    let op;
    try {
      const response = await fetch(`${server}/next`, { cache: 'no-store' });
      if (response.status !== 200) continue;
      op = await response.json();
    } catch {
      await new Promise((r) => setTimeout(r, 200));
      continue;
    }
    let result;
    try {
      result = await (ops[op.op] || (async () => ({ error: 'unknown op' })))(op);
    } catch (error) {
      result = { error: String(error) };
    }
    await fetch(`${server}/result`, {
      method: 'POST',
      headers: { 'Content-Type': 'text/plain' },
      body: JSON.stringify({ id: op.id, result }),
    }).catch(() => {});
  }
}

loop();
