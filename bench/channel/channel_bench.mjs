// The command channel from page script: sequential `app_version` round trips
// (calls per second) in the shell, as a ratio to a bare WebKitGTK
// script-message handler with reply that answers "2.0.0" (goal: at least 0.8),
// and 1,000 overlapping calls, every one of which must be answered.
// Both programs show the end-to-end page (tests/e2e/page), which takes its
// operations from the end-to-end test server on 127.0.0.1:3001: the shell
// starts it as its local API server, the bare program's run starts it here.
// Medians over KOVA_BENCH_ROUNDS launches of each program (default 5), each
// going first in turn; per launch, the best of three timed batches after a warm-up.
import fs from 'node:fs';
import path from 'node:path';
import {
  benchPaths, fixed, homeEnv, install, launch, median, page, reportRatio, scratchFolder, startDisplay,
  stopTree, waitForFreePort,
} from '../common/bench-lib.mjs';

const paths = benchPaths('channel');
const rounds = Number(process.env.KOVA_BENCH_ROUNDS || 5);
const sequentialCalls = 2000;
const overlappingCalls = 1000;

async function startProgram(display, scratch, kind, index) {
  await waitForFreePort(3001);
  if (kind === 'shell') {
    const dir = install({ exe: paths.shell, server: paths.testServer });
    const app = launch(dir.program, { env: { ...display.env, ...dir.env } });
    return { apps: [app], remove: () => dir.remove() };
  }
  const folder = path.join(scratch, `bare-${index}`);
  fs.mkdirSync(folder, { recursive: true });
  const env = { ...display.env, ...homeEnv(path.join(folder, 'home')) };
  const server = launch(process.execPath, { args: [paths.testServer], env, cwd: folder });
  // Hidden at first like the shell's main window, whose first display waits 1.5 s.
  const app = launch(paths.bare, {
    args: ['--serve', paths.page, '--channel', '--show-after', '1500'], env, cwd: folder,
  });
  return { apps: [app, server], remove: () => {} };
}

async function runOnce(display, scratch, kind, index) {
  const program = await startProgram(display, scratch, kind, index);
  try {
    await page.ready();
    await page.run({ op: 'timeInvoke', cmd: 'app_version', count: 500 });
    const batches = [];
    for (let i = 0; i < 3; i++) {
      const { ms } = await page.run({ op: 'timeInvoke', cmd: 'app_version', count: sequentialCalls });
      batches.push(sequentialCalls / (ms / 1000));
    }
    const start = performance.now();
    const answers = await page.run({ op: 'invokeMany', cmd: 'app_version', count: overlappingCalls }, 60000);
    const overlappingMs = performance.now() - start;
    const answered = answers.filter((a) => a.resolved && a.value === '2.0.0').length;
    return { callsPerSecond: Math.max(...batches), answered, overlappingMs };
  } catch (error) {
    const stderr = program.apps.map((a) => a.stderr).join('');
    error.message += stderr ? `\n${kind} stderr:\n${stderr}` : '';
    throw error;
  } finally {
    for (const app of program.apps) await stopTree(app);
    program.remove();
  }
}

const display = await startDisplay({ wm: false });
const scratch = scratchFolder('kova-bench-channel-');
try {
  const results = { shell: [], bare: [] };
  for (let i = 0; i < rounds; i++) {
    const order = i % 2 === 0 ? ['shell', 'bare'] : ['bare', 'shell'];
    for (const kind of order) results[kind].push(await runOnce(display, scratch, kind, i));
  }
  const mid = (kind, key) => median(results[kind].map((r) => r[key]));
  console.log(`command channel: medians of ${rounds} launches under Xvfb, ${sequentialCalls} sequential calls a batch`);
  for (const kind of ['shell', 'bare']) {
    console.log(`  ${kind} calls/s: ${results[kind].map((r) => fixed(r.callsPerSecond, 0)).join(' ')}`);
  }
  reportRatio('sequential app_version round trips', mid('shell', 'callsPerSecond'), mid('bare', 'callsPerSecond'),
    'calls/s', { atLeast: 0.8 });
  for (const kind of ['shell', 'bare']) {
    const worst = Math.min(...results[kind].map((r) => r.answered));
    console.log(`${overlappingCalls} overlapping calls, ${kind}: ${worst === overlappingCalls ? 'all' : `only ${worst} of ${overlappingCalls}`} ` +
      `answered in every launch; median ${fixed(mid(kind, 'overlappingMs'), 1)} ms from the driver`);
  }
  const allAnswered = results.shell.every((r) => r.answered === overlappingCalls);
  console.log(`overlapping calls all answered by the shell: ${allAnswered ? 'yes' : 'no'}`);
} finally {
  fs.rmSync(scratch, { recursive: true, force: true });
  await display.stop();
}
