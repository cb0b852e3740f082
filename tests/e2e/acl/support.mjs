// Shared pieces of the access tests: a running program with its scratch
// install, listings of what is on disk, and a user answering file choosers.
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { install, launch, page, waitFor, xdotool, findWindow, windowInfo } from '../lib/harness.mjs';

// Every file and folder below `root`, links not followed, with file contents.
export function listing(root) {
  const out = {};
  const walk = (dir) => {
    for (const name of fs.readdirSync(dir).sort()) {
      const p = path.join(dir, name);
      const rel = path.relative(root, p);
      const st = fs.lstatSync(p);
      if (st.isSymbolicLink()) out[rel] = `-> ${fs.readlinkSync(p)}`;
      else if (st.isDirectory()) {
        out[rel] = 'dir';
        walk(p);
      } else out[rel] = fs.readFileSync(p, 'utf8');
    }
  };
  walk(root);
  return out;
}

// Starts the program (or `exe`) in `dir` and waits for its page.
export async function start(x, dir, { exe } = {}) {
  if (exe) fs.copyFileSync(exe, dir.program);
  const app = launch(dir.program, { env: { ...x.env, ...dir.env } });
  await page.ready();
  const id = await findWindow(x.env, app.pid);
  await waitFor(() => windowInfo(x.env, id).mapped, { what: 'the window to show' });
  return { app, id };
}

// Ends the program and waits until its test server has let go of the port.
export async function stop(app) {
  await app.kill();
  await waitFor(async () => {
    try {
      await fetch('http://127.0.0.1:3001/api/health', { signal: AbortSignal.timeout(500) });
      return false;
    } catch {
      return true;
    }
  }, { what: 'the test server to end' });
}

export function freshInstall() {
  return install();
}

export const ok = (value) => ({ resolved: true, value });

async function chooser(env, title) {
  const id = await waitFor(() => {
    const found = xdotool(env, 'search', '--onlyvisible', '--name', `^${title}$`);
    return found && found.trim().split('\n')[0];
  }, { what: `the chooser "${title}"` });
  await sleep(400);  // let GTK finish mapping and focusing it
  xdotool(env, 'windowactivate', '--sync', id);
  return id;
}

// Starts `cmd` with a chooser titled `title`, waits for the chooser, lets
// `answer` act as the user and returns the page's result.
export async function withChooser(env, cmd, options, answer) {
  const title = options.title;
  const result = page.invoke(cmd, { options });
  const id = await chooser(env, title);
  await answer(id);
  return result;
}

// The user types a path: into the name field of a save chooser, into the
// location field (Ctrl+L) of an open chooser; Return accepts it.
export function typePath(env, { location }) {
  return async (pathText) => {
    if (location) xdotool(env, 'key', '--clearmodifiers', 'ctrl+l');
    await sleep(200);
    xdotool(env, 'key', '--clearmodifiers', 'ctrl+a');
    xdotool(env, 'type', '--delay', '15', pathText);
    await sleep(500);
    // Drop what the chooser's completion appended after the typed text.
    xdotool(env, 'key', 'Delete');
    xdotool(env, 'key', 'Return');
  };
}

export function key(env, ...keys) {
  for (const k of keys) xdotool(env, 'key', '--clearmodifiers', k);
}
