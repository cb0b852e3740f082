// Stand-in page: shows who the program is, its version and whether the local
// API server answers. The desktop modules are loaded only inside the desktop
// program, so a plain browser never requests them.
import './style.css';

const PRODUCT_NAME = 'KOVA';
const API_HEALTH_URL = 'http://localhost:3001/api/health';
const HEALTH_TIMEOUT_MS = 5000;

function isDesktop() {
  return Boolean(window.__DESKTOP__ || window.__DESKTOP_INTERNALS__);
}

async function readAppVersion() {
  const { invoke } = await import('./desktop/core.js');
  return invoke('app_version');
}

async function saveTextFile(defaultPath, text) {
  const [{ save }, { writeTextFile }] = await Promise.all([
    import('./desktop/dialog.js'),
    import('./desktop/fs.js'),
  ]);
  const path = await save({ defaultPath });
  if (path) {
    await writeTextFile(path, text);
  }
  return path;
}

async function serverStatus() {
  try {
    const response = await fetch(API_HEALTH_URL, { signal: AbortSignal.timeout(HEALTH_TIMEOUT_MS) });
    return response.ok ? 'answering' : `answering with status ${response.status}`;
  } catch {
    return 'not answering';
  }
}

function fact(list, term) {
  const dt = document.createElement('dt');
  dt.textContent = term;
  const dd = document.createElement('dd');
  dd.textContent = '…';
  list.append(dt, dd);
  return dd;
}

function render(root) {
  const shell = document.createElement('main');
  shell.className = 'shell';
  const heading = document.createElement('h1');
  heading.textContent = PRODUCT_NAME;
  const facts = document.createElement('dl');
  facts.className = 'facts';
  const version = fact(facts, 'Version');
  const server = fact(facts, 'Local API server');
  shell.append(heading, facts);
  root.replaceChildren(shell);

  serverStatus().then((status) => {
    server.textContent = status;
  });

  if (!isDesktop()) {
    version.textContent = 'shown in the desktop program';
    return;
  }
  readAppVersion().then(
    (text) => {
      version.textContent = String(text);
    },
    () => {
      version.textContent = 'unknown';
    },
  );

  const saveButton = document.createElement('button');
  saveButton.type = 'button';
  saveButton.textContent = 'Save status…';
  saveButton.addEventListener('click', () => {
    const text = `${PRODUCT_NAME} ${version.textContent}\nLocal API server: ${server.textContent}\n`;
    saveTextFile('kova-status.txt', text).catch((error) => {
      saveButton.title = String(error);
    });
  });
  shell.append(saveButton);
}

render(document.getElementById('root'));
