// From the main window's page: the six granted commands and nothing else. The
// file commands write below the home folder only; every other plugin and core
// command is refused before it does anything.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startDisplay, page, windowInfo, xdotool } from '../lib/harness.mjs';
import { freshInstall, listing, start, stop, ok } from './support.mjs';

let x, dir, run;
before(async () => {
  x = await startDisplay({ wm: true });
  dir = freshInstall();
  fs.mkdirSync(path.join(dir.home, 'Documents'));
  fs.mkdirSync(path.join(dir.root, 'outside'));
  fs.writeFileSync(path.join(dir.root, 'outside', 'keep.txt'), 'keep');
  fs.symlinkSync(path.join(dir.root, 'outside'), path.join(dir.home, 'elsewhere'));
  fs.symlinkSync(path.join(dir.root, 'outside', 'keep.txt'), path.join(dir.home, 'keep-link.txt'));
  run = await start(x, dir);
});
after(async () => {
  await stop(run.app);
  dir.remove();
  await x.stop();
});

const refused = (r) => r.resolved === false && r.type === 'string' && /not allowed/.test(r.value);
const b64 = (text) => Buffer.from(text, 'utf8').toString('base64');

test('write_text_file and write_file write below the home folder', async () => {
  const text = path.join(dir.home, 'Documents', 'ledger.csv');
  assert.deepEqual(await page.invoke('plugin:fs|write_text_file', { path: text, data: 'name,amount\nAsha,₹ 1,200\n', options: {} }), ok(null));
  assert.equal(fs.readFileSync(text, 'utf8'), 'name,amount\nAsha,₹ 1,200\n');

  const bytes = path.join(dir.home, 'backup.kovabak');
  const data = Buffer.from([0, 1, 2, 254, 255, 10, 13]);
  assert.deepEqual(await page.invoke('plugin:fs|write_file', { path: bytes, data: data.toString('base64'), options: {} }), ok(null));
  assert.deepEqual(fs.readFileSync(bytes), data);

  // Replacing a file keeps nothing of the old content.
  assert.deepEqual(await page.invoke('plugin:fs|write_text_file', { path: text, data: 'x' }), ok(null));
  assert.equal(fs.readFileSync(text, 'utf8'), 'x');
});

test('writes outside the home folder, with "..", through a link out of it or to a relative path are refused and leave nothing', async () => {
  const outside = path.join(dir.root, 'outside');
  const before = listing(outside);
  const targets = [
    path.join(dir.root, 'outside', 'new.txt'),
    path.join(dir.root, 'outside', 'keep.txt'),
    '/tmp/kova-acl-never.txt',
    `${dir.home}/../outside/dots.txt`,
    `${dir.home}/Documents/../../outside/dots2.txt`,
    path.join(dir.home, 'elsewhere', 'through-link.txt'),
    path.join(dir.home, 'elsewhere', 'keep.txt'),
    path.join(dir.home, 'keep-link.txt'),
    'relative.txt',
    'Documents/relative.txt',
    '',
  ];
  for (const target of targets) {
    for (const [cmd, data] of [['plugin:fs|write_text_file', 'overwritten'], ['plugin:fs|write_file', b64('overwritten')]]) {
      const r = await page.invoke(cmd, { path: target, data, options: {} });
      assert.equal(r.resolved, false, `${cmd} ${target}`);
      assert.match(r.value, /^path not allowed: /, `${cmd} ${target}`);
    }
    const o = await page.invoke('plugin:fs|open', { path: target, options: { write: true, create: true } });
    assert.equal(o.resolved, false, `open ${target}`);
  }
  assert.deepEqual(listing(outside), before);
  assert.equal(fs.existsSync('/tmp/kova-acl-never.txt'), false);
  for (const base of [path.dirname(dir.program), dir.home, '/'])
    for (const name of ['relative.txt', 'Documents/relative.txt', 'dots.txt', 'dots2.txt'])
      assert.equal(fs.existsSync(path.join(base, name)), false, path.join(base, name));
});

test('open then write works; reading or closing the opened file is refused', async () => {
  const target = path.join(dir.home, 'export.json');
  const o = await page.invoke('plugin:fs|open', { path: target, options: { write: true, create: true, truncate: true } });
  assert.equal(o.resolved, true, JSON.stringify(o));
  const rid = o.value;
  assert.equal(typeof rid, 'number');
  assert.deepEqual(await page.invoke('plugin:fs|write', { rid, data: b64('{"a":') }), ok(5));
  assert.ok(refused(await page.invoke('plugin:fs|read', { rid, len: 10 })));
  assert.ok(refused(await page.invoke('plugin:fs|read_file', { path: target, options: {} })));
  assert.ok(refused(await page.invoke('plugin:fs|read_text_file', { path: target, options: {} })));
  assert.ok(refused(await page.invoke('plugin:fs|seek', { rid, offset: 0, whence: 0 })));
  assert.ok(refused(await page.invoke('plugin:resources|close', { rid })));
  // The refused close left the file open.
  assert.deepEqual(await page.invoke('plugin:fs|write', { rid, data: b64('1}') }), ok(2));
  assert.equal(fs.readFileSync(target, 'utf8'), '{"a":1}');
});

test('every other command of the file plugin is refused, even below the home folder, and has no effect', async () => {
  const file = path.join(dir.home, 'Documents', 'keep.txt');
  fs.writeFileSync(file, 'original');
  const other = path.join(dir.home, 'Documents', 'other.txt');
  const folder = path.join(dir.home, 'Documents', 'new-folder');
  const calls = [
    ['read_file', { path: file, options: {} }],
    ['read_text_file', { path: file, options: {} }],
    ['read_text_file_lines', { path: file, options: {} }],
    ['read_text_file_lines_next', { rid: 1 }],
    ['read_dir', { path: dir.home, options: {} }],
    ['exists', { path: file, options: {} }],
    ['stat', { path: file, options: {} }],
    ['lstat', { path: file, options: {} }],
    ['fstat', { rid: 1 }],
    ['size', { path: file }],
    ['mkdir', { path: folder, options: { recursive: true } }],
    ['create', { path: other, options: {} }],
    ['remove', { path: file, options: {} }],
    ['rename', { oldPath: file, newPath: other, options: {} }],
    ['copy_file', { fromPath: file, toPath: other, options: {} }],
    ['truncate', { path: file, len: 0, options: {} }],
    ['ftruncate', { rid: 1, len: 0 }],
    ['watch', { paths: [dir.home], options: {} }],
    ['unwatch', { rid: 1 }],
    ['read', { rid: 1, len: 1 }],
    ['seek', { rid: 1, offset: 0, whence: 0 }],
  ];
  for (const [name, args] of calls) {
    const r = await page.invoke(`plugin:fs|${name}`, args);
    assert.ok(refused(r), `plugin:fs|${name}: ${JSON.stringify(r)}`);
  }
  assert.equal(fs.readFileSync(file, 'utf8'), 'original');
  assert.equal(fs.existsSync(other), false);
  assert.equal(fs.existsSync(folder), false);
});

test('the message boxes and every notification, shell and updater command are refused and do nothing', async () => {
  const windows = () => (xdotool(x.env, 'search', '--onlyvisible', '--pid', String(run.app.pid)) ?? '').trim().split('\n').filter(Boolean).length;
  const shown = windows();
  const marker = path.join(dir.root, 'ran');
  const calls = [
    ['plugin:dialog|message', { message: 'hello', title: 'E2E message', kind: 'info' }],
    ['plugin:dialog|ask', { message: 'sure?', title: 'E2E ask' }],
    ['plugin:dialog|confirm', { message: 'sure?', title: 'E2E confirm' }],
    ...['is_permission_granted', 'request_permission', 'notify', 'show', 'batch', 'cancel', 'get_pending', 'get_active',
        'remove_active', 'register_action_types', 'register_listener', 'check_permissions', 'permission_state',
        'create_channel', 'delete_channel', 'list_channels'].map((c) => [`plugin:notification|${c}`, { options: { title: 'KOVA', body: 'x' } }]),
    ['plugin:shell|execute', { program: 'sh', args: ['-c', `touch ${marker}`], options: {} }],
    ['plugin:shell|spawn', { program: 'sh', args: ['-c', `touch ${marker}`], options: {} }],
    ['plugin:shell|open', { path: `file://${dir.home}`, with: null }],
    ['plugin:shell|stdin_write', { pid: 1, buffer: 'x' }],
    ['plugin:shell|kill', { cmd: 'killChild', pid: process.pid }],
    ['plugin:updater|check', {}],
    ['plugin:updater|download', { rid: 1 }],
    ['plugin:updater|install', { rid: 1 }],
    ['plugin:updater|download_and_install', { rid: 1 }],
  ];
  for (const [cmd, args] of calls) {
    const r = await page.invoke(cmd, args);
    assert.ok(refused(r), `${cmd}: ${JSON.stringify(r)}`);
  }
  await sleep(500);
  assert.equal(windows(), shown, 'a refused command opened a window');
  assert.equal(fs.existsSync(marker), false, 'a refused shell command ran a program');
});

test('core commands are refused; the version reaches the page through app_version', async () => {
  const calls = [
    ['plugin:app|version', {}], ['plugin:app|name', {}], ['plugin:app|identifier', {}], ['plugin:app|app_hide', {}],
    ['plugin:event|listen', { event: 'kova:x', target: { kind: 'Any' }, handler: 1 }],
    ['plugin:event|emit', { event: 'kova:x', payload: 1 }],
    ['plugin:event|unlisten', { event: 'kova:x', eventId: 1 }],
    ['plugin:window|hide', { label: 'main' }], ['plugin:window|close', { label: 'main' }],
    ['plugin:window|set_title', { label: 'main', value: 'changed' }], ['plugin:window|get_all_windows', {}],
    ['plugin:window|inner_size', { label: 'main' }], ['plugin:window|create', { options: { label: 'x' } }],
    ['plugin:webview|create_webview_window', { options: { label: 'x', url: 'index.html' } }],
    ['plugin:webview|get_all_webviews', {}],
    ['plugin:path|resolve_directory', { directory: 21 }], ['plugin:path|join', { paths: ['a', 'b'] }],
    ['plugin:menu|new', { kind: 'Menu', options: {} }], ['plugin:tray|new', { options: {} }],
    ['plugin:image|new', { rgba: [], width: 0, height: 0 }], ['plugin:resources|close', { rid: 1 }],
  ];
  for (const [cmd, args] of calls) {
    const r = await page.invoke(cmd, args);
    assert.ok(refused(r), `${cmd}: ${JSON.stringify(r)}`);
  }
  await sleep(300);
  const info = windowInfo(x.env, run.id);
  assert.equal(info.mapped, true, 'the window was hidden or closed');
  assert.equal(info.title, 'KOVA \u2014 Corvane Technologies');
  assert.equal(run.app.child.exitCode, null);
  assert.deepEqual(await page.invoke('app_version', {}), ok('2.0.0'));
});
