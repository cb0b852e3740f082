// The page's first script: the time since navigation began is taken on its
// first line, then reported to the benchmark's sink beside the program.
const firstScriptMs = performance.now();
const firstScriptWallMs = performance.timeOrigin + firstScriptMs;

// @bulk@ (make_page.mjs puts a front end's worth of code here)

// The first load comes from a new process; the reloads after it show the
// same navigation with the web process warm.
const loads = Number(sessionStorage.getItem('loads') || 0) + 1;
sessionStorage.setItem('loads', String(loads));
fetch('http://localhost:3001/report', {
  method: 'POST',
  mode: 'no-cors',
  headers: { 'Content-Type': 'text/plain' },
  body: JSON.stringify({
    load: loads,
    firstScriptMs,
    firstScriptWallMs,
    pageResponseEndMs: performance.getEntriesByType('navigation')[0]?.responseEnd,
    bulk: bulkRows.length,
  }),
}).then(() => { if (loads < 11) location.reload(); }, () => {});
