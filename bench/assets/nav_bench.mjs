// Navigation to the page's first script: the shell (its app:// scheme serving
// the embedded, brotli-compressed page under its content-security policy)
// against a bare WebKitGTK program serving the same files from disk through a
// custom scheme, in the same run under Xvfb. Goal: within 1.1. The bare window,
// like the shell's main window, stays hidden for the first 1.5 s.
// The first script takes performance.now() on its first line (the time since
// navigation began) and posts it to a sink this driver keeps on
// 127.0.0.1:3001, the address the shell's policy lets the page reach; then it
// reloads the page, ten times. The first load is the one a user waits for (a
// new web process); the reloads show the navigation itself with the process warm.
// Process start to the first script is printed beside them for information.
// Medians over KOVA_BENCH_ROUNDS launches of each program (default 10), each
// going first in turn, after one warm-up launch of each.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {
  benchPaths, copyExecutable, copyShell, fixed, homeEnv, launch, listenWhenFree, median, nsToMs, readStamps, reportRatio,
  scratchFolder, startDisplay, stopTree,
} from '../common/bench-lib.mjs';

const paths = benchPaths('assets');
const rounds = Number(process.env.KOVA_BENCH_ROUNDS || 10);
const loads = 11;  // as first.js counts them

let onReport = null;
function startSink() {
  const server = http.createServer((req, res) => {
    res.setHeader('Access-Control-Allow-Origin', '*');
    if (req.method !== 'POST' || req.url !== '/report') return res.writeHead(204).end();
    let body = '';
    req.on('data', (d) => (body += d));
    req.on('end', () => {
      res.writeHead(204).end();
      try {
        if (onReport) onReport(JSON.parse(body));
      } catch {}
    });
  });
  return listenWhenFree(server, 3001);
}

async function runOnce(display, scratch, kind, index) {
  const folder = path.join(scratch, `${kind}-${index}`);
  fs.mkdirSync(folder, { recursive: true });
  const stamps = path.join(folder, 'stamps');
  let args;
  if (kind === 'shell') {
    const program = path.join(folder, 'kova');
    copyShell(paths.shell, program);
    copyExecutable(paths.stamp, path.join(folder, 'node-server'));  // the shell needs a server to start
    args = ['--exec', program];
  } else {
    // Hidden at first like the shell's main window, whose first display waits 1.5 s.
    args = ['--exec', paths.bare, '--serve', paths.page, '--show-after', '1500'];
  }
  const reports = [];
  const reported = new Promise((resolve) => {
    onReport = (report) => {
      reports.push(report);
      if (report.load >= loads) resolve();
    };
  });
  const env = { ...display.env, ...homeEnv(path.join(folder, 'home')), KOVA_BENCH_STAMPS: stamps };
  const app = launch(paths.stamp, { args, env, cwd: folder });
  try {
    let timer;
    await Promise.race([
      reported,
      new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`${reports.length} of ${loads} reports from the ${kind} page`)), 30000);
      }),
    ]).finally(() => clearTimeout(timer));
    const launched = readStamps(stamps).launch;
    if (!launched) throw new Error(`no launch stamp for ${kind}`);
    const first = reports.find((r) => r.load === 1);
    return {
      coldMs: first.firstScriptMs,
      warmMs: median(reports.filter((r) => r.load > 1).map((r) => r.firstScriptMs)),
      coldPageMs: first.pageResponseEndMs,
      fromStartMs: first.firstScriptWallMs - nsToMs(launched.real),
    };
  } catch (error) {
    throw new Error(`${kind}: ${error.message}${app.stderr ? `\n${kind} stderr:\n${app.stderr}` : ''}`, { cause: error });
  } finally {
    onReport = null;
    await stopTree(app);
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

const sink = await startSink();
const display = await startDisplay({ wm: false });
const scratch = scratchFolder('kova-bench-nav-');
try {
  await runOnce(display, scratch, 'shell', 'warm');
  await runOnce(display, scratch, 'bare', 'warm');
  const results = { shell: [], bare: [] };
  for (let i = 0; i < rounds; i++) {
    const order = i % 2 === 0 ? ['shell', 'bare'] : ['bare', 'shell'];
    for (const kind of order) results[kind].push(await runOnce(display, scratch, kind, i));
  }
  const mid = (kind, key) => median(results[kind].map((r) => r[key]));
  const firstJs = fs.statSync(path.join(paths.page, 'first.js')).size;
  console.log(`navigation to the first script (${Math.round(firstJs / 1024)} KiB): medians of ${rounds} launches under Xvfb`);
  for (const kind of ['shell', 'bare']) {
    console.log(`  ${kind} first load ms: ${results[kind].map((r) => fixed(r.coldMs, 0)).join(' ')}; ` +
      `reloads (median per launch) ms: ${results[kind].map((r) => fixed(r.warmMs, 0)).join(' ')}`);
  }
  reportRatio('navigation to the first script, first load', mid('shell', 'coldMs'), mid('bare', 'coldMs'), 'ms',
    { atMost: 1.1 });
  reportRatio('navigation to the first script, reloads', mid('shell', 'warmMs'), mid('bare', 'warmMs'), 'ms',
    { atMost: 1.1 });
  console.log(`  of the first load, until the page's own response ended (for information): ` +
    `shell ${fixed(mid('shell', 'coldPageMs'))} ms, bare ${fixed(mid('bare', 'coldPageMs'))} ms`);
  const start = mid('shell', 'fromStartMs') / mid('bare', 'fromStartMs');
  console.log(`  process start to the first script (for information): shell ${fixed(mid('shell', 'fromStartMs'))} ms, ` +
    `bare ${fixed(mid('bare', 'fromStartMs'))} ms, ratio ${fixed(start, 3)}`);
} finally {
  fs.rmSync(scratch, { recursive: true, force: true });
  await display.stop();
  sink.close();
}
