// End-to-end harness: a real X server (Xvfb) with a window manager, a copy of
// the program in a scratch folder with a server placed beside it, and the
// tools a user's desktop offers (xdotool, xprop, xwininfo).
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const testServerScript = path.join(here, 'test-server.mjs');
export const e2eExe = process.env.KOVA_E2E_EXE;
export const productionExe = process.env.KOVA_EXE;

export async function waitFor(check, { timeout = 10000, interval = 50, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(interval);
  }
}

// Whether a live process holds the X lock of display `number`.
function displayTaken(number) {
  try {
    const pid = Number(fs.readFileSync(`/tmp/.X${number}-lock`, 'utf8').trim());
    process.kill(pid, 0);
    return true;
  } catch (e) {
    return e.code === 'EPERM';
  }
}

// Whether the X server of display `number` accepts connections; the number's
// lock makes the socket ours.
function accepts(number) {
  return new Promise((resolve) => {
    const socket = net.connect({ path: `/tmp/.X11-unix/X${number}` });
    socket.on('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.on('error', () => resolve(false));
  });
}

// Starts Xvfb on a display number no other server on the machine has. The
// number's socket file, lock file and compiled keymap are shared by every
// network namespace, while -displayfd only sees its own namespace and so picks
// :0 in each: parallel suites then break each other's servers. Xvfb's own
// lock decides instead, trying numbers from a random place well above those
// desktops use; a number whose lock is taken makes Xvfb end at once.
async function startXvfb() {
  const first = Math.floor(Math.random() * 900);
  for (let i = 0; i < 900; i++) {
    const number = 100 + ((first + i) % 900);
    if (displayTaken(number)) continue;
    // -noreset: by default the server resets when its last client leaves,
    // closing the connections still being set up, so a query made before
    // the window manager came up could cut the window manager off.
    const xvfb = spawn('Xvfb', [`:${number}`, '-noreset', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let stderr = '';
    xvfb.stderr.on('data', (d) => (stderr += d));
    // 'close' comes after the last of its error output.
    const ended = new Promise((resolve) => xvfb.on('close', () => resolve(false)));
    const up = (async () => {
      while (xvfb.exitCode === null && xvfb.signalCode === null) {
        if (await accepts(number)) return true;
        await sleep(20);
      }
      return false;
    })();
    if (await Promise.race([up, ended])) return { xvfb, number };
    if (!/already active/.test(stderr)) throw new Error(`Xvfb on :${number} ended early:\n${stderr}`);
  }
  throw new Error('no free X display number');
}

// Ends Xvfb so that it removes its lock and socket files.
async function stopXvfb(xvfb) {
  if (xvfb.exitCode !== null || xvfb.signalCode !== null) return;
  const ended = new Promise((resolve) => xvfb.once('exit', () => resolve(true)));
  xvfb.kill('SIGTERM');
  if (!(await Promise.race([ended, sleep(2000, false, { ref: false })]))) xvfb.kill('SIGKILL');
}

// Starts Xvfb on a free display, and openbox when `wm` is set.
export async function startDisplay({ wm = true } = {}) {
  const { xvfb, number } = await startXvfb();
  const display = `:${number}`;
  const env = { ...process.env, DISPLAY: display };
  let openbox = null;
  if (wm) {
    openbox = spawn('openbox', ['--sm-disable'], { env, stdio: 'ignore' });
    try {
      await waitFor(() => {
        try {
          execFileSync('wmctrl', ['-m'], { env, stdio: 'pipe' });
          return true;
        } catch {
          return false;
        }
      }, { what: 'the window manager' });
    } catch (e) {
      // Left running, the two would keep the test process from ending.
      openbox.kill('SIGKILL');
      await stopXvfb(xvfb);
      throw e;
    }
  }
  const helpers = [];
  return {
    display,
    env,
    spawnHelper(cmd, args) {
      const child = spawn(cmd, args, { env, stdio: 'ignore' });
      helpers.push(child);
      return child;
    },
    async stop() {
      for (const h of helpers) h.kill('SIGKILL');
      if (openbox) openbox.kill('SIGKILL');
      await stopXvfb(xvfb);
    },
  };
}

export function copyExecutable(from, to) {
  fs.copyFileSync(from, to);
  fs.chmodSync(to, 0o755);
}

// The shell plugin's process keeper, which the build places beside every
// program; a copy of a program needs one beside it too.
const keeperOf = (exe) => path.join(path.dirname(exe), 'process-keeper');

export function copyShell(exe, program) {
  copyExecutable(exe, program);
  copyExecutable(keeperOf(exe), keeperOf(program));
}

// A scratch install: the program copied as `kova`, its process keeper and a
// server as `node-server` beside it (in the folder above, for a program in
// `deps`), and private per-user folders.
export function install({ exe = e2eExe, server = testServerScript, subdir = null } = {}) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'kova-e2e-'));
  const programDir = subdir ? path.join(root, subdir) : root;
  fs.mkdirSync(programDir, { recursive: true });
  const program = path.join(programDir, 'kova');
  const besideDir = subdir === 'deps' ? root : programDir;
  copyExecutable(exe, program);
  copyExecutable(keeperOf(exe), path.join(besideDir, 'process-keeper'));
  if (server) copyExecutable(server, path.join(besideDir, 'node-server'));
  const home = path.join(root, 'home');
  fs.mkdirSync(home, { recursive: true });
  return {
    root,
    program,
    home,
    env: {
      HOME: home,
      XDG_DATA_HOME: path.join(home, '.local', 'share'),
      XDG_CONFIG_HOME: path.join(home, '.config'),
      XDG_CACHE_HOME: path.join(home, '.cache'),
    },
    remove() {
      // WebKit's helpers may still be writing caches just after the program
      // ended; a scratch folder left in /tmp is no failure of the test.
      try {
        fs.rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
      } catch {}
    },
  };
}

// Starts the program; the returned handle collects its output and its end.
export function launch(program, { env = {}, args = [], cwd } = {}) {
  const child = spawn(program, args, {
    env: { ...process.env, ...env },
    cwd: cwd ?? path.dirname(program),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  let stdout = '';
  child.stderr.on('data', (d) => (stderr += d));
  child.stdout.on('data', (d) => (stdout += d));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return {
    child,
    pid: child.pid,
    exited,
    get stderr() {
      return stderr;
    },
    get stdout() {
      return stdout;
    },
    async kill(signal = 'SIGKILL') {
      if (child.exitCode === null && child.signalCode === null) child.kill(signal);
      return exited;
    },
  };
}

function x(env, cmd, args) {
  try {
    return execFileSync(cmd, args, { env, stdio: ['ignore', 'pipe', 'ignore'] }).toString();
  } catch {
    return null;
  }
}

// The program's main window, by process id and title. GTK makes the X window
// only when the window is first shown, so before that there is none.
export function lookupWindow(env, pid) {
  const out = x(env, 'xdotool', ['search', '--all', '--pid', String(pid), '--name', 'Corvane Technologies$']);
  return (out && out.trim().split('\n').filter(Boolean)[0]) || null;
}

export async function findWindow(env, pid, { timeout = 15000 } = {}) {
  return waitFor(() => lookupWindow(env, pid), { timeout, what: 'the program window' });
}

export function windowInfo(env, id) {
  const info = x(env, 'xwininfo', ['-id', id]) ?? '';
  const num = (label) => Number((info.match(new RegExp(`${label}:\\s+(-?\\d+)`)) || [])[1]);
  const state = x(env, 'xprop', ['-id', id, '_NET_WM_STATE']) ?? '';
  const active = x(env, 'xprop', ['-root', '_NET_ACTIVE_WINDOW']) ?? '';
  const activeId = (active.match(/0x[0-9a-f]+/i) || [])[0];
  const name = x(env, 'xprop', ['-id', id, '-notype', '_NET_WM_NAME']) ?? '';
  const hints = x(env, 'xprop', ['-id', id, 'WM_NORMAL_HINTS']) ?? '';
  const minSize = hints.match(/minimum size:\s*(\d+) by (\d+)/);
  return {
    mapped: /Map State:\s+IsViewable/.test(info),
    x: num('Absolute upper-left X'),
    y: num('Absolute upper-left Y'),
    width: num('Width'),
    height: num('Height'),
    maximized: /_NET_WM_STATE_MAXIMIZED_VERT/.test(state) && /_NET_WM_STATE_MAXIMIZED_HORZ/.test(state),
    focused: activeId !== undefined && parseInt(activeId, 16) === parseInt(id, 10),
    title: (() => {
      const m = name.match(/= "(.*)"\s*$/);
      return m ? JSON.parse(`"${m[1]}"`) : null;
    })(),
    minSize: minSize ? { width: Number(minSize[1]), height: Number(minSize[2]) } : null,
  };
}

export function xdotool(env, ...args) {
  return x(env, 'xdotool', args.map(String));
}

// Talks to the end-to-end page through the test server beside the program.
export const page = {
  async ready(timeout = 20000) {
    await waitFor(async () => {
      try {
        const r = await fetch('http://127.0.0.1:3001/wait-page', { signal: AbortSignal.timeout(2000) });
        return r.ok;
      } catch {
        return false;
      }
    }, { timeout, what: 'the page' });
  },
  async run(op, timeout = 20000) {
    const r = await fetch('http://127.0.0.1:3001/enqueue', {
      method: 'POST',
      body: JSON.stringify(op),
      signal: AbortSignal.timeout(timeout),
    });
    return r.json();
  },
  invoke(cmd, args) {
    return this.run({ op: 'invoke', cmd, args });
  },
};

// Whether process `pid` runs: it exists and is not a zombie waiting to be reaped.
export function isRunning(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat[stat.lastIndexOf(')') + 2] !== 'Z';
  } catch {
    return false;
  }
}

// The signals process `pid` ignores, as /proc shows them: bit n-1 for signal n.
export function ignoredSignals(pid) {
  return BigInt(`0x${fs.readFileSync(`/proc/${pid}/status`, 'utf8').match(/^SigIgn:\s*(\w+)/m)[1]}`);
}

// Whether any process still runs the given executable path.
export function processesOf(executable) {
  const found = [];
  for (const pid of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (cmdline.includes(executable)) found.push(Number(pid));
    } catch {}
  }
  return found;
}

// One run of the test build with its page ready: a display, a scratch
// install, the program; close() ends and removes all three.
export async function openPage({ wm = false, env = {}, prepare } = {}) {
  const x = await startDisplay({ wm });
  const dir = install();
  if (prepare) prepare(dir);
  const app = launch(dir.program, { env: { ...x.env, ...dir.env, ...env } });
  await page.ready();
  return {
    x,
    dir,
    app,
    async close() {
      await app.kill();
      dir.remove();
      await x.stop();
    },
  };
}
