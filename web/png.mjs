// Encodes raw R, G, B pixels (icon_pixels' output) as a PNG: with a palette
// when there are at most 256 colours, as the game's icon has, else true colour.
// Usage: node png.mjs RAW SIZE PNG
import { readFileSync, writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const [raw, sizeArg, out] = process.argv.slice(2);
const size = Number(sizeArg);
const rgb = readFileSync(raw);
if (!(size > 0) || rgb.length !== size * size * 3) {
  console.error(`png.mjs: ${raw} does not hold ${size} x ${size} pixels`);
  process.exit(1);
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}

const index = new Map();
for (let i = 0; i < rgb.length && index.size <= 256; i += 3) {
  const key = rgb.readUIntBE(i, 3);
  if (!index.has(key)) index.set(key, index.size);
}
const paletted = index.size <= 256;
const perPixel = paletted ? 1 : 3;
// Each row starts with its filter byte: none, which suits few colours best.
const rows = Buffer.alloc(size * (1 + size * perPixel));
for (let y = 0; y < size; y++) {
  const row = y * (1 + size * perPixel);
  if (paletted) {
    for (let x = 0; x < size; x++) rows[row + 1 + x] = index.get(rgb.readUIntBE((y * size + x) * 3, 3));
  } else {
    rgb.copy(rows, row + 1, y * size * 3, (y + 1) * size * 3);
  }
}
const header = Buffer.alloc(13);
header.writeUInt32BE(size, 0);
header.writeUInt32BE(size, 4);
header[8] = 8;                   // bits per sample or index
header[9] = paletted ? 3 : 2;    // palette or RGB
const parts = [Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header)];
if (paletted) {
  const palette = Buffer.alloc(index.size * 3);
  for (const [key, i] of index) palette.writeUIntBE(key, i * 3, 3);
  parts.push(chunk('PLTE', palette));
}
parts.push(chunk('IDAT', deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0)));
writeFileSync(out, Buffer.concat(parts));
