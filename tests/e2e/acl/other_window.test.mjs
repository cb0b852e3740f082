// The capability names the window "main" and the application's own pages
// only: the same page in a window with another label gets no plugin command,
// and the main window never shows a page of another origin.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startDisplay, page, waitFor } from '../lib/harness.mjs';
import { freshInstall, start, stop, ok } from './support.mjs';

const probe = path.join(process.env.KOVA_BUILD_DIR ?? '', 'src', 'kova-acl-probe');
let x;
before(async () => { x = await startDisplay({ wm: true }); });
after(async () => { await x.stop(); });

const b64 = (text) => Buffer.from(text, 'utf8').toString('base64');

test('from a window labelled "other" every granted command is refused; application commands still answer', async () => {
  const dir = freshInstall();
  const run = await start(x, dir, { exe: probe });
  try {
    const target = path.join(dir.home, 'from-other.txt');
    const calls = [
      ['plugin:fs|write_text_file', { path: target, data: 'x', options: {} }],
      ['plugin:fs|write_file', { path: target, data: b64('x'), options: {} }],
      ['plugin:fs|open', { path: target, options: { write: true, create: true } }],
      ['plugin:fs|write', { rid: 1, data: b64('x') }],
      ['plugin:dialog|open', { options: { title: 'E2E other open' } }],
      ['plugin:dialog|save', { options: { title: 'E2E other save' } }],
    ];
    for (const [cmd, args] of calls) {
      const r = await page.invoke(cmd, args);
      assert.equal(r.resolved, false, `${cmd}: ${JSON.stringify(r)}`);
      assert.match(r.value, /not allowed/);
    }
    assert.equal(fs.existsSync(target), false);
    assert.deepEqual(await page.invoke('app_version', {}), ok('2.0.0'));
  } finally {
    await stop(run.app);
    dir.remove();
  }
});

test('the main window does not go to a page of another origin, so none can call', async () => {
  const dir = freshInstall();
  const run = await start(x, dir);
  try {
    const home = await page.run({ op: 'info' });
    assert.equal(home.origin, 'app://localhost');
    await page.run({ op: 'navigate', url: 'http://127.0.0.1:3001/api/health' });
    await sleep(1000);
    const after = await page.run({ op: 'info' });
    assert.equal(after.href, home.href, 'the window left the application origin');
    const target = path.join(dir.home, 'still.txt');
    assert.deepEqual(await page.invoke('plugin:fs|write_text_file', { path: target, data: 'x' }), ok(null));
  } finally {
    await stop(run.app);
    dir.remove();
  }
});
