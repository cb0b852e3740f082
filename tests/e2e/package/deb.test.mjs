// The Debian package made by the build: unpacked into a scratch root, the
// program started from there finds the local API server installed beside it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { setTimeout as sleep } from 'node:timers/promises';
import { startDisplay, launch, findWindow, waitFor, processesOf } from '../lib/harness.mjs';

const buildDir = process.env.KOVA_BUILD_DIR;
let x;
let scratch;
before(async () => {
  x = await startDisplay({ wm: true });
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'kova-deb-'));
});
after(async () => {
  await x.stop();
  // The web processes may still write their caches a moment after the program ended.
  await waitFor(() => {
    try {
      fs.rmSync(scratch, { recursive: true, force: true });
      return true;
    } catch {
      return false;
    }
  }, { what: 'the scratch folder to be removed' });
});

async function makePackage() {
  const out = path.join(scratch, 'out');
  await promisify(execFile)('cpack', ['-G', 'DEB', '--config', path.join(buildDir, 'CPackConfig.cmake'), '-B', out],
    { maxBuffer: 1 << 24 });
  const debs = fs.readdirSync(out).filter((f) => f.endsWith('.deb'));
  assert.equal(debs.length, 1, `packages made: ${debs}`);
  return path.join(out, debs[0]);
}

async function health() {
  try {
    const r = await fetch('http://127.0.0.1:3001/api/health', { signal: AbortSignal.timeout(2000) });
    return { status: r.status, body: await r.json() };
  } catch {
    return null;
  }
}

test('the package installs into a scratch root and the program there runs its own server', async () => {
  assert.ok(buildDir && fs.existsSync(path.join(buildDir, 'CPackConfig.cmake')), 'KOVA_BUILD_DIR is a build tree');
  const deb = await makePackage();
  assert.equal(execFileSync('dpkg-deb', ['-f', deb, 'Package']).toString().trim(), 'kova');

  const root = path.join(scratch, 'root');
  execFileSync('dpkg-deb', ['-x', deb, root]);
  const programDir = path.join(root, 'usr', 'lib', 'kova');
  const link = path.join(root, 'usr', 'bin', 'kova');
  assert.equal(fs.readlinkSync(link), '../lib/kova/kova');
  for (const name of ['kova', 'node-server']) {
    const mode = fs.statSync(path.join(programDir, name)).mode;
    assert.ok(mode & 0o111, `${name} is executable`);
  }

  // Private per-user folders, and a working folder with no server in it.
  const home = path.join(scratch, 'home');
  fs.mkdirSync(home);
  const env = {
    ...x.env,
    HOME: home,
    XDG_DATA_HOME: path.join(home, '.local', 'share'),
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
  };
  const app = launch(link, { env, cwd: home });
  const server = path.join(programDir, 'node-server');
  try {
    const log = path.join(env.XDG_DATA_HOME, 'KOVA', 'sidecar.log');
    const readLog = () => (fs.existsSync(log) ? fs.readFileSync(log, 'utf8') : '');
    await waitFor(() => readLog().includes('listening on http://127.0.0.1:3001'), { timeout: 20000 })
      .catch(() => assert.fail(`no server start in the log:\n${readLog()}\n${app.stderr}`));
    assert.match(readLog(), /^\n\[\d{13}\] --- sidecar starting ---\n/);
    assert.ok(processesOf(server).length > 0, 'the server runs from the package\'s folder');
    const answer = await waitFor(health, { what: 'the server to answer' });
    assert.deepEqual(answer, { status: 200, body: { ok: true, service: 'kova-stand-in' } });

    const id = await findWindow(x.env, app.pid);
    execFileSync('wmctrl', ['-i', '-c', id], { env: x.env });
    const end = await Promise.race([app.exited, sleep(15000, 'timed out', { ref: false })]);
    assert.deepEqual(end, { code: 0, signal: null });
    await waitFor(() => processesOf(server).length === 0, { what: 'the server to be killed' });
  } finally {
    await app.kill();
  }
});
