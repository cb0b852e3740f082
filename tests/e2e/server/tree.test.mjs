// No process of the local API server's tree outlives the program, whichever
// way the program ends and whatever the server leaves running below it. One
// case per kind of server and way of ending: the server's tree is read from
// /proc while the program runs, and every process of it must be gone soon
// after the program's end.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { install, launch, findWindow, waitFor, ignoredSignals } from '../lib/harness.mjs';
import { trayDesktop, waitForIcon, waitForMenu, removeInstall, xdo } from '../tray/support.mjs';

const standIn = path.join(process.env.KOVA_BUILD_DIR ?? '', 'src', 'node-server');

// Each server, and the command lines its tree settles on (one pattern a process).
const servers = [
  {
    kind: 'a background child, then exec',
    script: 'sleep 3021 &\nexec sleep 3022',
    tree: [/^sleep 3021$/, /^sleep 3022$/],
  },
  {
    kind: 'a wrapper script whose real server runs in the foreground',
    script: `'${standIn}'`,
    tree: [/^\/bin\/sh .*\/node-server$/, /^node .*\/node-server$/],
    port: true,  // the real server listens on 127.0.0.1:3001
  },
  {
    kind: 'an orphaned grandchild that keeps the output pipes open',
    script: '(sleep 3023 &)\nexec sleep 3024',
    tree: [/^sleep 3023$/, /^sleep 3024$/],
  },
  {
    kind: 'a server that ignores SIGTERM',
    script: "trap '' TERM\nexec sleep 3025",
    tree: [/^sleep 3025$/],
    ignoresTerm: true,
  },
  {
    kind: 'a daemon that forks twice into a session of its own',
    script: "(setsid sh -c 'sleep 3026 </dev/null >/dev/null 2>&1 &' &)\nexec sleep 3027",
    tree: [/^sleep 3026$/, /^sleep 3027$/],
  },
];

const x = trayDesktop();

// The ways the program ends, each giving the end it should have.
const ends = [
  {
    way: 'closing the window',
    async act(app) {
      const id = await findWindow(x.env, app.pid);
      execFileSync('wmctrl', ['-i', '-c', id], { env: x.env });
    },
    end: { code: 0, signal: null },
  },
  {
    way: 'Quit in the tray menu',
    async act(app) {
      const icon = await waitForIcon(x.env, app.pid);
      xdo(x.env, 'mousemove', icon.centre.x, icon.centre.y, 'click', 3);
      await waitForMenu(x.env, app.pid);
      // Up from an unselected menu selects its last item, Quit.
      xdo(x.env, 'key', 'Up', 'Return');
    },
    end: { code: 0, signal: null },
  },
  { way: 'SIGTERM', act: (app) => app.child.kill('SIGTERM'), end: { code: null, signal: 'SIGTERM' } },
  { way: 'SIGKILL', act: (app) => app.child.kill('SIGKILL'), end: { code: null, signal: 'SIGKILL' } },
];

// What /proc says of a process, or null once it has gone (a zombie counts as gone).
function processInfo(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const rest = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (rest[0] === 'Z') return null;
    const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').replace(/\0$/, '').replaceAll('\0', ' ');
    return { pid, ppid: Number(rest[1]), cmdline };
  } catch {
    return null;
  }
}

function allProcesses() {
  return fs.readdirSync('/proc').filter((n) => /^\d+$/.test(n)).map(Number).map(processInfo).filter(Boolean);
}

// The server's tree: every process below the program's process keeper.
function serverTree(programPid) {
  const all = allProcesses();
  const keeper = all.find((p) => p.ppid === programPid && p.cmdline.split(' ')[0].endsWith('/process-keeper'));
  if (!keeper) return null;
  const tree = [];
  let level = [keeper.pid];
  while (level.length) {
    const below = all.filter((p) => level.includes(p.ppid));
    tree.push(...below);
    level = below.map((p) => p.pid);
  }
  return { keeper, tree };
}

// The tree once it matches the patterns one to one (the short-lived middle
// processes of a daemon's start have ended).
function settled(found, patterns) {
  if (!found || found.tree.length !== patterns.length) return null;
  const left = [...found.tree];
  for (const pattern of patterns) {
    const at = left.findIndex((p) => pattern.test(p.cmdline));
    if (at < 0) return null;
    left.splice(at, 1);
  }
  return found;
}

function portTaken() {
  return new Promise((resolve) => {
    const socket = net.connect(3001, '127.0.0.1');
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}


for (const end of ends) {
  for (const server of servers) {
    test(`${end.way}, ${server.kind}: nothing of the server's tree outlives the program`, async () => {
      const dir = install({ server: null });
      fs.writeFileSync(path.join(dir.root, 'node-server'), `#!/bin/sh\n${server.script}\n`, { mode: 0o755 });
      const app = launch(dir.program, { env: { ...x.env, ...dir.env } });
      try {
        const { keeper, tree } = await waitFor(() => settled(serverTree(app.pid), server.tree),
          { timeout: 20000, what: `the server's tree ${server.tree.join(' ')}` });
        if (server.port) await waitFor(portTaken, { timeout: 20000, what: 'the real server to listen' });
        if (server.ignoresTerm) assert.ok(ignoredSignals(tree[0].pid) & (1n << 14n), 'the server ignores SIGTERM');

        await end.act(app);
        const ended = await Promise.race([app.exited, sleep(15000, 'still running after 15 s', { ref: false })]);
        assert.deepEqual(ended, end.end);
        const everything = [keeper, ...tree];
        await waitFor(() => everything.every((p) => processInfo(p.pid)?.cmdline !== p.cmdline),
          { what: 'the server\'s tree to end' }).catch(() => {
          const left = everything.filter((p) => processInfo(p.pid)?.cmdline === p.cmdline);
          assert.fail(`still running after the program ended: ${left.map((p) => `${p.pid} ${p.cmdline}`).join('; ')}`);
        });
        if (server.port) assert.equal(await portTaken(), false, 'port 3001 is free for the next launch');
      } finally {
        await app.kill();
        await removeInstall(dir);
      }
    });
  }
}
