// The open and save choosers driven as a user would (typing into GTK's file
// chooser), and the paths they hand the file plugin for the rest of the run.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startDisplay, page } from '../lib/harness.mjs';
import { freshInstall, start, stop, ok, withChooser, typePath, key } from './support.mjs';

let x, dir, run, outside;
before(async () => {
  x = await startDisplay({ wm: true });
  dir = freshInstall();
  outside = path.join(dir.root, 'drive');
  fs.mkdirSync(path.join(outside, 'reports', 'deep'), { recursive: true });
  fs.mkdirSync(path.join(outside, 'plain'), { recursive: true });
  fs.mkdirSync(path.join(outside, 'picks'), { recursive: true });
  fs.writeFileSync(path.join(outside, 'picks', 'one.csv'), '1');
  fs.writeFileSync(path.join(outside, 'picks', 'two.csv'), '2');
  run = await start(x, dir);
});
after(async () => {
  await stop(run.app);
  dir.remove();
  await x.stop();
});

const write = (p, data) => page.invoke('plugin:fs|write_text_file', { path: p, data, options: {} });
const notAllowed = (r) => r.resolved === false && /^path not allowed: /.test(r.value);

test('a path typed into the save chooser outside the home folder may be written, until the program restarts', async () => {
  const target = path.join(outside, 'gstr1.json');
  assert.ok(notAllowed(await write(target, 'before')));
  const picked = await withChooser(x.env, 'plugin:dialog|save',
    { title: 'E2E save', defaultPath: path.join(dir.home, 'gstr1.json'), filters: [{ name: 'JSON', extensions: ['json'] }] },
    () => typePath(x.env, { location: false })(target));
  assert.deepEqual(picked, ok(target));
  assert.deepEqual(await write(target, '{"b2b":[]}'), ok(null));
  assert.equal(fs.readFileSync(target, 'utf8'), '{"b2b":[]}');
  assert.deepEqual(await page.invoke('plugin:fs|write_file', { path: target, data: Buffer.from('[]').toString('base64') }), ok(null));
  // Only that file: its neighbours stay out of reach.
  assert.ok(notAllowed(await write(path.join(outside, 'gstr1.json.bak'), 'x')));

  await stop(run.app);
  run = await start(x, dir);
  assert.ok(notAllowed(await write(target, 'after restart')));
  assert.equal(fs.readFileSync(target, 'utf8'), '[]');
});

test('the open chooser picks one file, several files, or a folder (with its contents when recursive)', async () => {
  const file = path.join(outside, 'picks', 'one.csv');
  const one = await withChooser(x.env, 'plugin:dialog|open', { title: 'E2E open one', defaultPath: path.join(outside, 'picks') },
    () => typePath(x.env, { location: true })(file));
  assert.deepEqual(one, ok(file));
  assert.deepEqual(await write(file, 'one'), ok(null));

  const several = await withChooser(x.env, 'plugin:dialog|open',
    { title: 'E2E open several', multiple: true, defaultPath: path.join(outside, 'picks') },
    async () => key(x.env, 'ctrl+a', 'alt+o'));
  assert.equal(several.resolved, true, JSON.stringify(several));
  assert.deepEqual([...several.value].sort(), [file, path.join(outside, 'picks', 'two.csv')]);
  assert.deepEqual(await write(path.join(outside, 'picks', 'two.csv'), 'two'), ok(null));

  const plain = path.join(outside, 'plain');
  const folder = await withChooser(x.env, 'plugin:dialog|open', { title: 'E2E folder', directory: true, defaultPath: outside },
    () => typePath(x.env, { location: true })(plain));
  assert.deepEqual(folder, ok(plain));
  assert.ok(notAllowed(await write(path.join(plain, 'inside.txt'), 'x')), 'a folder picked without recursion granted its contents');

  const reports = path.join(outside, 'reports');
  const recursive = await withChooser(x.env, 'plugin:dialog|open',
    { title: 'E2E folder recursive', directory: true, recursive: true, defaultPath: outside },
    () => typePath(x.env, { location: true })(reports));
  assert.deepEqual(recursive, ok(reports));
  assert.deepEqual(await write(path.join(reports, 'deep', 'pnl.csv'), 'pnl'), ok(null));
  assert.equal(fs.readFileSync(path.join(reports, 'deep', 'pnl.csv'), 'utf8'), 'pnl');
  assert.ok(notAllowed(await write(path.join(outside, 'reports-2', 'x.csv'), 'x')));
});

test('cancelling a chooser answers null and grants nothing', async () => {
  const target = path.join(outside, 'cancelled.csv');
  const save = await withChooser(x.env, 'plugin:dialog|save', { title: 'E2E cancel save', defaultPath: target },
    async () => key(x.env, 'Escape'));
  assert.deepEqual(save, ok(null));
  const open = await withChooser(x.env, 'plugin:dialog|open', { title: 'E2E cancel open', directory: true },
    async () => key(x.env, 'Escape'));
  assert.deepEqual(open, ok(null));
  assert.ok(notAllowed(await write(target, 'x')));
  assert.equal(fs.existsSync(target), false);
});

test('bad chooser options are refused without a chooser', async () => {
  const r = await page.invoke('plugin:dialog|open', { options: { multiple: 'yes', title: 'E2E never' } });
  assert.equal(r.resolved, false);
  assert.match(r.value, /^invalid args `options` for command `plugin:dialog\|open`/);
});
