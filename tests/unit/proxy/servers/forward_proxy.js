'use strict';
// Test forward proxy: takes absolute-form requests and passes them on to
// their target, adding "x-forwarded-by: kova-test-proxy". Only targets on
// 127.0.0.1 and 127.0.0.2 are served; anything else gets 403. An origin-form
// GET /proxied answers with the targets passed on so far, one per line.
// Listens on 127.0.0.1 and a free port (printed as the first line); ends when
// its standard input closes or after two minutes.
const http = require('http');

const proxied = [];

const server = http.createServer((req, res) => {
  if (req.url === '/proxied') {
    res.writeHead(200).end(proxied.join('\n'));
    return;
  }
  let target;
  try {
    target = new URL(req.url);
  } catch {
    res.writeHead(400).end('absolute-form target expected');
    return;
  }
  if (target.hostname !== '127.0.0.1' && target.hostname !== '127.0.0.2') {
    res.writeHead(403).end('only 127.0.0.1 and 127.0.0.2 are served');
    return;
  }
  proxied.push(req.url);
  const headers = { ...req.headers, 'x-forwarded-by': 'kova-test-proxy' };
  const upstream = http.request(
    { host: target.hostname, port: target.port, method: req.method, path: target.pathname + target.search, headers },
    (answer) => {
      res.writeHead(answer.statusCode, answer.headers);
      answer.pipe(res);
    });
  upstream.on('error', () => res.writeHead(502).end('upstream failed'));
  req.pipe(upstream);
});
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
process.stdin.on('end', () => process.exit(0));
process.stdin.on('error', () => process.exit(0));
process.stdin.resume();
setTimeout(() => process.exit(0), 120000);
