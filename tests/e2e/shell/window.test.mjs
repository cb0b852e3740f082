// The main window's first display, its size rules and the way out.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { startDisplay, install, launch, findWindow, lookupWindow, windowInfo, waitFor, xdotool } from '../lib/harness.mjs';
import { execFileSync } from 'node:child_process';

const TITLE = 'KOVA \u2014 Corvane Technologies';
let x;
before(async () => { x = await startDisplay({ wm: true }); });
after(async () => { await x.stop(); });

async function start(args = []) {
  const dir = install();
  const started = Date.now();
  const app = launch(dir.program, { env: { ...x.env, ...dir.env }, args });
  const id = await findWindow(x.env, app.pid);
  return { dir, app, id, started };
}

async function finish({ dir, app }) {
  await app.kill();
  dir.remove();
}

test('the window is not mapped before the delay, then shows maximised and focused', async () => {
  const dir = install();
  const started = Date.now();
  const app = launch(dir.program, { env: { ...x.env, ...dir.env } });
  try {
    // Watch from the start: the first time the window is seen mapped, it must
    // already be maximised, and that must be after the 1.5 s delay.
    const first = await waitFor(() => {
      const id = lookupWindow(x.env, app.pid);
      if (!id) return null;
      const info = windowInfo(x.env, id);
      return info.mapped ? { id, info, at: Date.now() } : null;
    }, { timeout: 15000, interval: 20, what: 'the window to map' });
    assert.ok(first.at - started >= 1500, `mapped ${first.at - started} ms after launch`);
    assert.equal(first.info.title, TITLE);
    const info = await waitFor(() => {
      const i = windowInfo(x.env, first.id);
      return i.maximized && i.focused && i;
    }, { what: 'maximised and focused' });
    assert.ok(info.width > 1280 && info.height > 800, `maximised size ${info.width}x${info.height}`);
  } finally {
    await app.kill();
    dir.remove();
  }
});

test('restored from maximised the window is 1280 by 800, centred, and no smaller than 1024 by 640', async () => {
  const run = await start();
  try {
    await waitFor(() => windowInfo(x.env, run.id).maximized, { what: 'maximised' });
    execFileSync('wmctrl', ['-i', '-r', run.id, '-b', 'remove,maximized_vert,maximized_horz'], { env: x.env });
    const restored = await waitFor(() => {
      const i = windowInfo(x.env, run.id);
      return !i.maximized && i.width === 1280 && i;
    }, { what: 'restored size' });
    assert.equal(restored.height, 800);
    const centreX = restored.x + restored.width / 2;
    const centreY = restored.y + restored.height / 2;
    assert.ok(Math.abs(centreX - 960) <= 40, `centre x ${centreX}`);
    assert.ok(Math.abs(centreY - 540) <= 60, `centre y ${centreY}`);

    assert.deepEqual(restored.minSize, { width: 1024, height: 640 });
    xdotool(x.env, 'windowsize', run.id, 600, 400);
    await sleep(300);
    const small = windowInfo(x.env, run.id);
    assert.ok(small.width >= 1024 && small.height >= 640, `resized to ${small.width}x${small.height}`);
  } finally {
    await finish(run);
  }
});

test('closing the window ends the program with exit code 0; arguments are ignored', async () => {
  const run = await start(['--unknown-flag', 'some/path', '--', 'x']);
  try {
    await waitFor(() => windowInfo(x.env, run.id).mapped, { what: 'the window to map' });
    execFileSync('wmctrl', ['-i', '-c', run.id], { env: x.env });
    const end = await Promise.race([run.app.exited, sleep(10000).then(() => 'timeout')]);
    assert.deepEqual(end, { code: 0, signal: null });
  } finally {
    await finish(run);
  }
});

test('two instances run side by side', async () => {
  const first = await start();
  const second = await start();
  try {
    await waitFor(() => windowInfo(x.env, first.id).mapped && windowInfo(x.env, second.id).mapped, {
      what: 'both windows',
    });
    assert.notEqual(first.id, second.id);
    assert.equal(first.app.child.exitCode, null);
    assert.equal(second.app.child.exitCode, null);
  } finally {
    await finish(first);
    await finish(second);
  }
});
