'use strict';
// Test HTTP/1.1 server for the forwarder tests, on a free port (printed as
// the first line) of 127.0.0.1 or of the address given as its argument. It
// reads requests off the bare socket so that it sees them exactly as sent: a
// lower-case method, repeated headers, header names in their own case. One
// request per connection.
// It ends by itself when its standard input closes or after two minutes.
const net = require('net');

let connections = 0;

function respond(socket, request, status, headerLines, body) {
  let head = `HTTP/1.1 ${status} Test\r\n`;
  for (const line of headerLines) head += line + '\r\n';
  const noBody = status === 204 || status === 304;
  if (!noBody) head += `Content-Length: ${body.length}\r\n`;
  head += 'Connection: close\r\n\r\n';
  socket.write(Buffer.from(head, 'latin1'));
  if (!noBody && request.method !== 'HEAD' && body.length > 0) socket.write(body);
  socket.end();
}

function sendBig(socket, size) {
  socket.write(`HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: ${size}\r\nConnection: close\r\n\r\n`);
  const chunk = Buffer.alloc(1 << 20, 'a');
  let left = size;
  const pump = () => {
    while (left > 0) {
      const piece = left >= chunk.length ? chunk : chunk.subarray(0, left);
      left -= piece.length;
      if (!socket.write(piece)) {
        socket.once('drain', pump);
        return;
      }
    }
    socket.end();
  };
  pump();
}

function handle(socket, request, connectionNumber) {
  const url = new URL(request.target, 'http://placeholder');
  const parts = url.pathname.split('/').filter((p) => p.length > 0);
  const text = (s) => Buffer.from(s, 'utf8');
  switch (parts[0]) {
    case 'echo': {
      const echo = {
        method: request.method,
        target: request.target,
        headers: request.headers,
        body: request.body.toString('utf8'),
      };
      return respond(socket, request, 200, ['Content-Type: application/json'], text(JSON.stringify(echo)));
    }
    case 'status': {
      // any status, with an optional Location
      const status = Number(parts[1]);
      const lines = url.searchParams.has('location') ? ['Location: ' + url.searchParams.get('location')] : [];
      return respond(socket, request, status, lines, text(url.searchParams.get('body') || ''));
    }
    case 'location': {
      // a 302 whose Location is given as hex, so that any byte can be sent
      const location = Buffer.from(url.searchParams.get('hex') || '', 'hex').toString('latin1');
      return respond(socket, request, 302, ['Location: ' + location], text('moved'));
    }
    case 'bytes': {
      // body and Content-Type given as hex, so that any byte can be sent
      const lines = [];
      if (url.searchParams.has('ct')) lines.push('Content-Type: ' + Buffer.from(url.searchParams.get('ct'), 'hex').toString('latin1'));
      return respond(socket, request, 200, lines, Buffer.from(url.searchParams.get('hex') || '', 'hex'));
    }
    case 'redirect': {
      const left = Number(parts[1]);
      if (left > 0) return respond(socket, request, 302, [`Location: /redirect/${left - 1}`], text('moved'));
      return respond(socket, request, 200, [], text('arrived'));
    }
    case 'hang':
      return; // never answers; the socket stays open
    case 'big':
      return sendBig(socket, Number(parts[1]));
    case 'truncated':
      socket.write('HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial');
      return setTimeout(() => socket.destroy(), 50);
    case 'connections':
      // connections accepted before this one
      return respond(socket, request, 200, [], text(String(connectionNumber - 1)));
    default:
      return respond(socket, request, 404, [], text('not found'));
  }
}

const server = net.createServer((socket) => {
  const connectionNumber = ++connections;
  let buffer = Buffer.alloc(0);
  let handled = false;
  socket.on('error', () => {});
  socket.on('data', (chunk) => {
    if (handled) return;
    buffer = Buffer.concat([buffer, chunk]);
    const end = buffer.indexOf('\r\n\r\n');
    if (end < 0) return;
    const lines = buffer.subarray(0, end).toString('latin1').split('\r\n');
    const [method, target] = lines[0].split(' ');
    const headers = lines.slice(1).map((line) => {
      const colon = line.indexOf(':');
      return [line.slice(0, colon), Buffer.from(line.slice(colon + 1).trim(), 'latin1').toString('utf8')];
    });
    const length = headers.find(([name]) => name.toLowerCase() === 'content-length');
    const bodyLength = length ? Number(length[1]) : 0;
    if (buffer.length < end + 4 + bodyLength) return;
    handled = true;
    const body = buffer.subarray(end + 4, end + 4 + bodyLength);
    handle(socket, { method, target, headers, body }, connectionNumber);
  });
});

server.listen(0, process.argv[2] || '127.0.0.1', () => console.log(server.address().port));
process.stdin.on('end', () => process.exit(0));
process.stdin.on('error', () => process.exit(0));
process.stdin.resume();
setTimeout(() => process.exit(0), 120000);
