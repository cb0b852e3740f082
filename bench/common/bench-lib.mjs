// Helpers the window benchmarks' drivers share: where the build put things,
// medians and ratios, the probe's time stamps, a process tree's memory and
// CPU time, CPUs and ports. Displays, scratch installs and launches come from
// the end-to-end harness.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

export { startDisplay, install, launch, waitFor, page, copyExecutable, copyShell } from '../../tests/e2e/lib/harness.mjs';

// The paths the area's CMakeLists.txt wrote into the build folder.
export function benchPaths(area) {
  const build = path.resolve(process.env.BUILD_DIR || 'build');
  const file = path.join(build, 'bench', area, 'paths.json');
  if (!fs.existsSync(file)) throw new Error(`${file} is missing: build the benchmarks first`);
  return JSON.parse(fs.readFileSync(file, 'utf8'));
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

export const fixed = (value, digits = 2) => Number(value).toFixed(digits);

// One line of the report: the measured pair, its ratio and the goal.
export function reportRatio(what, shell, bare, unit, goal) {
  const ratio = shell / bare;
  const met = goal.atMost !== undefined ? ratio <= goal.atMost : ratio >= goal.atLeast;
  const bound = goal.atMost !== undefined ? `goal <= ${goal.atMost}` : `goal >= ${goal.atLeast}`;
  console.log(`${what}: shell ${fixed(shell)} ${unit}, bare ${fixed(bare)} ${unit}, ` +
    `ratio ${fixed(ratio, 3)} (${bound}: ${met ? 'met' : 'missed'})`);
  return ratio;
}

// The probe's lines, by label: { mono, real } in nanoseconds (BigInt).
export function readStamps(file) {
  const stamps = {};
  if (!fs.existsSync(file)) return stamps;
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const [label, mono, real] = line.trim().split(' ');
    if (label && real && !stamps[label]) stamps[label] = { mono: BigInt(mono), real: BigInt(real) };
  }
  return stamps;
}

export const nsToMs = (ns) => Number(ns) / 1e6;

export function scratchFolder(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// Per-user folders below `home`, so no run sees another's web storage or caches.
export function homeEnv(home) {
  return {
    HOME: home,
    XDG_DATA_HOME: path.join(home, '.local', 'share'),
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
  };
}

function allowedCpus() {
  const status = fs.readFileSync('/proc/self/status', 'utf8');
  const list = (status.match(/^Cpus_allowed_list:\s*(\S+)/m) || [])[1] || '0';
  const cpus = [];
  for (const part of list.split(',')) {
    const [first, last = first] = part.split('-').map(Number);
    for (let c = first; c <= last; c++) cpus.push(c);
  }
  return cpus;
}

function idleTicks() {
  const idle = new Map();
  for (const line of fs.readFileSync('/proc/stat', 'utf8').split('\n')) {
    const m = line.match(/^cpu(\d+)\s+(.*)$/);
    if (m) idle.set(Number(m[1]), Number(m[2].split(' ')[3]));
  }
  return idle;
}

// The CPU this process may use that was idlest over the last half second, for
// pinning a program whose speed depends on wake-ups between its threads.
export async function idlestCpu() {
  const before = idleTicks();
  await new Promise((r) => setTimeout(r, 500));
  const after = idleTicks();
  let best = null, bestIdle = -1;
  for (const cpu of allowedCpus()) {
    const idle = (after.get(cpu) ?? 0) - (before.get(cpu) ?? 0);
    if (idle > bestIdle) [best, bestIdle] = [cpu, idle];
  }
  return best ?? 0;
}

export function hasVisibleWindow(env, pid) {
  try {
    const out = execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], {
      env, stdio: ['ignore', 'pipe', 'ignore'],
    }).toString();
    return out.trim().length > 0;
  } catch {
    return false;
  }
}

function statusField(pid, field) {
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    const m = status.match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'));
    return m ? Number(m[1]) : null;
  } catch {
    return null;
  }
}

// Peak resident memory (VmHWM) in kB.
export const peakKb = (pid) => statusField(pid, 'VmHWM');

// Every live descendant of pid, found through the parent ids in /proc.
export function descendants(pid) {
  const parentOf = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      parentOf.set(Number(entry), ppid);
    } catch {}
  }
  const found = [];
  let frontier = [pid];
  while (frontier.length) {
    const next = [];
    for (const [child, parent] of parentOf) if (frontier.includes(parent)) next.push(child);
    found.push(...next);
    frontier = next;
  }
  return found;
}

// CPU time (user + system) a process has used, in seconds, and its name.
export function cpuSeconds(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return { name, seconds: (Number(fields[11]) + Number(fields[12])) / clockTicks };
  } catch {
    return null;
  }
}
const clockTicks = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim()) || 100;

// Ends a launched program and whatever it started (its web processes, its server).
export async function stopTree(app) {
  const children = descendants(app.pid);
  await app.kill('SIGKILL');
  for (const pid of children) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {}
  }
}

// Listens on 127.0.0.1:port, waiting up to `timeout` ms while another run
// (an end-to-end test, say) holds the port.
export async function listenWhenFree(server, port, { timeout = 60000 } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => {
          server.off('error', reject);
          resolve();
        });
      });
      return server;
    } catch (error) {
      if (error.code !== 'EADDRINUSE' || Date.now() > end) throw new Error(`cannot listen on 127.0.0.1:${port}: ${error.message}`);
      await new Promise((r) => setTimeout(r, 500));
    }
  }
}

// Waits until nothing listens on 127.0.0.1:port, for a server a program starts itself.
export async function waitForFreePort(port, options) {
  const probe = await listenWhenFree(net.createServer(), port, options);
  await new Promise((resolve) => probe.close(resolve));
}
