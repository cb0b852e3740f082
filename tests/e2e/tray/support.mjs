// Shared pieces of the tray tests: a system-tray host (trayer), the program's
// embedded icon, its menu and tooltip windows, and the main window's state.
import { execFileSync, spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { lookupWindow, waitFor, windowInfo } from '../lib/harness.mjs';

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
const viewable = (env, id) => /Map State:\s+IsViewable/.test(run(env, 'xwininfo', ['-id', id]) ?? '');

// trayer's panel, the window that holds the embedded icons.
export function trayPanel(env) {
  const panels = ids(run(env, 'xdotool', ['search', '--onlyvisible', '--classname', '^panel$']));
  return panels.find((id) => windowClass(env, id)[1] === 'trayer') ?? null;
}

// Starts the tray host at the top right and waits for its panel.
export async function startTrayHost(x) {
  x.spawnHelper('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'request', '--height', '32']);
  return waitFor(() => trayPanel(x.env), { what: 'the tray panel' });
}

// Every window below trayer's panel that is an XEmbed client of process `pid`.
export function embeddedIcons(env, pid) {
  const panel = trayPanel(env);
  if (!panel) return [];
  const tree = run(env, 'xwininfo', ['-id', panel, '-tree']) ?? '';
  const below = [...tree.matchAll(/^\s+(0x[0-9a-f]+)\s/gim)].map((m) => String(parseInt(m[1], 16)));
  return below.filter((id) => {
    const props = prop(env, id, '_XEMBED_INFO') + prop(env, id, '_NET_WM_PID');
    return /_XEMBED_INFO\(/.test(props) && new RegExp(`_NET_WM_PID\\(CARDINAL\\) = ${pid}\\b`).test(props);
  });
}

// The windows of `pid` that carry the XEmbed info, embedded or not.
export function xembedWindows(env, pid) {
  return ids(run(env, 'xdotool', ['search', '--all', '--pid', pid])).filter((id) =>
    /_XEMBED_INFO\(/.test(prop(env, id, '_XEMBED_INFO')));
}

export async function waitForIcon(env, pid) {
  const icons = await waitFor(() => {
    const found = embeddedIcons(env, pid);
    return found.length > 0 && found;
  }, { timeout: 20000, interval: 20, what: 'the tray icon to embed' });
  return icons[0];
}

export function iconGeometry(env, id) {
  const info = run(env, 'xwininfo', ['-id', id]) ?? '';
  const num = (label) => Number((info.match(new RegExp(`${label}:\\s+(-?\\d+)`)) || [])[1]);
  const g = { x: num('Absolute upper-left X'), y: num('Absolute upper-left Y'), width: num('Width'), height: num('Height') };
  return { ...g, centre: { x: g.x + Math.floor(g.width / 2), y: g.y + Math.floor(g.height / 2) } };
}

export function windowName(env, id) {
  const m = prop(env, id, '_NET_WM_NAME').match(/= "(.*)"\s*$/);
  return m ? JSON.parse(`"${m[1]}"`) : null;
}

export function windowClass(env, id) {
  return [...prop(env, id, 'WM_CLASS').matchAll(/"([^"]*)"/g)].map((m) => m[1]);
}

// Mapped windows of `pid` of one _NET_WM_WINDOW_TYPE (POPUP_MENU, TOOLTIP ...).
export function mappedOfType(env, pid, type) {
  return ids(run(env, 'xdotool', ['search', '--all', '--pid', pid])).filter((id) =>
    prop(env, id, '_NET_WM_WINDOW_TYPE').includes(`_NET_WM_WINDOW_TYPE_${type}`) && viewable(env, id));
}

export const openMenus = (env, pid) => mappedOfType(env, pid, 'POPUP_MENU');

export async function waitForMenu(env, pid) {
  return waitFor(() => openMenus(env, pid)[0], { interval: 20, what: 'the tray menu to open' });
}

// The main window as a user sees it: null while it has no X window or is unmapped.
export function mainWindow(env, pid) {
  const id = lookupWindow(env, pid);
  if (!id) return null;
  const info = windowInfo(env, id);
  return info.mapped ? { id, ...info } : null;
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
