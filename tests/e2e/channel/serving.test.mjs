// The embedded page under its content-security policy, and who may use the
// command channel, seen from the page itself.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openPage, page } from '../lib/harness.mjs';

const pageDir = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'page');
const sha256 = (file) => crypto.createHash('sha256').update(fs.readFileSync(file)).digest('base64');

let run;
before(async () => { run = await openPage(); });
after(async () => { await run.close(); });

const fetchFromPage = (url) => page.run({ op: 'fetch', url });

test('"/", "/index.html" and a route path yield the page with the policy header', async () => {
  const pageSha = sha256(path.join(pageDir, 'index.html'));
  for (const url of ['/', '/index.html', '/day-book', '/p2/stock-movement?x=1']) {
    const r = await fetchFromPage(url);
    assert.equal(r.status, 200, url);
    assert.equal(r.sha256, pageSha, url);
    assert.match(r.headers['content-type'], /^text\/html/, url);
    assert.ok(r.headers['content-security-policy'], `${url} has no policy`);
  }
});

test('the policy is the stored one plus script-src with one hash per script asset', async () => {
  const csp = (await fetchFromPage('/')).headers['content-security-policy'];
  const directives = Object.fromEntries(csp.split('; ').map((d) => [d.split(' ')[0], d.split(' ').slice(1)]));
  assert.deepEqual(directives['default-src'], ["'self'"]);
  assert.deepEqual(directives['connect-src'], ["'self'", 'http://localhost:3001', 'https://api.anthropic.com']);
  assert.deepEqual(directives['img-src'], ["'self'", 'data:']);
  assert.deepEqual(directives['style-src'], ["'self'", "'unsafe-inline'", 'https://fonts.googleapis.com']);
  assert.deepEqual(directives['font-src'], ["'self'", 'https://fonts.gstatic.com']);
  const scripts = fs.readdirSync(pageDir).filter((f) => f.endsWith('.js')).sort();
  assert.deepEqual(directives['script-src'], ["'self'", ...scripts.map((f) => `'sha256-${sha256(path.join(pageDir, f))}'`)]);
});

test('a script asset comes with its exact bytes and no policy header', async () => {
  const r = await fetchFromPage('/remote.js');
  assert.equal(r.status, 200);
  assert.equal(r.sha256, sha256(path.join(pageDir, 'remote.js')));
  assert.equal(r.length, fs.statSync(path.join(pageDir, 'remote.js')).size);
  assert.match(r.headers['content-type'], /javascript/);
  assert.equal(r.headers['content-security-policy'], undefined);
});

test('connections: the local API server is allowed, other ports and origins are refused', async () => {
  assert.equal((await fetchFromPage('http://localhost:3001/api/health')).status, 200);
  for (const url of ['http://localhost:3002/api/health', 'http://127.0.0.1:3001/api/health', 'http://example.invalid/']) {
    assert.equal((await fetchFromPage(url)).ok, false, url);
  }
});

test('eval is refused; data: images load, images of other origins do not', async () => {
  assert.equal((await page.run({ op: 'eval' })).ran, false);
  const dataPng = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==';
  assert.deepEqual(await page.run({ op: 'image', src: dataPng }), { loaded: true });
  assert.deepEqual(await page.run({ op: 'image', src: 'http://localhost:3001/pixel.png' }), { loaded: false });
});

test('an unknown command is rejected with the exact text, as a string', async () => {
  const r = await page.invoke('no_such_command', {});
  assert.deepEqual(r, { resolved: false, value: 'Command no_such_command not found', type: 'string' });
});

test('the window does not navigate away from the application, not even to about:blank', async () => {
  for (const url of ['http://localhost:3001/api/health', 'about:blank']) {
    await page.run({ op: 'navigate', url });
    await new Promise((r) => setTimeout(r, 500));
    const info = await page.run({ op: 'info' });
    assert.equal(info.href, 'app://localhost/index.html', url);
    assert.equal(info.internals, 'object', url);
  }
});

test('a message posted past the core script gets one answer, under the id it was sent with', async () => {
  const cases = [
    // Beyond 2^53 the id is answered as written, not as a rounded number.
    ['{"id":18446744073709551615,"cmd":"app_version"}', 18446744073709551615,
     ['{"id":18446744073709551615,"ok":true,"value":"2.0.0"}']],
    ['{"id":-3,"cmd":"app_version\ud800","args":{"x":"\udfff"}}', -3,
     ['{"id":-3,"ok":false,"value":"Command app_version\ufffd not found"}']],
    // A lone surrogate in the text itself, not escaped: U+FFFD on the way.
    ['{"id":44,"cmd":"app_version","args":{"x":"\ud800"}}', 44, ['{"id":44,"ok":true,"value":"2.0.0"}']],
    ['{"id":41,"cmd":false}', 41, ['{"id":41,"ok":false,"value":"invalid command name: invalid type: boolean `false`, expected a string"}']],
    // The native side takes no call without an integer id; the bridge rejects it here.
    ['{"id":42.0,"cmd":"app_version"}', 42,
     ['{"id":42,"ok":false,"value":"the command channel did not take the call: the message has no integer id"}']],
    ['{"id":43,"cmd":"app_version"', 43, []],
  ];
  for (const [text, callId, answers] of cases) {
    assert.deepEqual(await page.run({ op: 'post', text, callId }), { answers }, text);
  }
});
