// Reads the pixels of a PNG picture (8-bit grey, RGB or RGBA, not interlaced:
// what the browser's screenshots are), so that a test can tell a drawn picture
// from a blank one without a picture library.
import zlib from 'node:zlib';

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const CHANNELS = { 0: 1, 2: 3, 4: 2, 6: 4 };

export function decodePng(bytes) {
  const data = Buffer.from(bytes);
  if (data.length < 8 || !data.subarray(0, 8).equals(SIGNATURE)) throw new Error('This is not a PNG picture.');
  let offset = 8;
  let header = null;
  const compressed = [];
  while (offset + 8 <= data.length) {
    const length = data.readUInt32BE(offset);
    const type = data.toString('latin1', offset + 4, offset + 8);
    const body = data.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      header = {
        width: body.readUInt32BE(0), height: body.readUInt32BE(4),
        depth: body[8], colourType: body[9], interlace: body[12],
      };
    } else if (type === 'IDAT') {
      compressed.push(body);
    } else if (type === 'IEND') {
      break;
    }
    offset += 12 + length;
  }
  if (!header) throw new Error('The PNG picture has no header.');
  const channels = CHANNELS[header.colourType];
  if (header.depth !== 8 || !channels || header.interlace !== 0) {
    throw new Error(`PNG pictures of depth ${header.depth}, colour type ${header.colourType} or interlaced are not read here.`);
  }
  const raw = zlib.inflateSync(Buffer.concat(compressed));
  const stride = header.width * channels;
  const pixels = Buffer.alloc(stride * header.height);
  for (let y = 0; y < header.height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = y * stride;
    for (let x = 0; x < stride; x++) {
      const left = x >= channels ? pixels[out + x - channels] : 0;
      const up = y > 0 ? pixels[out - stride + x] : 0;
      const upLeft = y > 0 && x >= channels ? pixels[out - stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) predicted = paeth(left, up, upLeft);
      else if (filter !== 0) throw new Error(`The PNG picture uses an unknown filter ${filter}.`);
      pixels[out + x] = (line[x] + predicted) & 0xff;
    }
  }
  return { width: header.width, height: header.height, channels, pixels };
}

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// How many distinct colours the picture holds (alpha ignored), counting only
// colours that cover at least `minPixels` pixels, so that the soft edges of one
// shape do not count as a drawing.
export function distinctColours(png, minPixels = 1) {
  const counts = new Map();
  const { pixels, channels } = png;
  for (let i = 0; i < pixels.length; i += channels) {
    const key = channels >= 3 ? (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2] : pixels[i];
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  let n = 0;
  for (const count of counts.values()) if (count >= minPixels) n++;
  return n;
}

// The share of the picture's pixels that stand out from its background, taken
// as the average colour of its outermost rows and columns: a drawing covers
// some of the picture, where a blank view (even one shaded by a gradient) has
// nothing far from its edges' colour.
// The colour of a pixel as [r, g, b].
function colourOf(png) {
  const { width, channels, pixels } = png;
  return (x, y) => {
    const i = (y * width + x) * channels;
    return channels >= 3 ? [pixels[i], pixels[i + 1], pixels[i + 2]] : [pixels[i], pixels[i], pixels[i]];
  };
}

export function inkShare(png, threshold = 48) {
  const { width, height } = png;
  const colour = colourOf(png);
  const edge = [0, 0, 0];
  let n = 0;
  const add = (x, y) => {
    const c = colour(x, y);
    for (let k = 0; k < 3; k++) edge[k] += c[k];
    n += 1;
  };
  for (let x = 0; x < width; x++) { add(x, 0); add(x, height - 1); }
  for (let y = 1; y < height - 1; y++) { add(0, y); add(width - 1, y); }
  for (let k = 0; k < 3; k++) edge[k] /= n;
  let ink = 0;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const c = colour(x, y);
      if (Math.max(Math.abs(c[0] - edge[0]), Math.abs(c[1] - edge[1]), Math.abs(c[2] - edge[2])) > threshold) ink += 1;
    }
  }
  return ink / (width * height);
}

// The box round what stands out from the picture's background, taken as the
// commonest colour of its outermost rows and columns (a drawing cut by an edge
// still leaves most of the edge plain): { left, top, right, bottom } in
// pixels, or null when nothing stands out.
export function inkBox(png, threshold = 48) {
  const { width, height } = png;
  const colour = colourOf(png);
  const counts = new Map();
  const count = (x, y) => {
    const key = colour(x, y).join(',');
    counts.set(key, (counts.get(key) || 0) + 1);
  };
  for (let x = 0; x < width; x++) { count(x, 0); count(x, height - 1); }
  for (let y = 1; y < height - 1; y++) { count(0, y); count(width - 1, y); }
  const background = [...counts.entries()].sort((a, b) => b[1] - a[1])[0][0].split(',').map(Number);
  let box = null;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const c = colour(x, y);
      if (Math.max(...[0, 1, 2].map((k) => Math.abs(c[k] - background[k]))) <= threshold) continue;
      if (!box) box = { left: x, top: y, right: x, bottom: y };
      box.left = Math.min(box.left, x);
      box.right = Math.max(box.right, x);
      box.top = Math.min(box.top, y);
      box.bottom = Math.max(box.bottom, y);
    }
  }
  return box;
}
