// File writing through the desktop program. Bytes travel to it as Base64 text.
import { invoke, Resource } from './core.js';

export const BaseDirectory = Object.freeze({
  Audio: 1,
  Cache: 2,
  Config: 3,
  Data: 4,
  LocalData: 5,
  Document: 6,
  Download: 7,
  Picture: 8,
  Public: 9,
  Video: 10,
  Resource: 11,
  Temp: 12,
  AppConfig: 13,
  AppData: 14,
  AppLocalData: 15,
  AppCache: 16,
  AppLog: 17,
  Desktop: 18,
  Executable: 19,
  Font: 20,
  Home: 21,
  Runtime: 22,
  Template: 23,
});

export const SeekMode = Object.freeze({
  Start: 0,
  Current: 1,
  End: 2,
});

function toBase64(data) {
  if (!(data instanceof Uint8Array)) {
    throw new TypeError('data must be a Uint8Array');
  }
  // String.fromCharCode takes its arguments on the stack: go in slices.
  const slice = 0x8000;
  let binary = '';
  for (let i = 0; i < data.length; i += slice) {
    binary += String.fromCharCode.apply(null, data.subarray(i, i + slice));
  }
  return btoa(binary);
}

export class FileHandle extends Resource {
  // Resolves with the number of bytes written.
  write(data) {
    return invoke('plugin:fs|write', { rid: this.rid, data: toBase64(data) });
  }
}

export async function open(path, options = {}) {
  const rid = await invoke('plugin:fs|open', { path: String(path), options });
  return new FileHandle(rid);
}

export function writeFile(path, data, options = {}) {
  return invoke('plugin:fs|write_file', { path: String(path), data: toBase64(data), options });
}

export function writeTextFile(path, text, options = {}) {
  return invoke('plugin:fs|write_text_file', { path: String(path), data: String(text), options });
}
