// Writes the navigation benchmark's page: page/ as it is, with about 256 KB of
// generated code in place of first.js's @bulk@ line, so the first script
// weighs what a front end's bundle does. The output is the same every time.
import fs from 'node:fs';
import path from 'node:path';

const [from, to] = process.argv.slice(2);
fs.mkdirSync(to, { recursive: true });

let seed = 12345;
const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
const words = ['invoice', 'ledger', 'gstin', 'stock', 'party', 'voucher', 'tax', 'item', 'batch', 'rate'];
const lines = ['const bulkRows = [];'];
for (let i = 0, size = 0; size < 256 * 1024; i++) {
  const a = words[next() % words.length], b = words[next() % words.length];
  const line = `bulkRows.push(function ${a}_${b}_${i}(row) { return { id: ${next() % 100000}, ` +
    `name: '${a}-${b}-${next().toString(36)}', total: row * ${(next() % 1000) / 10} }; });`;
  lines.push(line);
  size += line.length + 1;
}

for (const name of fs.readdirSync(from)) {
  let text = fs.readFileSync(path.join(from, name), 'utf8');
  if (name === 'first.js') text = text.replace(/^\/\/ @bulk@.*$/m, lines.join('\n'));
  fs.writeFileSync(path.join(to, name), text);
}
