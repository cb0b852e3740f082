// A whole run of the production program, traced with strace: the shell opens
// no connection of its own beyond its desktop's local sockets and the local
// API server; the web engine's requests are the page's; nothing asks for or
// reaches the update server.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { install, launch, findWindow, waitFor, productionExe } from '../lib/harness.mjs';
import { trayDesktop, waitForIcon, removeInstall } from './support.mjs';
import { STRACE_ARGS, parseTrace } from './syscall_trace.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const config = JSON.parse(fs.readFileSync(path.join(here, '..', '..', '..', 'config', 'app.json'), 'utf8'));
const updateHost = new URL(config.plugins.updater.endpoints[0]).hostname.toLowerCase();
// The hosts the page may reach: those its content-security policy names.
const pageHosts = new Set([...config.app.security.csp.matchAll(/https?:\/\/([a-z0-9.-]+)/gi)]
  .map((m) => m[1].toLowerCase()));
const resolvers = new Set([...fs.readFileSync('/etc/resolv.conf', 'utf8').matchAll(/^nameserver\s+(\S+)/gm)]
  .map((m) => m[1]));
const standIn = path.join(process.env.KOVA_BUILD_DIR ?? '', 'src', 'node-server');

const isLoopback = (host) => host === '127.0.0.1' || host === '::1' || host === '::ffff:127.0.0.1';
const describe = (r) => `${r.program ?? r.pid} ${r.call} ${JSON.stringify(r.address)}`;

const x = trayDesktop();

test('over a whole run only the page\'s connections leave the program, and none to the update host', async () => {
  assert.ok(updateHost && !pageHosts.has(updateHost), `update host ${updateHost}`);
  assert.ok(pageHosts.has('localhost'));
  const dir = install({ exe: productionExe, server: standIn });
  const trace = path.join(dir.root, 'connect.trace');
  const app = launch('strace', {
    args: [...STRACE_ARGS, '-o', trace, dir.program],
    env: { ...x.env, ...dir.env },
    cwd: path.dirname(dir.program),
  });
  try {
    // The program is the child of strace that runs it: strace first forks
    // short-lived copies of itself to probe the kernel's tracing features.
    const program = fs.realpathSync(dir.program);
    const runsProgram = (pid) => {
      try {
        return fs.readlinkSync(`/proc/${pid}/exe`) === program;
      } catch {
        return false;
      }
    };
    const shellPid = await waitFor(() => {
      try {
        return fs.readFileSync(`/proc/${app.pid}/task/${app.pid}/children`, 'utf8').trim().split(' ')
          .map(Number).find(runsProgram);
      } catch {
        return null;
      }
    }, { what: 'the traced program' });
    await waitForIcon(x.env, shellPid);
    const log = path.join(dir.env.XDG_DATA_HOME, 'KOVA', 'sidecar.log');
    const readLog = () => (fs.existsSync(log) ? fs.readFileSync(log, 'utf8') : '');
    await waitFor(() => readLog().includes('[OUT] GET /api/health 200'), { timeout: 30000 })
      .catch(() => assert.fail(`the page never asked the local server; its log:\n${readLog()}`));
    await sleep(1000);
    const id = await findWindow(x.env, shellPid);
    execFileSync('wmctrl', ['-i', '-c', id], { env: x.env });
    const end = await Promise.race([app.exited, sleep(20000, 'timed out', { ref: false })]);
    assert.deepEqual(end, { code: 0, signal: null });

    const { root, records } = parseTrace(fs.readFileSync(trace, 'utf8'));
    assert.equal(root, shellPid);
    const inet = (r) => r.address && (r.address.family === 'AF_INET' || r.address.family === 'AF_INET6');

    // The shell, every thread of it: local sockets, and the local API server.
    const own = records.filter((r) => r.pid === root && r.address);
    assert.ok(own.some((r) => r.address.family === 'AF_UNIX' && r.address.path.includes('.X11-unix')),
      'the trace shows the shell reaching its X server');
    for (const r of own) {
      const local = r.address.family === 'AF_UNIX' || r.address.family === 'AF_NETLINK' ||
        (inet(r) && isLoopback(r.address.host) && r.address.port === 3001);
      assert.ok(local, `the shell itself: ${describe(r)}`);
    }
    assert.deepEqual(own.flatMap((r) => r.dns), [], 'the shell itself resolves no name');

    // The other processes (web engine, server): names only from the page's
    // policy, addresses only local, a resolver, or the web ports.
    const asked = new Set(records.flatMap((r) => r.dns));
    for (const name of asked) assert.ok(pageHosts.has(name), `a lookup of ${name}`);
    for (const r of records.filter(inet)) {
      const { host, port } = r.address;
      const fine = (isLoopback(host) && port === 3001) || (resolvers.has(host) && port === 53) ||
        port === 443 || port === 80;
      assert.ok(fine, describe(r));
    }
    assert.ok(records.some((r) => r.pid !== root && inet(r) && isLoopback(r.address.host) && r.address.port === 3001),
      'the web engine reached the local server for the page');

    // The update host: never asked of DNS, never named in anything sent.
    assert.ok(!asked.has(updateHost));
    const label = Buffer.from(updateHost.split('.').map((l) => String.fromCharCode(l.length) + l).join(''), 'latin1');
    for (const r of records) {
      for (const p of r.payloads) {
        assert.ok(!p.includes(Buffer.from(updateHost)) && !p.includes(label), `${describe(r)} names ${updateHost}`);
      }
      if (r.address?.family === 'AF_UNIX') assert.ok(!r.address.path.includes(updateHost));
    }
  } finally {
    await app.kill();
    await removeInstall(dir);
  }
});
