// Clicking the tray icon and choosing from its menu, before and after the main
// window's delayed first display. The delayed display maximises the window
// before it shows it, so a window first seen mapped and not maximised was
// shown by the tray.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { install, launch, findWindow, waitFor, windowInfo, processesOf, xdotool } from '../lib/harness.mjs';
import {
  trayDesktop, removeInstall, waitForIcon, openMenus, waitForMenu, mainWindow, activeWindow, xdo,
} from './support.mjs';

const x = trayDesktop();

async function start() {
  const dir = install();
  const app = launch(dir.program, { env: { ...x.env, ...dir.env } });
  const icon = (await waitForIcon(x.env, app.pid)).centre;
  return { dir, app, icon };
}

async function finish({ dir, app }) {
  await app.kill();
  const server = path.join(dir.root, 'node-server');
  await waitFor(() => processesOf(server).length === 0, { what: 'the server to end' }).catch(() => {});
  await removeInstall(dir);
}

function click(at, button) {
  xdo(x.env, 'mousemove', at.x, at.y, 'click', button);
}

async function closeMenu(pid) {
  xdo(x.env, 'key', 'Escape');
  await waitFor(() => openMenus(x.env, pid).length === 0, { what: 'the menu to close' });
}

// The first sighting of the mapped main window.
function firstShown(pid) {
  return waitFor(() => mainWindow(x.env, pid), { interval: 10, what: 'the main window to show' });
}

// What happens before the delayed display can only be seen when the test acts
// first. On a busy machine the display may win the race; `body` then answers
// LATE and runs again on a fresh program, five times at most. A tray action
// that never shows the window looks the same, so it still fails.
const LATE = Symbol('the delayed display came first');
const ATTEMPTS = 5;
async function beforeTheDisplay(body) {
  for (let attempt = 1; attempt <= ATTEMPTS; attempt++) {
    const run = await start();
    try {
      if ((await body(run)) !== LATE) return;
    } finally {
      await finish(run);
    }
  }
  assert.fail(`in ${ATTEMPTS} runs the delayed display showed the window before the tray did`);
}

// Fails when the window is up but not maximised: something other than the
// delayed display showed it.
function hiddenOrLate(pid, when) {
  const w = mainWindow(x.env, pid);
  assert.ok(w === null || w.maximized, `the window was shown ${when}`);
  return w === null ? null : LATE;
}

test('a left click shows and focuses the hidden window, and the menu opens on release', async () => {
  await beforeTheDisplay(async (run) => {
    click(run.icon, 1);
    const shown = await firstShown(run.app.pid);
    if (shown.maximized) return LATE;
    await waitFor(() => windowInfo(x.env, shown.id).focused, { what: 'the window to take the focus' });
    await waitForMenu(x.env, run.app.pid);
    await closeMenu(run.app.pid);
    assert.ok(windowInfo(x.env, shown.id).focused);
    return null;
  });
});

test('a right click opens the menu and brings nothing forward', async () => {
  // Before the delayed display: the menu opens and the window stays hidden.
  await beforeTheDisplay(async (run) => {
    click(run.icon, 3);
    await waitForMenu(x.env, run.app.pid);
    if (hiddenOrLate(run.app.pid, 'by the right click')) return LATE;
    await closeMenu(run.app.pid);
    hiddenOrLate(run.app.pid, 'by the right click');
    return null;
  });

  // After it, with another window in front and focused.
  const run = await start();
  let other;
  try {
    const id = await findWindow(x.env, run.app.pid);
    await waitFor(() => windowInfo(x.env, id).maximized && windowInfo(x.env, id).focused, { what: 'the display' });
    other = spawn('xmessage', ['-name', 'other-program', '-geometry', '400x200+300+300', 'another program'],
      { env: x.env, stdio: 'ignore' });
    const front = await waitFor(() => {
      const found = xdotool(x.env, 'search', '--onlyvisible', '--classname', '^other-program$');
      return found && found.trim().split('\n')[0];
    }, { what: 'the other window' });
    xdo(x.env, 'windowactivate', front);
    await waitFor(() => activeWindow(x.env) === front, { what: 'the other window to take the focus' });
    click(run.icon, 3);
    await waitForMenu(x.env, run.app.pid);
    await sleep(300);
    assert.equal(activeWindow(x.env), front, 'the menu took nothing from the focused window');
    await closeMenu(run.app.pid);
    await sleep(300);
    assert.equal(activeWindow(x.env), front);
    assert.equal(windowInfo(x.env, id).focused, false);
  } finally {
    other?.kill('SIGKILL');
    await finish(run);
  }
});

test('"Show KOVA" before the delayed display shows the window at once, and the display still maximises it', async () => {
  await beforeTheDisplay(async (run) => {
    click(run.icon, 3);
    await waitForMenu(x.env, run.app.pid);
    if (hiddenOrLate(run.app.pid, 'by the right click')) return LATE;
    // Down from an unselected menu selects its first item, Show KOVA.
    xdo(x.env, 'key', 'Down', 'Return');
    const shown = await firstShown(run.app.pid);
    if (shown.maximized) return LATE;
    await waitFor(() => windowInfo(x.env, shown.id).focused, { what: 'the window to take the focus' });
    assert.equal(openMenus(x.env, run.app.pid).length, 0);

    // The window manager sets the state before it resizes.
    const later = await waitFor(() => {
      const info = windowInfo(x.env, shown.id);
      return info.maximized && info.width > 1280 && info.height > 800 && info;
    }, { what: 'the delayed display to maximise the window' });
    assert.ok(later.mapped && later.focused);
    return null;
  });
});

test('"Quit" ends the program with exit code 0 at once and kills the server', async () => {
  const run = await start();
  const server = path.join(run.dir.root, 'node-server');
  try {
    await waitFor(() => processesOf(server).length > 0, { timeout: 20000, what: 'the server to run' });
    await findWindow(x.env, run.app.pid);
    click(run.icon, 3);
    await waitForMenu(x.env, run.app.pid);
    // Up from an unselected menu selects its last item, Quit.
    xdo(x.env, 'key', 'Up', 'Return');
    const end = await Promise.race([run.app.exited, sleep(5000, 'still running after 5 s', { ref: false })]);
    assert.deepEqual(end, { code: 0, signal: null });
    await waitFor(() => processesOf(server).length === 0, { what: 'the server to be killed' });
  } finally {
    await finish(run);
  }
});
