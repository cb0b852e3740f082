// Loads the built front end in headless Chromium from a static server on
// 127.0.0.1 and checks that the page renders without ever requesting the
// desktop modules, which only the desktop program needs.
//
//   node plain_browser_test.mjs <dist folder> <chromium>
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, relative, sep } from 'node:path';

const [dist, chromium] = process.argv.slice(2);
const BROWSER_TIMEOUT_MS = 60_000;
const TITLE = 'KOVA \u2014 Accounting, GST and Inventory for Indian Businesses';

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
};

function filesBelow(root) {
  const out = [];
  for (const name of readdirSync(root)) {
    const path = join(root, name);
    if (statSync(path).isDirectory()) out.push(...filesBelow(path));
    else out.push('/' + relative(dist, path).split(sep).join('/'));
  }
  return out;
}

// The desktop modules are the scripts, other than the page's entry module,
// that talk to the desktop bridge or its plugins.
function desktopModules(files, entry) {
  return files.filter(
    (key) =>
      key.endsWith('.js') &&
      key !== entry &&
      /__DESKTOP_INTERNALS__|plugin:dialog\||plugin:fs\|/.test(readFileSync(join(dist, key), 'utf8')),
  );
}

function startServer(requested) {
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    requested.push(path);
    const key = path === '/' ? '/index.html' : path;
    const file = join(dist, ...key.split('/'));
    if (key.includes('..') || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function dumpDom(url) {
  const profile = mkdtempSync(join(tmpdir(), 'kova-chromium-'));
  const args = [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
    // Outside hosts (the web-font origins) fail at once instead of being looked up.
    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1, EXCLUDE localhost',
    '--dump-dom',
    url,
  ];
  return new Promise((resolve, reject) => {
    const browser = spawn(chromium, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let dom = '';
    let log = '';
    browser.stdout.on('data', (chunk) => (dom += chunk));
    browser.stderr.on('data', (chunk) => (log += chunk));
    const timer = setTimeout(() => browser.kill('SIGKILL'), BROWSER_TIMEOUT_MS);
    browser.on('error', reject);
    browser.on('close', (code, signal) => {
      clearTimeout(timer);
      rmSync(profile, { recursive: true, force: true });
      if (code === 0) resolve(dom);
      else reject(new Error(`chromium ended with ${signal ?? code}\n${log}`));
    });
  });
}

const failures = [];
let checks = 0;
function check(ok, what) {
  checks += 1;
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (!ok) failures.push(what);
}

if (!dist || !chromium || !existsSync(join(dist, 'index.html'))) {
  console.error('usage: node plain_browser_test.mjs <built client/dist> <chromium>; is the front end built?');
  process.exit(2);
}

const page = readFileSync(join(dist, 'index.html'), 'utf8');
const entry = page.match(/<script type="module" crossorigin src="([^"]+)"><\/script>/)?.[1];
const sheet = page.match(/<link rel="stylesheet" crossorigin href="([^"]+)">/)?.[1];
const modules = desktopModules(filesBelow(dist), entry);
check(Boolean(entry && sheet), `the page names its module script (${entry}) and style sheet (${sheet})`);
check(modules.length === 3, `three desktop modules in the build: ${modules.join(', ')}`);

const requested = [];
const server = await startServer(requested);
try {
  const dom = await dumpDom(`http://127.0.0.1:${server.address().port}/`);
  check(dom.includes(`<title>${TITLE}</title>`), 'the title is the product word, an em dash and the description');
  check(/<body class="antialiased">/.test(dom), 'the body has the class "antialiased"');
  check(/<div id="root"><main class="shell"><h1>KOVA<\/h1>/.test(dom), 'the main module rendered the product name');
  check(requested.includes(entry), `the entry module was requested (${requested.join(' ')})`);
  check(requested.includes(sheet), 'the style sheet was requested');
  for (const module of modules) check(!requested.includes(module), `${module} was never requested`);
} catch (error) {
  check(false, `the page loaded: ${error.message}`);
} finally {
  server.close();
}

console.log(`${checks - failures.length} passed, ${failures.length} failed`);
process.exit(failures.length ? 1 : 0);
