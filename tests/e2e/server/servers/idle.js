#!/usr/bin/env node
// Announces itself on standard output and with a file in its working folder,
// then stays until it is killed.
'use strict';
const fs = require('node:fs');

fs.writeFileSync('server-up', String(process.pid));
fs.writeSync(1, `idle server ${process.pid} up\n`);
setInterval(() => {}, 1 << 30);
