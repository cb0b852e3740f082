// Decodes each input of DIR/cases.json with Node's TextDecoder and writes the
// text as UTF-8, for encoding_node_test to compare with our decoders.
'use strict';
const fs = require('fs');
const path = require('path');

const dir = process.argv[2];
const cases = JSON.parse(fs.readFileSync(path.join(dir, 'cases.json'), 'utf8'));
for (const c of cases) {
  const input = fs.readFileSync(path.join(dir, c.input));
  // ignoreBOM keeps a leading U+FEFF, as decode_without_bom does.
  const text = new TextDecoder(c.label, { ignoreBOM: true }).decode(input);
  fs.writeFileSync(path.join(dir, c.output), Buffer.from(text, 'utf8'));
}
