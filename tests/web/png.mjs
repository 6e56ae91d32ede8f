// png.mjs -- reads the PNG pictures the Linux editor writes (8-bit RGB or
// RGBA, not interlaced) into RGBA pixels, as a canvas's getImageData gives
// them, so that the two compare pixel for pixel.
import { inflateSync } from 'node:zlib';
import { readFileSync } from 'node:fs';

const SIGNATURE = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);

// The filter byte of each row undone in place (the five filters of PNG).
function unfilter(rows, width, height, bpp) {
  const stride = width * bpp;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const type = rows[y * (stride + 1)];
    const src = y * (stride + 1) + 1;
    const dst = y * stride;
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? out[dst + x - bpp] : 0;
      const b = y > 0 ? out[dst - stride + x] : 0;
      const c = x >= bpp && y > 0 ? out[dst - stride + x - bpp] : 0;
      let p = rows[src + x];
      if (type === 1) p += a;
      else if (type === 2) p += b;
      else if (type === 3) p += (a + b) >> 1;
      else if (type === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (type !== 0) throw new Error(`row ${y}: unknown filter ${type}`);
      out[dst + x] = p & 255;
    }
  }
  return out;
}

// { width, height, data: Uint8Array of RGBA } of the PNG file at `path`.
export function readPng(path) {
  const bytes = readFileSync(path);
  if (!bytes.subarray(0, 8).equals(SIGNATURE)) throw new Error(`${path}: not a PNG picture`);
  let width = 0, height = 0, bpp = 0;
  const idat = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9], interlace = body[12];
      if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0)
        throw new Error(`${path}: only 8-bit RGB or RGBA pictures without interlace are read`);
      bpp = colour === 2 ? 3 : 4;
    } else if (type === 'IDAT') idat.push(body);
    else if (type === 'IEND') break;
    at += 12 + length;
  }
  const pixels = unfilter(inflateSync(Buffer.concat(idat)), width, height, bpp);
  const data = new Uint8Array(width * height * 4);
  for (let i = 0, j = 0; i < data.length; i += 4, j += bpp) {
    data[i] = pixels[j];
    data[i + 1] = pixels[j + 1];
    data[i + 2] = pixels[j + 2];
    data[i + 3] = bpp === 4 ? pixels[j + 3] : 255;
  }
  return { width, height, data };
}

// How many pixels of two pictures differ, and the first that does.
export function comparePixels(a, b) {
  if (a.width !== b.width || a.height !== b.height)
    return { count: -1, first: null, sizes: `${a.width}x${a.height} against ${b.width}x${b.height}` };
  let count = 0, first = null;
  for (let i = 0; i < a.data.length; i += 4) {
    if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] || a.data[i + 2] !== b.data[i + 2] ||
        a.data[i + 3] !== b.data[i + 3]) {
      if (!first) {
        const p = i / 4;
        first = { x: p % a.width, y: Math.floor(p / a.width),
                  got: Array.from(a.data.subarray(i, i + 4)), wanted: Array.from(b.data.subarray(i, i + 4)) };
      }
      count++;
    }
  }
  return { count, first };
}
