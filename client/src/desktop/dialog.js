// Native dialogs of the desktop program.
import { invoke } from './core.js';

// Resolves with the picked path (or paths), or null when the user cancels.
export function open(options = {}) {
  return invoke('plugin:dialog|open', { options });
}

// Resolves with the chosen path, or null when the user cancels.
export function save(options = {}) {
  return invoke('plugin:dialog|save', { options });
}

function messageOptions(options) {
  return typeof options === 'string' ? { title: options } : options ?? {};
}

function showMessage(text, options, buttons) {
  const { title, kind, okLabel, cancelLabel } = messageOptions(options);
  return invoke('plugin:dialog|message', { message: String(text), title, kind, buttons, okLabel, cancelLabel });
}

export async function message(text, options) {
  await showMessage(text, options, 'Ok');
}

// The message command answers true when the user chose the affirmative button.
export async function ask(text, options) {
  return (await showMessage(text, options, 'YesNo')) === true;
}

export async function confirm(text, options) {
  return (await showMessage(text, options, 'OkCancel')) === true;
}
