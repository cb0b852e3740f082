// The command channel from page script: sequential `app_version` round trips
// (calls per second) in the shell, as a ratio to a bare WebKitGTK
// script-message handler with reply that answers "2.0.0" (goal: at least 0.8),
// and 1,000 overlapping calls, every one of which must be answered.
// Both programs show the end-to-end page (tests/e2e/page), which takes its
// operations from the end-to-end test server on 127.0.0.1:3001: the shell
// starts it as its local API server, the bare program's run starts it here.
// A round trip is mostly wake-ups of threads in two processes; where those
// threads land on the CPUs changes calls per second by a third from one launch
// to the next. So each program, with its web processes, runs on one CPU (the
// idlest), and the ratio measures the work; the same on every CPU follows for
// information, and so does the CPU time each call costs the program's own
// process and its web process.
// Medians over KOVA_BENCH_ROUNDS launches of each program (default 5, and 3
// unpinned), each going first in turn; per launch, the best of three timed
// batches after a warm-up.
import fs from 'node:fs';
import path from 'node:path';
import {
  benchPaths, cpuSeconds, descendants, fixed, homeEnv, idlestCpu, install, launch, median, page, reportRatio,
  scratchFolder, startDisplay, stopTree, waitForFreePort,
} from '../common/bench-lib.mjs';

const paths = benchPaths('channel');
const rounds = Number(process.env.KOVA_BENCH_ROUNDS || 5);
const sequentialCalls = 2000;
const overlappingCalls = 1000;

// CPU seconds of the program's own process and of its web processes.
function cpuOf(pid) {
  const web = descendants(pid).map(cpuSeconds).filter((c) => c && c.name.startsWith('WebKitWebProc'));
  return { own: cpuSeconds(pid)?.seconds ?? 0, web: web.reduce((sum, c) => sum + c.seconds, 0) };
}

// Starts a program, on one CPU when `cpu` is a number.
function start(program, args, options, cpu) {
  if (cpu === null) return launch(program, { args, ...options });
  return launch('taskset', { args: ['-c', String(cpu), program, ...args], ...options });
}

async function startProgram(display, scratch, kind, index, cpu) {
  await waitForFreePort(3001);
  if (kind === 'shell') {
    const dir = install({ exe: paths.shell, server: paths.testServer });
    const app = start(dir.program, [], { env: { ...display.env, ...dir.env }, cwd: dir.root }, cpu);
    return { apps: [app], remove: () => dir.remove() };
  }
  const folder = path.join(scratch, `bare-${index}`);
  fs.mkdirSync(folder, { recursive: true });
  const env = { ...display.env, ...homeEnv(path.join(folder, 'home')) };
  const server = launch(process.execPath, { args: [paths.testServer], env, cwd: folder });
  // Hidden at first like the shell's main window, whose first display waits 1.5 s.
  const app = start(paths.bare, ['--serve', paths.page, '--channel', '--show-after', '1500'], { env, cwd: folder }, cpu);
  return { apps: [app, server], remove: () => {} };
}

async function runOnce(display, scratch, kind, index, cpu) {
  const program = await startProgram(display, scratch, kind, index, cpu);
  try {
    await page.ready();
    await page.run({ op: 'timeInvoke', cmd: 'app_version', count: 500 });
    const ui = program.apps[0].pid;
    const before = cpuOf(ui);
    const batches = [];
    for (let i = 0; i < 3; i++) {
      const { ms } = await page.run({ op: 'timeInvoke', cmd: 'app_version', count: sequentialCalls });
      batches.push(sequentialCalls / (ms / 1000));
    }
    const after = cpuOf(ui);
    const perCall = (key) => ((after[key] - before[key]) / (3 * sequentialCalls)) * 1e6;
    const start = performance.now();
    const answers = await page.run({ op: 'invokeMany', cmd: 'app_version', count: overlappingCalls }, 60000);
    const overlappingMs = performance.now() - start;
    const answered = answers.filter((a) => a.resolved && a.value === '2.0.0').length;
    return { callsPerSecond: Math.max(...batches), answered, overlappingMs, uiUs: perCall('own'), webUs: perCall('web') };
  } catch (error) {
    const stderr = program.apps.map((a) => a.stderr).join('');
    throw new Error(`${kind}: ${error.message}${stderr ? `\n${kind} stderr:\n${stderr}` : ''}`, { cause: error });
  } finally {
    for (const app of program.apps) await stopTree(app);
    program.remove();
  }
}

async function measure(display, scratch, count, cpu) {
  const results = { shell: [], bare: [] };
  for (let i = 0; i < count; i++) {
    const order = i % 2 === 0 ? ['shell', 'bare'] : ['bare', 'shell'];
    for (const kind of order) results[kind].push(await runOnce(display, scratch, kind, `${cpu}-${i}`, cpu));
  }
  return results;
}

const display = await startDisplay({ wm: false });
const scratch = scratchFolder('kova-bench-channel-');
try {
  const cpu = await idlestCpu();
  const pinned = await measure(display, scratch, rounds, cpu);
  const unpinned = await measure(display, scratch, 3, null);
  const mid = (results, kind, key) => median(results[kind].map((r) => r[key]));
  console.log(`command channel: medians of ${rounds} launches on CPU ${cpu} under Xvfb, ${sequentialCalls} sequential calls a batch`);
  for (const kind of ['shell', 'bare']) {
    console.log(`  ${kind} calls/s: ${pinned[kind].map((r) => fixed(r.callsPerSecond, 0)).join(' ')}`);
  }
  reportRatio('sequential app_version round trips', mid(pinned, 'shell', 'callsPerSecond'),
    mid(pinned, 'bare', 'callsPerSecond'), 'calls/s', { atLeast: 0.8 });
  console.log(`  CPU time a call costs on one CPU (for information): own process shell ${fixed(mid(pinned, 'shell', 'uiUs'), 0)} us, ` +
    `bare ${fixed(mid(pinned, 'bare', 'uiUs'), 0)} us; web process shell ${fixed(mid(pinned, 'shell', 'webUs'), 0)} us, ` +
    `bare ${fixed(mid(pinned, 'bare', 'webUs'), 0)} us`);
  const shellFree = mid(unpinned, 'shell', 'callsPerSecond'), bareFree = mid(unpinned, 'bare', 'callsPerSecond');
  console.log(`  on every CPU (for information, ${unpinned.shell.length} launches): shell ${fixed(shellFree, 0)} calls/s, ` +
    `bare ${fixed(bareFree, 0)} calls/s, ratio ${fixed(shellFree / bareFree, 3)}`);
  for (const kind of ['shell', 'bare']) {
    const all = [...pinned[kind], ...unpinned[kind]];
    const worst = Math.min(...all.map((r) => r.answered));
    console.log(`${overlappingCalls} overlapping calls, ${kind}: ` +
      `${worst === overlappingCalls ? 'all' : `only ${worst} of ${overlappingCalls}`} answered in every launch; ` +
      `median ${fixed(mid(pinned, kind, 'overlappingMs'), 1)} ms on one CPU, seen from the driver`);
  }
} finally {
  fs.rmSync(scratch, { recursive: true, force: true });
  await display.stop();
}
