// Shared pieces of the tray tests: a system-tray host (trayer), the program's
// embedded icon, its menu and tooltip windows, and the main window's state.
import { execFileSync, spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { before, after } from 'node:test';
import { startDisplay, waitFor } from '../lib/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const TOOLTIP = 'KOVA \u2014 Corvane Technologies';

function run(env, cmd, args) {
  try {
    return execFileSync(cmd, args.map(String), { env, stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 1 << 26 })
      .toString();
  } catch {
    return null;
  }
}

const ids = (text) => (text ?? '').trim().split('\n').filter(Boolean);
const prop = (env, id, name) => run(env, 'xprop', ['-id', id, name]) ?? '';

// trayer's panel, the window that holds the embedded icons; it stays for the
// display's life, so it is looked up once per display. A later display may
// reuse the number, so starting a tray host forgets what was found before.
const panels = new Map();
export function trayPanel(env) {
  if (panels.has(env.DISPLAY)) return panels.get(env.DISPLAY);
  const found = ids(run(env, 'xdotool', ['search', '--onlyvisible', '--classname', '^panel$']))
    .find((id) => windowClass(env, id)[1] === 'trayer');
  if (found) panels.set(env.DISPLAY, found);
  return found ?? null;
}

// Starts the tray host at the top right and waits for its panel.
export async function startTrayHost(x) {
  panels.delete(x.env.DISPLAY);
  x.spawnHelper('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'request', '--height', '32']);
  return waitFor(() => trayPanel(x.env), { what: 'the tray panel' });
}

// The suite's desktop: a display with a window manager and the tray host,
// filled in before the suite's first test and ended after its last.
export function trayDesktop() {
  const desktop = {};
  before(async () => {
    Object.assign(desktop, await startDisplay({ wm: true }));
    await startTrayHost(desktop);
  });
  after(async () => {
    await desktop.stop?.();
  });
  return desktop;
}

// Where a window is on the screen and whether it is viewable; null once it is gone.
function placeOf(env, id) {
  const info = run(env, 'xwininfo', ['-id', id]);
  if (info === null) return null;
  const num = (label) => Number((info.match(new RegExp(`${label}:\\s+(-?\\d+)`)) || [])[1]);
  const [x, y, width, height] = ['Absolute upper-left X', 'Absolute upper-left Y', 'Width', 'Height'].map(num);
  return {
    id, x, y, width, height,
    viewable: /Map State:\s+IsViewable/.test(info),
    centre: { x: x + Math.floor(width / 2), y: y + Math.floor(height / 2) },
  };
}

// The mapped XEmbed clients of process `pid` below trayer's panel, with where
// they are on the screen. The panel's tree is one query; the owner and XEmbed
// info of each window in it is asked once and kept in `seen`, as the tests poll
// this while they race the delayed display.
export function embeddedIcons(env, pid, seen = new Map()) {
  const panel = trayPanel(env);
  if (!panel) return [];
  const tree = run(env, 'xwininfo', ['-id', panel, '-tree']);
  if (tree === null) return [];
  const icons = [];
  for (const m of tree.matchAll(/^\s+(0x[0-9a-f]+)\s/gim)) {
    const id = String(parseInt(m[1], 16));
    if (!seen.has(id)) {
      const props = run(env, 'xprop', ['-id', id, '_NET_WM_PID', '_XEMBED_INFO']) ?? '';
      seen.set(id, {
        pid: (props.match(/_NET_WM_PID\(CARDINAL\) = (\d+)/) || [])[1],
        xembed: /_XEMBED_INFO\(/.test(props),
      });
    }
    const owner = seen.get(id);
    if (owner.pid !== String(pid) || !owner.xembed) continue;
    const place = placeOf(env, id);
    if (place?.viewable) icons.push(place);
  }
  return icons;
}

// The windows of `pid` that carry the XEmbed info, embedded or not.
export function xembedWindows(env, pid) {
  return ids(run(env, 'xdotool', ['search', '--all', '--pid', pid])).filter((id) =>
    /_XEMBED_INFO\(/.test(prop(env, id, '_XEMBED_INFO')));
}

// The embedded icon once it has come to rest: trayer grows its panel for a new
// icon and moves it back inside the screen's right edge, so the first place
// reported may lie partly off screen. Once found, only the icon's own window is
// asked, one query a poll, so its rest is seen soon after it comes.
export async function waitForIcon(env, pid) {
  const [screenWidth, screenHeight] = (run(env, 'xdotool', ['getdisplaygeometry']) ?? '').trim().split(' ').map(Number);
  const seen = new Map();
  let last = null;
  return waitFor(() => {
    const icon = last ? placeOf(env, last.id) : embeddedIcons(env, pid, seen)[0];
    const onScreen = icon?.viewable && icon.x >= 0 && icon.y >= 0 && icon.x + icon.width <= screenWidth &&
      icon.y + icon.height <= screenHeight;
    const still = onScreen && last && ['x', 'y', 'width', 'height'].every((k) => icon[k] === last[k]);
    last = onScreen ? icon : null;
    return still && icon;
  }, { timeout: 20000, interval: 20, what: 'the tray icon to embed' });
}

export function windowName(env, id) {
  const m = prop(env, id, '_NET_WM_NAME').match(/= "(.*)"\s*$/);
  return m ? JSON.parse(`"${m[1]}"`) : null;
}

export function windowClass(env, id) {
  return [...prop(env, id, 'WM_CLASS').matchAll(/"([^"]*)"/g)].map((m) => m[1]);
}

// Mapped top-level windows of `pid`: direct children of the root (menus,
// tooltips) or of the window manager's frame, so the search stops two levels
// down and skips the windows inside them, as it is polled in races.
const topLevelsOf = (env, pid, ...more) =>
  ids(run(env, 'xdotool', ['search', '--maxdepth', 2, '--all', '--onlyvisible', '--pid', pid, ...more]));

// Mapped windows of `pid` of one _NET_WM_WINDOW_TYPE (POPUP_MENU, TOOLTIP ...).
// `seen` keeps the types already asked, across the polls of one wait.
export function mappedOfType(env, pid, type, seen = new Map()) {
  return topLevelsOf(env, pid).filter((id) => {
    if (!seen.has(id)) seen.set(id, prop(env, id, '_NET_WM_WINDOW_TYPE'));
    return seen.get(id).includes(`_NET_WM_WINDOW_TYPE_${type}`);
  });
}

export const openMenus = (env, pid, seen) => mappedOfType(env, pid, 'POPUP_MENU', seen);

export async function waitForMenu(env, pid) {
  const seen = new Map();
  return waitFor(() => openMenus(env, pid, seen)[0], { interval: 20, what: 'the tray menu to open' });
}

// The main window while it is mapped, with whether it is maximised; null while
// it has no X window or is unmapped. Two quick queries, as it is polled.
export function mainWindow(env, pid) {
  const id = topLevelsOf(env, pid, '--name', 'Corvane Technologies$')[0];
  if (!id) return null;
  const state = prop(env, id, '_NET_WM_STATE');
  return { id, maximized: /_NET_WM_STATE_MAXIMIZED_VERT/.test(state) && /_NET_WM_STATE_MAXIMIZED_HORZ/.test(state) };
}

export function activeWindow(env) {
  const m = (run(env, 'xprop', ['-root', '_NET_ACTIVE_WINDOW']) ?? '').match(/0x[0-9a-f]+/i);
  return m ? String(parseInt(m[0], 16)) : null;
}

// The web processes may still write their caches a moment after the program ended.
export async function removeInstall(dir) {
  await waitFor(() => {
    try {
      dir.remove();
      return true;
    } catch {
      return false;
    }
  }, { what: 'the scratch install to be removed' });
}

export function xdo(env, ...args) {
  execFileSync('xdotool', args.map(String), { env, stdio: 'ignore' });
}

// A GTK tooltip drawn by GTK itself for `text`, as the reference the program's
// tooltip is compared with: the reference helper shows a target, the pointer
// hovers it, and its tooltip window is captured.
const probe = path.join(here, 'tooltip_reference.py');
const python = '/usr/bin/python3';

export function capture(env, id) {
  const out = JSON.parse(execFileSync(python, [probe, 'capture', id], { env, maxBuffer: 1 << 26 }).toString());
  return { ...out, pixels: Buffer.from(out.pixels, 'base64') };
}

export async function referenceTooltip(env, text) {
  const helper = spawn(python, [probe, 'show', text], { env, stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const at = await new Promise((resolve, reject) => {
      let out = '';
      helper.stdout.on('data', (d) => {
        out += d;
        const m = out.match(/^ready (\d+) (\d+)\n/);
        if (m) resolve({ x: Number(m[1]), y: Number(m[2]) });
      });
      helper.on('exit', () => reject(new Error('the tooltip reference helper ended early')));
    });
    xdo(env, 'mousemove', at.x, at.y);
    xdo(env, 'mousemove', at.x + 1, at.y);
    const tip = await waitFor(() => mappedOfType(env, helper.pid, 'TOOLTIP')[0], { what: 'the reference tooltip' });
    return capture(env, tip);
  } finally {
    helper.kill('SIGKILL');
  }
}

// The same pixels: same size and the same colour everywhere.
export function samePixels(a, b) {
  if (a.width !== b.width || a.height !== b.height || a.channels !== b.channels) return false;
  for (let y = 0; y < a.height; y++) {
    const rowA = a.pixels.subarray(y * a.rowstride, y * a.rowstride + a.width * a.channels);
    const rowB = b.pixels.subarray(y * b.rowstride, y * b.rowstride + b.width * b.channels);
    if (!rowA.equals(rowB)) return false;
  }
  return true;
}
