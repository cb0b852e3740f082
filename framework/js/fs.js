// The file plugin's script interface. The native plugin serves open, write,
// writeFile and writeTextFile; every other call here is refused.
(() => {
  const api = window.__DESKTOP__;
  if (!api) return;
  const { invoke, Resource } = api.core;
  const toBase64 = (data) => {
    const bytes = data instanceof Uint8Array ? data : new Uint8Array(data);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
  class FileHandle extends Resource {
    write(data) { return invoke('plugin:fs|write', { rid: this.rid, data: toBase64(data) }); }
    read(buffer) { return invoke('plugin:fs|read', { rid: this.rid, len: buffer.byteLength }); }
    seek(offset, whence) { return invoke('plugin:fs|seek', { rid: this.rid, offset, whence }); }
  }
  const BaseDirectory = Object.freeze({ Audio: 1, Cache: 2, Config: 3, Data: 4, LocalData: 5, Document: 6, Download: 7, Picture: 8, Public: 9, Video: 10, Resource: 11, Temp: 12, AppConfig: 13, AppData: 14, AppLocalData: 15, AppCache: 16, AppLog: 17, Desktop: 18, Executable: 19, Font: 20, Home: 21, Runtime: 22, Template: 23 });
  const SeekMode = Object.freeze({ Start: 0, Current: 1, End: 2 });
  const path = (p) => (p instanceof URL ? p.toString() : p);
  api.fs = Object.freeze({
    BaseDirectory,
    SeekMode,
    FileHandle,
    open: async (p, options = {}) => new FileHandle(await invoke('plugin:fs|open', { path: path(p), options })),
    writeFile: (p, data, options = {}) => invoke('plugin:fs|write_file', { path: path(p), data: toBase64(data), options }),
    writeTextFile: (p, data, options = {}) => invoke('plugin:fs|write_text_file', { path: path(p), data: String(data), options }),
    readFile: (p, options = {}) => invoke('plugin:fs|read_file', { path: path(p), options }),
    readTextFile: (p, options = {}) => invoke('plugin:fs|read_text_file', { path: path(p), options }),
    readDir: (p, options = {}) => invoke('plugin:fs|read_dir', { path: path(p), options }),
    exists: (p, options = {}) => invoke('plugin:fs|exists', { path: path(p), options }),
    mkdir: (p, options = {}) => invoke('plugin:fs|mkdir', { path: path(p), options }),
    remove: (p, options = {}) => invoke('plugin:fs|remove', { path: path(p), options }),
    rename: (from, to, options = {}) => invoke('plugin:fs|rename', { oldPath: path(from), newPath: path(to), options }),
    copyFile: (from, to, options = {}) => invoke('plugin:fs|copy_file', { fromPath: path(from), toPath: path(to), options }),
    stat: (p, options = {}) => invoke('plugin:fs|stat', { path: path(p), options }),
    watch: (p, options = {}) => invoke('plugin:fs|watch', { paths: [path(p)], options }),
  });
})();
