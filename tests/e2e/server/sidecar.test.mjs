// The local API server beside the program: started at setup, its output and
// end in sidecar.log, killed when the program exits or dies.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import {
  startDisplay, install, launch, findWindow, waitFor, processesOf, isRunning, ignoredSignals,
} from '../lib/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const servers = {
  output: path.join(here, 'servers', 'output.sh'),
  idle: path.join(here, 'servers', 'idle.js'),
  report: path.join(here, 'servers', 'report.sh'),
  // What the build places beside the executable.
  standIn: path.join(process.env.KOVA_BUILD_DIR ?? '', 'src', 'node-server'),
};

let x;
before(async () => {
  x = await startDisplay({ wm: true });
});
after(async () => {
  await x.stop();
});

function logPath(dir) {
  return path.join(dir.env.XDG_DATA_HOME, 'KOVA', 'sidecar.log');
}

function readLog(dir) {
  try {
    return fs.readFileSync(logPath(dir), 'utf8');
  } catch {
    return null;
  }
}

// The log's records with their timestamps checked and taken off.
function records(text) {
  const lines = text.split('\n');
  assert.equal(lines.pop(), '', 'every record ends in a line feed');
  const stamps = [];
  const bare = lines.map((line) => {
    const m = line.match(/^\[(\d{13})\] (.*)$/s);
    if (!m) return line;
    stamps.push(Number(m[1]));
    return m[2];
  });
  for (let i = 1; i < stamps.length; i++) assert.ok(stamps[i] >= stamps[i - 1], 'timestamps in order');
  return bare;
}

async function waitForLog(dir, text, what) {
  return waitFor(() => {
    const log = readLog(dir);
    return log !== null && log.includes(text) && log;
  }, { timeout: 20000, what });
}

function serverProcesses(dir) {
  return processesOf(path.join(dir.root, 'node-server')).concat(
    processesOf(path.join(path.dirname(dir.program), 'node-server')));
}

async function start(options = {}, env = {}) {
  const dir = install(options);
  const app = launch(dir.program, { env: { ...x.env, ...dir.env, ...env } });
  return { dir, app };
}

async function closeWindow(app) {
  const id = await findWindow(x.env, app.pid);
  execFileSync('wmctrl', ['-i', '-c', id], { env: x.env });
  return Promise.race([app.exited, sleep(15000).then(() => 'timed out')]);
}

async function finish({ dir, app }) {
  await app.kill();
  await waitFor(() => serverProcesses(dir).length === 0, { what: 'the server to end' }).catch(() => {});
  dir.remove();
}

test('the server\'s lines and its end are logged after the banner, and the program runs on', async () => {
  const run = await start({ server: servers.output });
  try {
    const log = await waitForLog(run.dir, '[TERMINATED]', 'the termination record');
    assert.ok(log.startsWith('\n['), 'a new log starts with an empty line');
    const all = records(log);
    assert.equal(all[0], '');
    assert.equal(all[1], '--- sidecar starting ---');
    assert.deepEqual(all.filter((r) => r.startsWith('[OUT]')), [
      '[OUT] early one',
      '[OUT] early two',
      '[OUT] early three',
      '[OUT] abc',
      '[OUT]   two blanks',
      '[OUT] bad \uFFFD byte',
      '[OUT] split', // a carriage return that ended one read ...
      '[OUT]', // ... and the line feed that came later
      '[OUT] after split',
      `[OUT] ${'x'.repeat(100000)}`, // no ending, across many reads
    ]);
    assert.deepEqual(all.filter((r) => r.startsWith('[ERR]')), ['[ERR]']);
    assert.equal(all.at(-1), '[TERMINATED] code=Some(3) signal=None');
    assert.equal(all.length, 2 + 10 + 1 + 1);

    await sleep(1000);
    assert.equal(run.app.child.exitCode, null, 'the program ended with its server');
    assert.deepEqual(await closeWindow(run.app), { code: 0, signal: null });
    assert.equal(readLog(run.dir), log, 'nothing was logged after the server ended');
  } finally {
    await finish(run);
  }
});

test('the stand-in server answers beside the program, and closing the window kills it', async () => {
  assert.ok(fs.existsSync(servers.standIn), `the build placed ${servers.standIn}`);
  const run = await start({ server: servers.standIn });
  try {
    const health = await waitFor(async () => {
      try {
        return await fetch('http://127.0.0.1:3001/api/health', {
          headers: { Origin: 'app://localhost' },
          signal: AbortSignal.timeout(2000),
        });
      } catch {
        return null;
      }
    }, { timeout: 20000, what: 'the stand-in server' });
    assert.equal(health.status, 200);
    assert.equal(health.headers.get('access-control-allow-origin'), 'app://localhost');
    assert.deepEqual(await health.json(), { ok: true, service: 'kova-stand-in' });
    await waitForLog(run.dir, '[OUT] GET /api/health 200', 'the request line');
    assert.ok(serverProcesses(run.dir).length > 0);

    assert.deepEqual(await closeWindow(run.app), { code: 0, signal: null });
    await waitFor(() => serverProcesses(run.dir).length === 0, { what: 'the server to be killed' });
    await assert.rejects(fetch('http://127.0.0.1:3001/api/health', { signal: AbortSignal.timeout(2000) }));
  } finally {
    await finish(run);
  }
});

// The program's own end held back 10 s by a preload (hold_exit.c): the stop
// at the exit request is then the only thing that can end the server before
// the program is gone.
test('closing the window ends the server while the program is still ending', async () => {
  const hold = path.join(process.env.KOVA_BUILD_DIR ?? '', 'tests', 'e2e', 'hold_exit.so');
  assert.ok(fs.existsSync(hold), `the build made ${hold}`);
  const run = await start({ server: servers.idle }, { LD_PRELOAD: hold, KOVA_HOLD_EXIT_MS: '10000' });
  try {
    await waitForLog(run.dir, '[OUT] idle server', 'the server to start');
    const serverPid = Number(fs.readFileSync(path.join(path.dirname(run.dir.program), 'server-up'), 'utf8'));
    const id = await findWindow(x.env, run.app.pid);
    execFileSync('wmctrl', ['-i', '-c', id], { env: x.env });
    await waitFor(() => !isRunning(serverPid), { timeout: 8000, what: 'the server to be stopped' });
    assert.ok(isRunning(run.app.pid), 'the program is still ending');
    const end = await Promise.race([run.app.exited, sleep(20000, 'timed out', { ref: false })]);
    assert.deepEqual(end, { code: 0, signal: null });
  } finally {
    await finish(run);
  }
});

// The descriptors above 2 of process `pid` that stay open across exec.
function keptAcrossExec(pid) {
  const kept = [];
  for (const fd of fs.readdirSync(`/proc/${pid}/fdinfo`).map(Number).filter((n) => n > 2)) {
    try {
      const flags = parseInt(fs.readFileSync(`/proc/${pid}/fdinfo/${fd}`, 'utf8').match(/^flags:\s*(\d+)/m)[1], 8);
      if (!(flags & 0o2000000)) kept.push(fd);  // no O_CLOEXEC
    } catch {}  // closed meanwhile
  }
  return kept;
}

// The program ignores SIGPIPE (GTK does) and holds descriptors that stay open
// across exec; none of that reaches the server.
test('the server starts with default signals, its standard streams only, an open stdin and a group of its own',
  async () => {
    const run = await start({ server: servers.report });
    try {
      const log = await waitForLog(run.dir, '[OUT] group ', 'the server\'s report');
      const out = records(log).filter((r) => r.startsWith('[OUT] ')).map((r) => r.slice(6));
      assert.deepEqual(out.filter((l) => l.startsWith('Sig')).sort(),
        ['SigBlk:\t0000000000000000', 'SigIgn:\t0000000000000000']);
      const fds = out.filter((l) => l.startsWith('fd ')).map((l) => l.split(' '))
        .filter(([, , target]) => !/^\/proc\/\d+\/fd$/.test(target));  // the listing's own folder
      assert.deepEqual(fds.map(([, fd, target]) => [fd, target.replace(/\d+/, 'N')]),
        [['0', 'pipe:[N]'], ['1', 'pipe:[N]'], ['2', 'pipe:[N]']]);
      assert.ok(out.includes('stdin is a pipe'));
      assert.ok(out.includes('stdin after 0.5 s: 124 (124: still open)'), out.join('\n'));
      const [, group, pid] = out.find((l) => l.startsWith('group ')).match(/^group (\d+), process (\d+)$/);
      assert.equal(group, pid, 'the server leads its own process group');

      assert.ok(ignoredSignals(run.app.pid) & (1n << 12n), 'the program ignores SIGPIPE');
      assert.ok(keptAcrossExec(run.app.pid).length > 0, 'the program holds descriptors that stay open across exec');
    } finally {
      await finish(run);
    }
  });

// The tray icon's window: the program's small window inside the system tray.
function trayIconWindow(pid) {
  let list = '';
  try {
    list = execFileSync('xdotool', ['search', '--all', '--pid', String(pid)], { env: x.env }).toString();
  } catch {
    return null;
  }
  for (const id of list.trim().split('\n').filter(Boolean)) {
    let geometry = '';
    try {
      geometry = execFileSync('xdotool', ['getwindowgeometry', id], { env: x.env }).toString();
    } catch {
      continue;
    }
    const at = geometry.match(/Position: (-?\d+),(-?\d+)/);
    const size = geometry.match(/Geometry: (\d+)x(\d+)/);
    if (!at || !size) continue;
    const [left, top, width, height] = [at[1], at[2], size[1], size[2]].map(Number);
    if (width <= 64 && height <= 64 && left >= 0 && top >= 0 && left + top > 20) {
      return { x: left + Math.floor(width / 2), y: top + Math.floor(height / 2) };
    }
  }
  return null;
}

test('Quit in the tray menu ends the program with code 0 and kills the server', async () => {
  x.spawnHelper('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'request', '--height', '32']);
  const run = await start({ server: servers.idle });
  try {
    await waitForLog(run.dir, '[OUT] idle server', 'the server to start');
    const icon = await waitFor(() => trayIconWindow(run.app.pid), { timeout: 15000, what: 'the tray icon' });
    execFileSync('xdotool', ['mousemove', String(icon.x), String(icon.y), 'click', '3'], { env: x.env });
    await sleep(700);
    // Up from an unselected menu selects its last item, Quit.
    execFileSync('xdotool', ['key', 'Up', 'Return'], { env: x.env });
    const end = await Promise.race([run.app.exited, sleep(15000).then(() => 'timed out')]);
    assert.deepEqual(end, { code: 0, signal: null });
    await waitFor(() => serverProcesses(run.dir).length === 0, { what: 'the server to be killed' });
  } finally {
    await finish(run);
  }
});

test('killing the program with SIGKILL leaves no server process behind', async () => {
  const run = await start({ server: servers.idle });
  try {
    await waitForLog(run.dir, '[OUT] idle server', 'the server to start');
    assert.ok(serverProcesses(run.dir).length > 0);
    assert.deepEqual(await run.app.kill('SIGKILL'), { code: null, signal: 'SIGKILL' });
    await waitFor(() => serverProcesses(run.dir).length === 0, { what: 'the orphaned server to end' });
  } finally {
    await finish(run);
  }
});

test('a missing server ends the program with the failure on standard error and no log record', async () => {
  const run = await start({ server: null });
  try {
    const end = await Promise.race([run.app.exited, sleep(20000).then(() => 'timed out')]);
    assert.notEqual(end, 'timed out');
    assert.notDeepEqual(end, { code: 0, signal: null });
    assert.match(run.app.stderr, /Failed to start API server: .*node-server.*No such file or directory/);
    assert.equal(readLog(run.dir), null);
  } finally {
    await finish(run);
  }
});

test('without a data folder the server runs and no log is written anywhere', async () => {
  // A relative XDG_DATA_HOME is invalid and ignored; with no HOME there is no data folder.
  const run = await start({ server: servers.idle }, { HOME: undefined, XDG_DATA_HOME: 'relative-data' });
  try {
    const marker = path.join(path.dirname(run.dir.program), 'server-up');
    await waitFor(() => fs.existsSync(marker), { timeout: 20000, what: 'the server to start' });
    await sleep(500);
    const logs = fs.readdirSync(run.dir.root, { recursive: true }).filter((f) => f.endsWith('sidecar.log'));
    assert.deepEqual(logs, []);
    assert.deepEqual(await closeWindow(run.app), { code: 0, signal: null });
    await waitFor(() => serverProcesses(run.dir).length === 0, { what: 'the server to be killed' });
  } finally {
    await finish(run);
  }
});

test('a program in a folder named deps starts the server from the folder above', async () => {
  const run = await start({ subdir: 'deps', server: servers.idle });
  try {
    assert.equal(path.basename(path.dirname(run.dir.program)), 'deps');
    assert.ok(!fs.existsSync(path.join(path.dirname(run.dir.program), 'node-server')));
    await waitForLog(run.dir, '[OUT] idle server', 'the server to start');
  } finally {
    await finish(run);
  }
});

test('an existing log keeps its content and gains an empty line and a banner', async () => {
  const dir = install({ server: servers.idle });
  fs.mkdirSync(path.dirname(logPath(dir)), { recursive: true });
  fs.writeFileSync(logPath(dir), '[1] [OUT] from an earlier run\n');
  const app = launch(dir.program, { env: { ...x.env, ...dir.env } });
  const run = { dir, app };
  try {
    const log = await waitForLog(dir, '[OUT] idle server', 'the server to start');
    assert.ok(log.startsWith('[1] [OUT] from an earlier run\n\n['), JSON.stringify(log.slice(0, 80)));
    const all = records(log);
    assert.deepEqual(all.slice(0, 3), ['[1] [OUT] from an earlier run', '', '--- sidecar starting ---']);
  } finally {
    await finish(run);
  }
});
