#!/usr/bin/env node
// Stands in for the local API server in end-to-end runs: placed beside a copy
// of the program as `node-server`, it relays operations from the test to the
// page (which polls /next) and the page's results back (/enqueue waits).
import http from 'node:http';

const queue = [];
const waitingPolls = [];
const pendingResults = new Map();
let pageSeen = false;
const pageWaiters = [];
let nextId = 1;

function cors(res) {
  res.setHeader('Access-Control-Allow-Origin', '*');
  res.setHeader('Access-Control-Allow-Headers', '*');
  res.setHeader('Access-Control-Allow-Methods', 'GET, POST, OPTIONS');
}

function readBody(req) {
  return new Promise((resolve) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
  });
}

function deliver() {
  while (queue.length && waitingPolls.length) {
    const res = waitingPolls.shift();
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(queue.shift()));
  }
}

const server = http.createServer(async (req, res) => {
  cors(res);
  const url = new URL(req.url, 'http://localhost');
  if (req.method === 'OPTIONS') return res.writeHead(204).end();
  if (url.pathname === '/api/health') {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    return res.end('{"ok":true}');
  }
  if (url.pathname === '/pixel.png') {
    // A 1 by 1 opaque PNG, for the image policy.
    const png = Buffer.from(
      'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
      'base64');
    res.writeHead(200, { 'Content-Type': 'image/png' });
    return res.end(png);
  }
  if (url.pathname === '/next') {
    pageSeen = true;
    while (pageWaiters.length) pageWaiters.shift()();
    waitingPolls.push(res);
    req.on('close', () => {
      const i = waitingPolls.indexOf(res);
      if (i >= 0) waitingPolls.splice(i, 1);
    });
    return deliver();
  }
  if (url.pathname === '/result' && req.method === 'POST') {
    const message = JSON.parse(await readBody(req));
    const waiter = pendingResults.get(message.id);
    if (waiter) {
      pendingResults.delete(message.id);
      waiter(message.result);
    }
    return res.writeHead(204).end();
  }
  if (url.pathname === '/wait-page') {
    const done = () => res.writeHead(200).end('ready');
    return pageSeen ? done() : pageWaiters.push(done);
  }
  if (url.pathname === '/enqueue' && req.method === 'POST') {
    const op = JSON.parse(await readBody(req));
    op.id = nextId++;
    pendingResults.set(op.id, (result) => {
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify(result === undefined ? null : result));
    });
    queue.push(op);
    return deliver();
  }
  res.writeHead(404).end();
});

server.on('error', (error) => {
  console.error(`test server: ${error.message}`);
  process.exit(1);
});
server.listen(3001, '127.0.0.1', () => console.log('test server listening on 127.0.0.1:3001'));
for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => process.exit(0));
