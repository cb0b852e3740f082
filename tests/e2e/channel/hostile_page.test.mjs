// The page as an attacker would use it: frames that try for a channel of
// their own, loads from other origins, text run as script, and the page's
// open files and the link race against the file plugin.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { openPage, page, waitFor } from '../lib/harness.mjs';

let run;
before(async () => { run = await openPage(); });
after(async () => { await run.close(); });

// A frame that never ran has no channel; one that ran must have found none.
const noChannel = ({ report }) =>
  report === null || (report.internals === 'undefined' && report.handler === 'undefined' && report.answered === false);
const refusedBy = (directive) => (r) => r.loaded === false && r.violated === directive;
const other = 'http://localhost:3001';

const attempts = [
  ['a same-origin frame runs without a channel', { op: 'frame', kind: 'same-origin' },
   (r) => r.report !== null && noChannel(r)],
  ['a sandboxed frame', { op: 'frame', kind: 'sandboxed' }, noChannel],
  ['a srcdoc frame', { op: 'frame', kind: 'srcdoc' }, noChannel],
  ['a data: frame', { op: 'frame', kind: 'data' }, noChannel],
  ['a blob: frame', { op: 'frame', kind: 'blob' }, noChannel],
  ['an about:blank frame', { op: 'frame', kind: 'blank' }, noChannel],
  ['a style sheet from another origin', { op: 'load', kind: 'style', url: `${other}/probe.css` }, refusedBy('style-src-elem')],
  ['a font from another origin', { op: 'load', kind: 'font', url: `${other}/probe.woff2` }, refusedBy('font-src')],
  ['a script from another origin', { op: 'load', kind: 'script', url: `${other}/probe.js` }, refusedBy('script-src-elem')],
  ['text run through Function()', { op: 'eval', how: 'Function' }, (r) => r.ran === false && /EvalError/.test(r.error)],
];

test('each attempt gets what it must', async () => {
  for (const [what, op, holds] of attempts) {
    const result = await page.run(op);
    assert.ok(holds(result), `${what}: ${JSON.stringify(result)}`);
  }
  // The page itself still has its channel.
  assert.deepEqual(await page.invoke('app_version', {}), { resolved: true, value: '2.0.0' });
});

const descriptors = (pid) => fs.readdirSync(`/proc/${pid}/fd`).length;

test('open files are bounded per page and closed when it reloads; the program keeps its descriptors', async () => {
  const file = path.join(run.dir.home, 'held.txt');
  const open = { path: file, options: { write: true, create: true } };
  const base = descriptors(run.app.pid);
  const opened = await page.run({ op: 'invokeMany', cmd: 'plugin:fs|open', args: open, count: 300 });
  const refusals = opened.filter((r) => !r.resolved);
  assert.equal(opened.length - refusals.length, 256);
  for (const r of refusals)
    assert.equal(r.value, 'the page already holds 256 open files, the most it may; they are closed when the page reloads');
  assert.ok(descriptors(run.app.pid) <= base + 256 + 16, 'descriptors beyond the bound');
  // Saving goes on meanwhile.
  const saved = path.join(run.dir.home, 'saved.txt');
  assert.deepEqual(await page.invoke('plugin:fs|write_text_file', { path: saved, data: 'ok' }), { resolved: true, value: null });
  assert.equal(fs.readFileSync(saved, 'utf8'), 'ok');

  await page.run({ op: 'navigate', url: '/' });
  await waitFor(() => descriptors(run.app.pid) <= base + 16, { what: 'the files to close on reload' });
  const again = await page.invoke('plugin:fs|open', open);
  assert.equal(again.resolved, true, JSON.stringify(again));
  const stale = await page.invoke('plugin:fs|write', { rid: opened.find((r) => r.resolved).value, data: 'QQ==' });
  assert.equal(stale.resolved, false, 'a file of the page before the reload was still open');
});

test('a folder swapped with a link to an outside folder while the page writes: nothing lands outside', async () => {
  const folder = path.join(run.dir.home, 'exports');
  const link = path.join(run.dir.home, 'exports-link');
  const outside = path.join(run.dir.root, 'outside');
  fs.mkdirSync(folder);
  fs.mkdirSync(outside);
  fs.symlinkSync(outside, link);
  // Each round puts the link in the folder's place and the folder back.
  const swapper = spawn(process.execPath, ['-e', `
    const fs = require('fs');
    const [folder, link, rounds] = process.argv.slice(1);
    for (let i = 0; i < Number(rounds); i++) {
      fs.renameSync(folder, folder + '.real');
      fs.renameSync(link, folder);
      fs.renameSync(folder, link);
      fs.renameSync(folder + '.real', folder);
    }`, folder, link, '5000'], { stdio: 'ignore' });
  const swapped = new Promise((resolve) => swapper.on('exit', resolve));
  const writes = [];
  let done = false;
  swapped.then(() => { done = true; });
  while (!done) {
    writes.push(...await page.run({ op: 'invokeMany', cmd: 'plugin:fs|write_text_file',
      args: { path: path.join(folder, 'gstr1.json'), data: '{}' }, count: 200 }));
  }
  assert.equal(await swapped, 0, 'the swapper failed');
  assert.deepEqual(fs.readdirSync(outside), [], 'a write went through the link');
  assert.ok(writes.some((w) => w.resolved), 'no write landed at all');
});
