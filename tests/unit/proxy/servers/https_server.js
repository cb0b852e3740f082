'use strict';
// Test HTTPS server: answers every request with "secure hello". Arguments:
// the key and the certificate (PEM files). Listens on 127.0.0.1 and a free
// port (printed as the first line); ends when its standard input closes or
// after two minutes.
const fs = require('fs');
const https = require('https');

const server = https.createServer(
  { key: fs.readFileSync(process.argv[2]), cert: fs.readFileSync(process.argv[3]) },
  (req, res) => {
    res.setHeader('Content-Type', 'text/plain; charset=utf-8');
    res.end('secure hello');
  });
server.on('tlsClientError', () => {});
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
process.stdin.on('end', () => process.exit(0));
process.stdin.on('error', () => process.exit(0));
process.stdin.resume();
setTimeout(() => process.exit(0), 120000);
