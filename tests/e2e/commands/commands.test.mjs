// The application's commands as the page sees them: names, arguments, answers,
// and open_url handing the address to the desktop's default handler.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openPage, page, waitFor } from '../lib/harness.mjs';

const recorder = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'lib', 'recorder.sh');

let run, openLog;

// A desktop whose default handler for http, https and mailto records its argv.
function registerRecorder(home) {
  const apps = path.join(home, '.local', 'share', 'applications');
  fs.mkdirSync(apps, { recursive: true });
  fs.writeFileSync(path.join(apps, 'kova-recorder.desktop'),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${recorder} %u\n` +
    'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n');
  const config = path.join(home, '.config');
  fs.mkdirSync(config, { recursive: true });
  fs.writeFileSync(path.join(config, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=kova-recorder.desktop\n' +
    'x-scheme-handler/https=kova-recorder.desktop\nx-scheme-handler/mailto=kova-recorder.desktop\n');
}

function recorded() {
  if (!fs.existsSync(openLog)) return [];
  return fs.readFileSync(openLog, 'utf8').split('\0').slice(0, -1);
}
const calls = () => (fs.existsSync(`${openLog}.calls`) ? fs.readFileSync(`${openLog}.calls`, 'utf8').length : 0);

before(async () => {
  openLog = path.join(fs.mkdtempSync('/tmp/kova-open-'), 'opened');
  run = await openPage({
    prepare: (dir) => registerRecorder(dir.home),
    env: { XDG_DATA_DIRS: '/usr/share', KOVA_E2E_OPEN_LOG: openLog },
  });
});
after(async () => {
  await run.close();
  fs.rmSync(path.dirname(openLog), { recursive: true, force: true });
});

test('names are matched whole and byte for byte', async () => {
  for (const name of ['App_version', 'app_version ', ' app_version', 'app-version', 'appversion', 'open_URL',
                      'openurl', 'open_url\u0000', 'proxy-request', 'APP_VERSION', '']) {
    const r = await page.invoke(name, { url: 'https://example.com/' });
    assert.deepEqual(r, { resolved: false, value: `Command ${name} not found`, type: 'string' }, JSON.stringify(name));
  }
  assert.equal(calls(), 0, 'a declined name opened something');
});

test('app_version resolves "2.0.0" whatever it is given', async () => {
  for (const args of [{}, { x: 1 }, [1, 2], null]) {
    assert.deepEqual(await page.invoke('app_version', args), { resolved: true, value: '2.0.0' });
  }
  assert.deepEqual(await page.run({ op: 'invoke', cmd: 'app_version', bytes: [1, 2, 3] }), { resolved: true, value: '2.0.0' });
});

test('open_url without a readable "url" is rejected with the exact text and opens nothing', async () => {
  const prefix = 'invalid args `url` for command `open_url`: ';
  const cases = [
    [{}, 'command open_url missing required key url'],
    [{ URL: 'https://example.com/' }, 'command open_url missing required key url'],
    [[], 'command open_url missing required key url'],
    [{ url: 5 }, 'invalid type: integer `5`, expected a string'],
    [{ url: 1.5 }, 'invalid type: floating point `1.5`, expected a string'],
    [{ url: null }, 'invalid type: null, expected a string'],
    [{ url: true }, 'invalid type: boolean `true`, expected a string'],
    [{ url: { href: 'https://example.com/' } }, 'invalid type: map, expected a string'],
    [{ url: ['https://example.com/'] }, 'invalid type: sequence, expected a string'],
  ];
  for (const [args, reason] of cases) {
    assert.deepEqual(await page.invoke('open_url', args), { resolved: false, value: prefix + reason, type: 'string' },
      JSON.stringify(args));
  }
  const bytes = await page.run({ op: 'invoke', cmd: 'open_url', bytes: [104, 116] });
  assert.deepEqual(bytes, {
    resolved: false,
    value: `${prefix}command open_url expected a value for key url but the IPC call used a bytes payload`,
    type: 'string',
  });
  assert.equal(calls(), 0);
});

test('every call is answered: lone surrogates read as U+FFFD, a name that is not a string is refused', async () => {
  const refused = (value) => ({ settled: true, resolved: false, value, type: 'string' });
  const cases = [
    [{ cmd: 'app_version', args: { note: 'cut \ud83d' } }, { settled: true, resolved: true, value: '2.0.0' }],
    [{ cmd: 'app_version', args: { ['\udfff']: ['\ud800\ud800'] } }, { settled: true, resolved: true, value: '2.0.0' }],
    [{ cmd: 'app_version\udc00', args: {} }, refused('Command app_version\ufffd not found')],
    [{ cmd: 5, args: {} }, refused('invalid command name: invalid type: integer `5`, expected a string')],
    [{ cmd: null, args: {} }, refused('invalid command name: invalid type: null, expected a string')],
    [{ cmd: { name: 'app_version' }, args: {} }, refused('invalid command name: invalid type: map, expected a string')],
    [{ cmd: 'app_version', unsendable: true },
     refused('the arguments of app_version cannot be sent: JSON.stringify cannot serialize BigInt.')],
    [{ cmd: 'open_url', args: { url: 5, note: '\ud800' } },
     refused('invalid args `url` for command `open_url`: invalid type: integer `5`, expected a string')],
  ];
  for (const [call, expected] of cases) {
    assert.deepEqual(await page.run({ op: 'settles', ...call }), expected, JSON.stringify(call));
  }
  const proxied = await page.run({ op: 'settles', cmd: 'proxy_request',
    args: { req: { method: 'POST', url: 'http://127.0.0.1:9/', headers: {}, body: '\ud800' } } });
  assert.equal(proxied.settled, true, JSON.stringify(proxied));
});

test('an address holding a NUL is never handed over cut short', async () => {
  assert.deepEqual(await page.invoke('open_url', { url: 'https://example.com/a\u0000.evil' }), { resolved: true, value: null });
  // Checked against everything recorded in the next test.
});

test('open_url hands the address to the default handler as one argument, byte for byte', async () => {
  const addresses = [
    'https://example.com/search?q="quoted"&a=1^2%20three%PATH% x',
    'mailto:accounts@example.com?subject=Invoice%20%2342%20%26%20GST&body=Dear%20Sir%2C%0A%0AAmount%3A%20%E2%82%B9100',
    'https://example.com/\ud800',
  ];
  for (const url of addresses) {
    const before = calls();
    assert.deepEqual(await page.invoke('open_url', { url, other: { ignored: true } }), { resolved: true, value: null });
    await waitFor(() => calls() > before, { what: 'the handler to record' });
  }
  // A lone surrogate reaches the handler as U+FFFD; nothing else was opened.
  assert.deepEqual(recorded(), [...addresses.slice(0, 2), 'https://example.com/\ufffd']);
});

test('an address with no registered program resolves with null', async () => {
  assert.deepEqual(await page.invoke('open_url', { url: 'kova-no-handler:abc' }), { resolved: true, value: null });
  assert.deepEqual(await page.invoke('open_url', { url: '' }), { resolved: true, value: null });
});
