// Web storage is kept in a per-user folder between runs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startDisplay, install, launch, page } from '../lib/harness.mjs';

test('browser storage written in one run is there in the next', async () => {
  const x = await startDisplay({ wm: false });
  const dir = install();
  const env = { ...x.env, ...dir.env };
  try {
    let app = launch(dir.program, { env });
    await page.ready();
    await page.run({ op: 'storageSet', key: 'kova_token', value: 'kept-across-runs' });
    await new Promise((r) => setTimeout(r, 1500));  // storage is written behind the page's back
    await app.kill('SIGTERM');
    app = launch(dir.program, { env });
    await page.ready();
    assert.deepEqual(await page.run({ op: 'storageGet', key: 'kova_token' }), { value: 'kept-across-runs' });
    await app.kill();
  } finally {
    dir.remove();
    await x.stop();
  }
});
