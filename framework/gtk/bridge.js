// Runs in the framework's own script world, in the top frame only: relays the
// page's calls to the native side and the answers back. Pages of other worlds
// and frames cannot reach the message handler.
(() => {
  if (window.top !== window) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.fwipc;
  if (!handler) return;
  document.addEventListener('fw:invoke', (event) => {
    const text = event.detail;
    // The native side decodes and checks the message; nothing to parse here.
    if (typeof text !== 'string') return;
    handler.postMessage(text).then(
      (answer) => {
        if (typeof answer === 'string') document.dispatchEvent(new CustomEvent('fw:answer', { detail: answer }));
      },
      () => {},
    );
  });
})();
