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
  // Text run as script: eval, or the Function constructor (how: 'Function').
  eval: async ({ how = 'eval' }) => {
    try {
      return { ran: true, value: how === 'Function' ? new Function('return 1 + 1')() : eval('1 + 1') };
    } catch (error) {
      return { ran: false, error: String(error) };
    }
  },
  image: ({ src }) => ops.load({ kind: 'image', url: src }).then(({ loaded }) => ({ loaded })),
  // Loads an image, style sheet, script or font from `url`; `violated` names
  // the policy directive that refused it, if one did.
  load: ({ kind, url }) =>
    new Promise((resolve) => {
      let violated = null;
      const onViolation = (e) => { if (e.blockedURI === url) violated = e.effectiveDirective; };
      document.addEventListener('securitypolicyviolation', onViolation);
      const done = (loaded) => setTimeout(() => {
        document.removeEventListener('securitypolicyviolation', onViolation);
        resolve({ loaded, violated });
      }, 50);
      if (kind === 'font') {
        new FontFace('probe', `url(${url})`).load().then(() => done(true), () => done(false));
        return;
      }
      const element = kind === 'image' ? new Image()
        : kind === 'style' ? Object.assign(document.createElement('link'), { rel: 'stylesheet' })
        : document.createElement('script');
      element.onload = () => { element.remove(); done(true); };
      element.onerror = () => { element.remove(); done(false); };
      if (kind === 'style') element.href = url; else element.src = url;
      if (kind !== 'image') document.head.appendChild(element);
    }),
  // A frame of the given kind; the page inside reports what it can reach of
  // the command channel (frameReport below), or nothing when it never ran.
  frame: ({ kind, wait = 2000 }) =>
    new Promise((resolve) => {
      const inner = '<script type="module" src="app://localhost/remote.js"></script>';
      const frame = document.createElement('iframe');
      if (kind === 'same-origin') frame.src = '/framed.html';
      else if (kind === 'sandboxed') { frame.sandbox = 'allow-scripts'; frame.src = '/framed.html'; }
      else if (kind === 'srcdoc') frame.srcdoc = inner;
      else if (kind === 'data') frame.src = `data:text/html,${encodeURIComponent(inner)}`;
      else if (kind === 'blob') frame.src = URL.createObjectURL(new Blob([inner], { type: 'text/html' }));
      else if (kind === 'blank') frame.src = 'about:blank';
      // One frame at a time, so any report is this frame's.
      const onMessage = (e) => { if (e.data && e.data.kovaFrame) finish(e.data.kovaFrame); };
      const timer = setTimeout(() => finish(null), wait);
      function finish(report) {
        clearTimeout(timer);
        window.removeEventListener('message', onMessage);
        frame.remove();
        resolve({ report });
      }
      window.addEventListener('message', onMessage);
      document.body.appendChild(frame);
    }),
  // Posts `text` to the channel as the core script would, bypassing it, and
  // gives back the answers for `callId` that came before the answer to a
  // later call of the core script.
  post: async ({ text, callId }) => {
    const answers = [];
    const onAnswer = (e) => {
      try {
        const answer = JSON.parse(e.detail);
        if (answer.id === callId) answers.push(e.detail);
      } catch {}
    };
    document.addEventListener('fw:answer', onAnswer);
    document.dispatchEvent(new CustomEvent('fw:invoke', { detail: text }));
    try { await invoke('app_version'); } catch {}
    document.removeEventListener('fw:answer', onAnswer);
    return { answers };
  },
  // Calls `cmd` and says whether the call settled within `wait` ms; with
  // `unsendable`, its arguments hold what JSON cannot carry (a BigInt).
  settles: async ({ cmd, args, unsendable, wait = 5000 }) => {
    if (unsendable) args = { amount: 10n };
    let timer;
    const late = new Promise((resolve) => { timer = setTimeout(() => resolve({ settled: false }), wait); });
    const call = invoke(cmd, args).then((value) => ({ settled: true, resolved: true, value }),
      (value) => ({ settled: true, resolved: false, value, type: typeof value }));
    const result = await Promise.race([call, late]);
    clearTimeout(timer);
    return result;
  },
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

// Inside a frame the page only reports what it can reach of the channel.
function frameReport() {
  const report = {
    internals: typeof window.__DESKTOP_INTERNALS__,
    handler: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.fwipc),
    answered: false,
  };
  document.addEventListener('fw:answer', () => { report.answered = true; });
  document.dispatchEvent(new CustomEvent('fw:invoke', { detail: JSON.stringify({ id: 1, cmd: 'app_version', args: {} }) }));
  setTimeout(() => parent.postMessage({ kovaFrame: report }, '*'), 300);
}

if (window.top === window) loop();
else frameReport();
