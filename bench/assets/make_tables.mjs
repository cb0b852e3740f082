// Writes the asset tables that get() is measured on, the same bytes every time:
//   sizes/   one script-like file per size from 1 KiB to 4 MiB, and two files
//            that do not compress (a font and an image), as binary assets are;
//   shaped/  nine files of the sizes and kinds of the real front end's build
//            (page, style sheet, main bundle, six further scripts), 2,205,333
//            bytes in all.
// The generated text has the vocabulary and repetition of minified code, so
// it compresses about as much as real JS, CSS and HTML do.
// Usage: node make_tables.mjs <output folder>
import fs from 'node:fs';
import path from 'node:path';

const out = process.argv[2];

function randomSource(seed) {
  let state = seed >>> 0;
  const next = () => {
    // xorshift32: small, fast and the same on every machine.
    state ^= state << 13; state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5; state >>>= 0;
    return state;
  };
  const below = (n) => next() % n;
  // Skewed towards the front, as names in real code are.
  const skewed = (list) => list[Math.floor(list.length * (next() / 4294967296) ** 3)];
  return { next, below, skewed };
}

const syllables = ['ac', 'add', 'al', 'an', 'at', 'bal', 'bat', 'ch', 'co', 'da', 'de', 'el', 'en', 'er', 'ex', 'fi',
  'for', 'ge', 'gst', 'han', 'in', 'it', 'le', 'lo', 'ma', 'ment', 'na', 'no', 'on', 'par', 'pre', 'pro', 're', 'ro',
  'sa', 'se', 'st', 'ta', 'te', 'ti', 'to', 'tr', 'un', 'up', 'va', 've', 'vou', 'wr'];
const keywords = ['return', 'const', 'let', 'var', 'if', 'else', 'function', 'new', 'this', 'null', 'void 0', 'typeof',
  'instanceof', 'throw', 'async', 'await', 'true', 'false'];

function vocabulary(random, count, capitalised) {
  const names = new Set();
  while (names.size < count) {
    let name = '';
    const parts = 1 + random.below(3);
    for (let i = 0; i < parts; i++) {
      const s = syllables[random.below(syllables.length)] + syllables[random.below(syllables.length)];
      name += i === 0 && !capitalised ? s : s[0].toUpperCase() + s.slice(1);
    }
    names.add(name);
  }
  return [...names];
}

function script(size, seed) {
  const r = randomSource(seed);
  const names = vocabulary(r, 900, false);
  const types = vocabulary(r, 120, true);
  const short = 'abcdefghijklmnopqrstuvwxyz'.split('').concat(['e', 't', 'n', 'r', 'i', 'o', 's', 'a']);
  const words = vocabulary(r, 400, false);
  const value = () => {
    switch (r.below(6)) {
      case 0: return String(r.below(r.below(2) ? 10 : 100000));
      case 1: return `"${r.skewed(words)}${r.below(2) ? ' ' + r.skewed(words) : ''}"`;
      case 2: return `${r.skewed(short)}.${r.skewed(names)}`;
      case 3: return `${r.skewed(names)}(${r.skewed(short)},${r.below(50)})`;
      case 4: return r.skewed(keywords.slice(8));
      default: return `${r.skewed(short)}[${r.below(16)}]`;
    }
  };
  const statement = () => {
    switch (r.below(7)) {
      case 0: return `${r.skewed(keywords.slice(1, 4))} ${r.skewed(short)}=${value()};`;
      case 1: return `if(${r.skewed(short)}${['===', '!==', '<', '>='][r.below(4)]}${value()})return ${value()};`;
      case 2: return `${r.skewed(short)}.${r.skewed(names)}=${value()};`;
      case 3: return `${r.skewed(names)}(${value()},${value()});`;
      case 4: return `for(let ${r.skewed(short)}=0;${r.skewed(short)}<${value()};${r.skewed(short)}++)${r.skewed(short)}.push(${value()});`;
      case 5: return `return{${r.skewed(names)}:${value()},${r.skewed(names)}:${value()}};`;
      default: return `throw new ${r.skewed(types)}(${value()});`;
    }
  };
  let text = '';
  while (text.length < size) {
    const args = Array.from({ length: r.below(4) }, () => r.skewed(short)).join(',');
    let body = '';
    for (let i = 1 + r.below(6); i > 0; i--) body += statement();
    text += r.below(3) === 0
      ? `class ${r.skewed(types)}{${r.skewed(names)}(${args}){${body}}}`
      : `function ${r.skewed(names)}(${args}){${body}}`;
  }
  return Buffer.from(text.slice(0, size));
}

function styleSheet(size, seed) {
  const r = randomSource(seed);
  const classes = vocabulary(r, 300, false);
  const properties = ['display:flex', 'display:grid', 'align-items:center', 'justify-content:space-between',
    'font-weight:600', 'position:relative', 'overflow:hidden', 'cursor:pointer', 'border-radius:.375rem'];
  const sized = ['margin', 'padding', 'gap', 'width', 'height', 'font-size', 'line-height', 'top', 'left'];
  const colours = ['color', 'background-color', 'border-color'];
  let text = "@import url('https://fonts.example/css2?family=Inter');";
  while (text.length < size) {
    const rules = [];
    for (let i = 1 + r.below(4); i > 0; i--) {
      switch (r.below(3)) {
        case 0: rules.push(r.skewed(properties)); break;
        case 1: rules.push(`${r.skewed(sized)}:${r.below(40) / 4}rem`); break;
        default: rules.push(`${r.skewed(colours)}:rgb(${r.below(256)} ${r.below(256)} ${r.below(256)}/var(--tw-opacity))`);
      }
    }
    const prefix = r.below(4) === 0 ? `.${['hover', 'focus', 'md', 'dark'][r.below(4)]}\\:` : '.';
    text += `${prefix}${r.skewed(classes)}-${r.below(12)}{${rules.join(';')}}`;
  }
  return Buffer.from(text.slice(0, size));
}

function page(size) {
  let text = '<!doctype html><html lang="en"><head><meta charset="UTF-8" />' +
    '<meta name="viewport" content="width=device-width, initial-scale=1.0" />' +
    '<title>KOVA \u2014 accounts, GST and inventory for Indian firms</title>' +
    '<link rel="preconnect" href="https://fonts.example" />' +
    '<link rel="preconnect" href="https://fonts.example.static" crossorigin />' +
    '<link href="https://fonts.example/css2?family=Inter:wght@300;400;500;600;700;800&display=swap" rel="stylesheet" />' +
    '<script type="module" crossorigin src="/assets/index-main.js"></script>' +
    '<link rel="stylesheet" crossorigin href="/assets/index-style.css"></head>' +
    '<body class="antialiased"><div id="root"></div></body></html>\n';
  while (Buffer.byteLength(text) < size) text = text.replace('</body>', ' </body>');
  return Buffer.from(text).subarray(0, size);
}

function noise(size, seed) {
  const r = randomSource(seed);
  const bytes = Buffer.alloc(size);
  for (let i = 0; i < size; i++) bytes[i] = r.next() & 0xff;
  return bytes;
}

function write(folder, files) {
  fs.rmSync(folder, { recursive: true, force: true });
  for (const [name, bytes] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
    fs.writeFileSync(path.join(folder, name), bytes);
  }
}

const KiB = 1024;
const sizes = {};
for (const kib of [1, 4, 16, 64, 257, 1024, 4096]) sizes[`script-${String(kib).padStart(4, '0')}k.js`] = script(kib * KiB, kib);
sizes['font-0064k.woff2'] = noise(64 * KiB, 1);
sizes['image-0257k.png'] = noise(257 * KiB, 2);
write(path.join(out, 'sizes'), sizes);

write(path.join(out, 'shaped'), {
  'index.html': page(708),
  'assets/index-dialog.js': script(1451, 11),
  'assets/core-invoke.js': script(675, 12),
  'assets/index-file.js': script(2884, 13),
  'assets/html2canvas.esm-render.js': script(202301, 14),
  'assets/purify.es-sanitise.js': script(28911, 15),
  'assets/index-style.css': styleSheet(46647, 16),
  'assets/index-main.js': script(1771025, 17),
  'assets/index.es-canvg.js': script(150731, 18),
});
