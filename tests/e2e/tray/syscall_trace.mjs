// Reads what `strace -f -xx -e trace=connect,sendto,sendmmsg,execve,clone,clone3,fork,vfork`
// wrote: which process each thread belongs to, what each process runs, every
// address connected to or sent to, and the names asked of DNS.

export const STRACE_ARGS = ['-f', '-xx', '-s', '512', '-e',
  'trace=connect,sendto,sendmmsg,execve,clone,clone3,fork,vfork'];

const unhex = (text) => Buffer.from(text.replace(/\\x([0-9a-f]{2})/g, (_, h) => String.fromCharCode(parseInt(h, 16))),
  'latin1');

// One system call per entry, with calls split by other threads joined again.
function calls(text) {
  const pending = new Map();
  const out = [];
  for (const line of text.split('\n')) {
    const m = line.match(/^(\d+)\s+(.*)$/);  // strace pads short ids
    if (!m) continue;
    const tid = Number(m[1]);
    let body = m[2];
    if (body.endsWith('<unfinished ...>')) {
      pending.set(tid, body.slice(0, -'<unfinished ...>'.length));
      continue;
    }
    const resumed = body.match(/^<\.\.\. (\w+) resumed>(.*)$/s);
    if (resumed) {
      body = (pending.get(tid) ?? `${resumed[1]}(`) + resumed[2];
      pending.delete(tid);
    }
    const c = body.match(/^(\w+)\((.*)\)\s+= (-?\d+|\?)(.*)$/s);
    if (c) out.push({ tid, name: c[1], args: c[2], ret: c[3], rest: c[4].trim() });
  }
  return out;
}

// The socket address in a call's arguments, if any.
function address(args) {
  const family = args.match(/sa_family=(AF_\w+)/)?.[1];
  if (!family) return null;
  if (family === 'AF_UNIX') {
    const p = args.match(/sun_path=(@?)"((?:\\x[0-9a-f]{2})*)"/);
    return { family, path: p ? p[1] + unhex(p[2]).toString() : '' };
  }
  if (family === 'AF_INET' || family === 'AF_INET6') {
    const host = args.match(/inet_addr\("((?:\\x[0-9a-f]{2})*)"\)/) ??
      args.match(/inet_pton\(AF_INET6, "((?:\\x[0-9a-f]{2})*)"/);
    const port = args.match(/sin6?_port=htons\((\d+)\)/);
    return { family, host: host ? unhex(host[1]).toString() : '?', port: port ? Number(port[1]) : null };
  }
  return { family };
}

// The question name of a DNS query message, or null.
function dnsQuestion(bytes) {
  if (bytes.length < 17 || (bytes[2] & 0x80) !== 0 || bytes.readUInt16BE(4) !== 1) return null;
  const labels = [];
  let at = 12;
  while (at < bytes.length && bytes[at] !== 0) {
    const len = bytes[at];
    if (len > 63 || at + 1 + len > bytes.length) return null;
    labels.push(bytes.subarray(at + 1, at + 1 + len).toString('latin1'));
    at += 1 + len;
  }
  return at + 5 <= bytes.length && labels.length ? labels.join('.').toLowerCase() : null;
}

export function parseTrace(text) {
  const all = calls(text);
  if (all.length === 0) throw new Error('the trace is empty');
  const leader = new Map();  // thread -> its process (thread-group leader)
  const program = new Map(); // process -> the program it runs
  const root = all[0].tid;
  leader.set(root, root);
  const processOf = (tid) => leader.get(tid) ?? tid;
  const records = [];
  for (const c of all) {
    const pid = processOf(c.tid);
    if (/^(clone3?|fork|vfork)$/.test(c.name) && Number(c.ret) > 0) {
      leader.set(Number(c.ret), /CLONE_THREAD/.test(c.args) ? pid : Number(c.ret));
    } else if (c.name === 'execve' && c.ret === '0') {
      program.set(pid, unhex(c.args.match(/^"((?:\\x[0-9a-f]{2})*)"/)[1]).toString());
    } else if (c.name === 'connect' || c.name === 'sendto' || c.name === 'sendmmsg') {
      const payloads = [...c.args.matchAll(/"((?:\\x[0-9a-f]{2})*)"/g)].map((m) => unhex(m[1]));
      records.push({
        pid,
        tid: c.tid,
        call: c.name,
        address: address(c.args),
        ok: !c.ret.startsWith('-'),
        payloads,
        dns: payloads.map(dnsQuestion).filter(Boolean),
      });
    }
  }
  return {
    root,
    programOf: (pid) => program.get(pid) ?? null,
    records: records.map((r) => ({ ...r, program: program.get(r.pid) ?? null })),
  };
}
