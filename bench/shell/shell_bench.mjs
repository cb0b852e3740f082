// Start-up and peak memory of the shell, each as a ratio to a bare GTK +
// WebKitGTK program (one window, one web view) built and measured in the same
// run, both showing the same small page under Xvfb. Goal: within 1.2 of that floor.
//   - Start-up: from process start (the probe stamps, then becomes the
//     program) to the start of the local API server, the setup hook's first
//     act: the probe sits beside the shell's copy as node-server. The bare
//     program starts the same probe from the loop's first idle callback, once
//     its window and web view exist.
//   - Memory: VmHWM of the program's own process 3 s after its window shows;
//     the sum with its web processes is printed beside it for information.
// Medians over KOVA_BENCH_ROUNDS rounds (default 5) for memory and three times
// as many for start-up (the extra launches end at the probe), each program
// going first in turn, after one warm-up run of each.
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import {
  benchPaths, copyExecutable, copyShell, descendants, fixed, hasVisibleWindow, homeEnv, launch, median, nsToMs,
  peakKb, readStamps, reportRatio, scratchFolder, startDisplay, stopTree, waitFor,
} from '../common/bench-lib.mjs';

const paths = benchPaths('shell');
const rounds = Number(process.env.KOVA_BENCH_ROUNDS || 5);
const settleMs = 3000;

async function runOnce(display, scratch, kind, index, { memory = true } = {}) {
  const folder = path.join(scratch, `${kind}-${index}`);
  fs.mkdirSync(folder, { recursive: true });
  const stamps = path.join(folder, 'stamps');
  let args;
  if (kind === 'shell') {
    const program = path.join(folder, 'kova');
    copyShell(paths.shell, program);
    copyExecutable(paths.stamp, path.join(folder, 'node-server'));
    args = ['--exec', program];
  } else {
    args = ['--exec', paths.bare, '--serve', paths.page, '--probe', paths.stamp];
  }
  const env = { ...display.env, ...homeEnv(path.join(folder, 'home')), KOVA_BENCH_STAMPS: stamps };
  const app = launch(paths.stamp, { args, env, cwd: folder });
  try {
    const stamp = await waitFor(() => {
      const s = readStamps(stamps);
      return s.launch && s.started ? s : null;
    }, { timeout: 20000, what: `the ${kind} program to start its probe` });
    const startupMs = nsToMs(stamp.started.mono - stamp.launch.mono);
    if (!memory) return { startupMs };
    await waitFor(() => hasVisibleWindow(display.env, app.pid), { timeout: 20000, what: `the ${kind} window` });
    await sleep(settleMs);
    const own = peakKb(app.pid);
    if (own === null) throw new Error(`the ${kind} program ended early`);
    const web = descendants(app.pid).map(peakKb).filter((kb) => kb !== null);
    return {
      startupMs,
      ownKb: own,
      treeKb: own + web.reduce((a, b) => a + b, 0),
    };
  } catch (error) {
    throw new Error(`${kind}: ${error.message}${app.stderr ? `\n${kind} stderr:\n${app.stderr}` : ''}`, { cause: error });
  } finally {
    await stopTree(app);
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

const display = await startDisplay({ wm: false });
const scratch = scratchFolder('kova-bench-shell-');
try {
  await runOnce(display, scratch, 'shell', 'warm');
  await runOnce(display, scratch, 'bare', 'warm');
  const results = { shell: [], bare: [] };
  const startups = { shell: [], bare: [] };
  for (let i = 0; i < 3 * rounds; i++) {
    const order = i % 2 === 0 ? ['shell', 'bare'] : ['bare', 'shell'];
    for (const kind of order) {
      const result = await runOnce(display, scratch, kind, i, { memory: i < rounds });
      startups[kind].push(result.startupMs);
      if (i < rounds) results[kind].push(result);
    }
  }
  const mid = (kind, key) => median(results[kind].map((r) => r[key]));
  console.log(`shell start-up (medians of ${3 * rounds} launches) and memory (of ${rounds}) under Xvfb`);
  for (const kind of ['shell', 'bare']) {
    console.log(`  ${kind} start-up ms: ${startups[kind].map((ms) => fixed(ms, 0)).join(' ')}`);
  }
  reportRatio('process start to the setup hook', median(startups.shell), median(startups.bare), 'ms',
    { atMost: 1.2 });
  reportRatio('peak memory (VmHWM of the process)', mid('shell', 'ownKb') / 1024, mid('bare', 'ownKb') / 1024,
    'MiB', { atMost: 1.2 });
  const tree = mid('shell', 'treeKb') / mid('bare', 'treeKb');
  console.log(`  with its web processes (sum of VmHWM, for information): shell ${fixed(mid('shell', 'treeKb') / 1024)} MiB, ` +
    `bare ${fixed(mid('bare', 'treeKb') / 1024)} MiB, ratio ${fixed(tree, 3)}`);
} finally {
  fs.rmSync(scratch, { recursive: true, force: true });
  await display.stop();
}
