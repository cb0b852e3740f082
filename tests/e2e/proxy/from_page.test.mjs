// proxy_request from the page, end to end: dispatched without any permission,
// answered as { status, body } in that order, failures as plain texts.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, page } from '../lib/harness.mjs';

let run;
before(async () => { run = await openPage(); });
after(async () => { await run.close(); });

test('a forwarded request resolves with status then body', async () => {
  const req = { method: 'GET', url: 'http://127.0.0.1:3001/api/health', headers: {} };
  const r = await page.invoke('proxy_request', { req });
  assert.deepEqual(r, { resolved: true, value: { status: 200, body: '{"ok":true}' }, keys: ['status', 'body'] });
  const missing = await page.invoke('proxy_request', {});
  assert.deepEqual(missing, {
    resolved: false,
    value: 'invalid args `req` for command `proxy_request`: command proxy_request missing required key req',
    type: 'string',
  });
  const method = await page.invoke('proxy_request', { req: { ...req, method: 'GE T' } });
  assert.equal(method.resolved, false);
  assert.match(method.value, /^Invalid HTTP method 'GE T': /);
});
