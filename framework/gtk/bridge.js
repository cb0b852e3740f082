// Runs in the framework's own script world, in the top frame only: relays the
// page's calls to the native side and the answers back. Pages of other worlds
// and frames cannot reach the message handler.
(() => {
  if (window.top !== window) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.fwipc;
  if (!handler) return;
  const answer = (detail) => document.dispatchEvent(new CustomEvent('fw:answer', { detail }));
  // The native side took no call from the text: the call the core script
  // made of it is rejected here, so its promise never waits forever.
  const reject = (text, reason) => {
    let id;
    try { id = JSON.parse(text).id; } catch { return; }
    if (typeof id === 'number') answer(JSON.stringify({ id, ok: false, value: reason }));
  };
  document.addEventListener('fw:invoke', (event) => {
    const text = event.detail;
    // The native side decodes and checks the message; nothing to parse here.
    if (typeof text !== 'string') return;
    // Lone surrogates become U+FFFD on the way to UTF-8, as in TextEncoder.
    const sent = typeof text.toWellFormed === 'function' ? text.toWellFormed() : text;
    handler.postMessage(sent).then(
      (reply) => {
        if (typeof reply === 'string') answer(reply);
        else reject(text, 'the command channel gave no answer');
      },
      (error) => reject(text, `the command channel did not take the call: ${error instanceof Error ? error.message : error}`),
    );
  });
})();
