// The Burn page's 3D burn-back: the motor cut in half along its length, burnt
// back to the chosen moment, inside a half casing tube whose inside turns red
// where the flame has reached the liner. Each grain's burn field comes once per
// design and detail level (`burn_field`); the burning surface is meshed here on
// every slider move (surfaceNets, burn3d-mesh.js), so dragging needs no call.
import { fqu, ft } from './format.js';
import { $, cssVar, el, invoke, setTextOf } from './base.js';
import { askParts, registerPart, tellParts } from './parts.js';
import { S, deepCopy, stackLengthOf, stackShape } from './design-state.js';
import { surfaceNets } from './burn3d-mesh.js';
import { burnMoment } from './burn-moment.js';
import { linerUncoveredAt, svBaselineLiner } from './side-view.js';
import { P, predictionShowsErosion } from './prediction-state.js';
import { makeViewer } from './viewer.js';
import { afterPaint, cancelLater, later } from './timers.js';

const B3_LEVELS = ['draft', 'normal', 'fine'];
const B3_MOVING_MS = 180;   // a slider moved more recently than this is moving
const B3_SETTLE_MS = 200;   // the chosen level is drawn this long after it stops
const B3_GHOST = { color: '#2f7fd8', opacity: 0.38 };
const B3_TUBE_SEGMENTS = 48;
const B3_USAGE_TEXT = 'Scroll to zoom where the mouse is · drag to turn · right-drag (or Slide) to move along';
const B3_WORKING_TEXT = 'Working out the 3D burnback…';
// The colour ramp of the burning surface; u = 0 is the plain propellant colour.
const B3_RAMP = [[0.2, [0.95, 0.83, 0.3]], [0.45, [0.96, 0.6, 0.17]], [0.72, [0.87, 0.28, 0.12]], [1, [0.55, 0.05, 0.16]]];

export const B3 = {
  viewer: null,
  cache: { draft: b3EmptyCache(), normal: b3EmptyCache(), fine: b3EmptyCache() },
  drawn: null,         // the field being drawn and its key
  frame: null,         // 'asked' while a redraw waits for the next frame
  scratch: {},         // the mesher's arrays and the node values, reused
  extra: { pred: null, value: 0 },  // the largest extra web and its prediction
  movedAt: -Infinity,  // when a slider last moved (ms)
  settle: null,        // the pending redraw once the slider stops
  pickedModel: false,  // the user chose what to show
  pickedColor: false,  // the user chose the colouring
  bound: false,
};

function b3EmptyCache() {
  return { key: null, field: null, error: null, fetching: null };
}

// ---------------------------------------------------------------- burn field reply

const B3_DAMAGED = 'The 3D burnback data from Ketterly is damaged';

function b3Utf8(bytes) {
  if (typeof TextDecoder === 'function') return new TextDecoder('utf-8').decode(bytes);
  let escaped = '';
  for (const b of bytes) escaped += '%' + (b < 16 ? '0' : '') + b.toString(16);
  return decodeURIComponent(escaped);
}

// The burn_field reply, given as a byte buffer, a typed view into a larger
// buffer or a plain list of byte values: a 32-bit little-endian header length
// H, H bytes of compact JSON padded with spaces, then little-endian 32-bit
// floats. Returns { grains, fields, values }; a reply that does not hold
// together throws a sentence saying so.
function decodeBurnField(answer) {
  let bytes;
  if (Object.prototype.toString.call(answer) === '[object ArrayBuffer]') bytes = new Uint8Array(answer);
  else if (ArrayBuffer.isView(answer)) bytes = new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
  else if (Array.isArray(answer)) bytes = Uint8Array.from(answer);
  else throw B3_DAMAGED + ': it is not a byte reply. Try again, or change the design slightly.';
  if (bytes.length < 4) throw B3_DAMAGED + ': it is too short to hold its header.';
  const headerLength = (bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24)) >>> 0;
  if (headerLength % 4 !== 0 || 4 + headerLength > bytes.length) {
    throw B3_DAMAGED + ': its header length (' + headerLength + ' bytes) does not fit the ' + bytes.length + ' bytes sent.';
  }
  let header;
  try {
    header = JSON.parse(b3Utf8(bytes.subarray(4, 4 + headerLength)));
  } catch (_) {
    throw B3_DAMAGED + ': its header is not readable.';
  }
  const start = 4 + headerLength;
  const count = Math.floor((bytes.length - start) / 4);
  // Floats need an aligned start; a view at an odd place is copied first.
  const values = (bytes.byteOffset + start) % 4 === 0
    ? new Float32Array(bytes.buffer, bytes.byteOffset + start, count)
    : new Float32Array(bytes.slice(start, start + 4 * count).buffer);
  const fields = Array.isArray(header && header.fields) ? header.fields : null;
  const grains = Array.isArray(header && header.grains) ? header.grains : null;
  if (!fields || !grains) throw B3_DAMAGED + ': its header lists no grains or fields.';
  for (const f of fields) {
    const size = f.nx * f.ny * f.nz;
    if (!(Number.isInteger(size) && size > 0 && Number.isInteger(f.offset) && f.offset >= 0 && f.offset + size <= count && f.h > 0 && f.hz > 0)) {
      throw B3_DAMAGED + ': a field does not fit the values sent.';
    }
  }
  for (const g of grains) {
    if (!(Number.isInteger(g.field) && g.field >= 0 && g.field < fields.length)) throw B3_DAMAGED + ': a grain names a field that is not there.';
  }
  return { grains, fields, values };
}

// ---------------------------------------------------------------- the moment

// Linear interpolation in a sorted list of positions, held at the ends.
function b3Lerp(xs, ys, x) {
  const n = Math.min(xs.length, ys.length);
  if (n === 0) return NaN;
  if (x <= xs[0]) return ys[0];
  if (x >= xs[n - 1]) return ys[n - 1];
  let k = 1;
  while (k < n - 1 && xs[k] < x) k++;
  const span = xs[k] - xs[k - 1];
  return span > 0 ? ys[k - 1] + (ys[k] - ys[k - 1]) * (x - xs[k - 1]) / span : ys[k];
}

// The standard web at t: the steps' web, linear in time, held at the ends.
function b3StandardWeb(steps, t) {
  return b3Lerp(steps.map((s) => s.t), steps.map((s) => s.web), t);
}

// The prediction per station at t: web, ratio and flux, linear in time between
// the snapshots around t; the first snapshot's before it, the last's after it
// (burnt out when t is past the last by more than 1e-9).
function b3PredictionAt(pred, t) {
  const snaps = pred.snapshots;
  const first = snaps[0];
  const last = snaps[snaps.length - 1];
  const pick = (snap) => ({ web: snap.web || [], eps: snap.eps || [], flux: snap.flux || [] });
  const state = { burntOut: false, lastT: last.t };
  if (t <= first.t) return Object.assign(state, pick(first));
  if (t >= last.t) return Object.assign(state, pick(last), { burntOut: t > last.t + 1e-9 });
  let k = 1;
  while (k < snaps.length - 1 && snaps[k].t < t) k++;
  const a = snaps[k - 1];
  const b = snaps[k];
  const f = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1;
  const mix = (p, q) => p.map((v, i) => v + ((q[i] !== undefined ? q[i] : v) - v) * f);
  return Object.assign(state, { web: mix(a.web || [], b.web || []), eps: mix(a.eps || [], b.eps || []), flux: mix(a.flux || [], b.flux || []) });
}

function b3ShowsErosion(pred) {
  return predictionShowsErosion(pred) &&
    Array.isArray(pred.snapshots) && pred.snapshots.length > 0 && Array.isArray(pred.stations) && pred.stations.length > 0;
}

// The largest extra web of the erosive prediction over the standard one, over
// every snapshot and station, each snapshot against the standard web at its time.
function b3LargestExtra(pred, steps) {
  let most = 0;
  for (const snap of pred.snapshots || []) {
    const standard = b3StandardWeb(steps, snap.t);
    for (const w of snap.web || []) if (w - standard > most) most = w - standard;
  }
  return Math.max(1e-9, most);
}

// ---------------------------------------------------------------- node values

// Closing values of one field, cached on it: per column the distance inside
// the casing and in front of the cut plane y = 0; per layer the distance
// inside the grain's end planes. Both negative on the added outer layer.
function b3Closing(field, R, L) {
  const key = R + ' ' + L;
  if (field.closing && field.closing.key === key) return field.closing;
  const X = field.nx + 2;
  const Y = field.ny + 2;
  const Z = field.nz + 2;
  const column = new Float32Array(X * Y);
  for (let j = 0; j < Y; j++) {
    const y = -field.h / 2 + j * field.h;
    for (let i = 0; i < X; i++) {
      const x = -R - field.h / 2 + i * field.h;
      column[i + X * j] = Math.min(R - Math.sqrt(x * x + y * y), y);
    }
  }
  const layer = new Float32Array(Z);
  for (let k = 0; k < Z; k++) {
    const zl = -field.hz / 2 + k * field.hz;
    layer[k] = Math.min(zl, L - zl);
  }
  field.closing = { key, column, layer };
  return field.closing;
}

// Node values of one grain, positive in propellant still there at the web
// given per position along the stack (webAt(z)). The field's grid gains one
// layer of nodes on every side, all outside, so the surface is closed.
function b3Phi(entry, field, values, webAt, scratch) {
  const R = entry.od / 2;
  const L = entry.length;
  const { column, layer } = b3Closing(field, R, L);
  const nx = field.nx;
  const ny = field.ny;
  const X = nx + 2;
  const Y = ny + 2;
  const Z = field.nz + 2;
  const size = X * Y * Z;
  let phi = scratch && scratch.phi;
  if (!(phi instanceof Float32Array) || phi.length < size) {
    phi = new Float32Array(size);
    if (scratch) scratch.phi = phi;
  }
  for (let k = 0; k < Z; k++) {
    const inLayer = k >= 1 && k <= field.nz;
    const zl = -field.hz / 2 + k * field.hz;
    const web = inLayer ? webAt(entry.z0 + zl) : 0;
    const close = layer[k];
    const base = field.offset + (k - 1) * nx * ny;
    for (let j = 0; j < Y; j++) {
      const row = X * (j + Y * k);
      const inRow = inLayer && j >= 1 && j <= ny;
      for (let i = 0; i < X; i++) {
        let v = column[i + X * j];
        if (close < v) v = close;
        if (inRow && i >= 1 && i <= nx) {
          const burnt = values[base + (i - 1) + nx * (j - 1)] - web;
          if (burnt < v) v = burnt;
        }
        phi[row + i] = v;
      }
    }
  }
  return {
    phi,
    dims: [X, Y, Z],
    origin: [-R - field.h / 2, -field.h / 2, entry.z0 - field.hz / 2],
    step: [field.h, field.h, field.hz],
  };
}

// ---------------------------------------------------------------- colours

function b3Rgb(text, fallback) {
  const s = String(text || '').trim() || fallback;
  let m = /^#([0-9a-f]{3})$/i.exec(s);
  if (m) return [0, 1, 2].map((k) => parseInt(m[1][k] + m[1][k], 16) / 255);
  m = /^#([0-9a-f]{6})$/i.exec(s);
  if (m) return [0, 2, 4].map((k) => parseInt(m[1].slice(k, k + 2), 16) / 255);
  m = /^rgba?\(\s*([\d.]+)[\s,]+([\d.]+)[\s,]+([\d.]+)/i.exec(s);
  if (m) return [m[1], m[2], m[3]].map((v) => Number(v) / 255);
  return s === fallback ? [0.5, 0.5, 0.5] : b3Rgb(fallback, fallback);
}

function b3Css(name, fallback) {
  return b3Rgb(globalThis.document ? cssVar(name) : '', fallback);
}

function b3Colors() {
  return {
    plain: b3Css('--grain-3d', '#a3a8ae'),
    cut: b3Css('--grain-cut-3d', '#6f757c'),
    inhibit: b3Css('--inhibit-3d', '#c9a86e'),
    tube: b3Css('--tube-3d', '#8a6239'),
    tubeCut: b3Css('--tube-cut-3d', '#6e4c2b'),
    hot: b3Css('--bad', '#c4400e'),
  };
}

// The ramp's colour at u (clamped to 0..1); u = 0 is the plain colour.
function b3Ramp(u, plain) {
  const x = Math.min(1, Math.max(0, Number.isFinite(u) ? u : 0));
  let lo = [0, plain];
  for (const stop of B3_RAMP) {
    if (x <= stop[0]) {
      const f = stop[0] > lo[0] ? (x - lo[0]) / (stop[0] - lo[0]) : 1;
      return [0, 1, 2].map((k) => lo[1][k] + (stop[1][k] - lo[1][k]) * f);
    }
    lo = stop;
  }
  return B3_RAMP[B3_RAMP.length - 1][1].slice();
}

// ---------------------------------------------------------------- meshes

// The meshes of every grain at the web given per position. field: a decoded
// burn field; grains: the design's grains; colorAt(z): a colour or null;
// ghostOnly: only the burning surface, see-through.
// A webAt marked `uniform` burns one web everywhere: grains that share a
// field then share one surface, meshed once and moved along the axis.
function b3Grains(field, grains, webAt, colorAt, ghostOnly, scratch, colors) {
  const meshes = [];
  const meshed = new Map();
  field.grains.forEach((entry, gi) => {
    const grain = grains[gi];
    const info = field.fields[entry.field];
    if (!grain || !info) return;
    let mesh;
    const earlier = webAt.uniform ? meshed.get(entry.field) : null;
    if (earlier) {
      const positions = earlier.mesh.positions.slice();
      const dz = entry.z0 - earlier.z0;
      for (let k = 2; k < positions.length; k += 3) positions[k] += dz;
      mesh = { positions, indices: earlier.mesh.indices, count: earlier.mesh.count };
    } else {
      const nodes = b3Phi(entry, info, field.values, webAt, scratch);
      mesh = surfaceNets(nodes.phi, nodes.dims, nodes.origin, nodes.step, scratch);
      if (webAt.uniform) meshed.set(entry.field, { mesh: { positions: mesh.positions.slice(), indices: mesh.indices, count: mesh.count }, z0: entry.z0 });
    }
    if (mesh.count === 0) return;
    meshes.push(b3GrainMesh(mesh, entry, info, grain, colorAt, ghostOnly, colors));
  });
  return meshes;
}

const B3_CUT = 0;
const B3_OUTER = 1;
const B3_INHIBITED = 2;
const B3_BURNING = 3;

// Classifies, colours and turns one grain's mesh. The field's x and y swap,
// so the meshed half lies on x >= 0 and the field's +x (a D grain's port, a
// C-slot, a moon core's offset) points up; the swap mirrors, so each
// triangle's last two corners swap too, to keep it facing outward.
function b3GrainMesh(mesh, entry, info, grain, colorAt, ghostOnly, colors) {
  const { positions, indices, count } = mesh;
  const R = entry.od / 2;
  const kind = new Uint8Array(count);
  const rgb = new Float32Array(3 * count);
  const nearPlane = 0.3 * info.h;
  const nearEnd = 0.3 * info.hz;
  for (let v = 0; v < count; v++) {
    const x = positions[3 * v];
    const y = positions[3 * v + 1];
    const z = positions[3 * v + 2];
    positions[3 * v] = y;
    positions[3 * v + 1] = x;
    const zl = z - entry.z0;
    let c;
    if (Math.abs(y) < nearPlane) {
      kind[v] = B3_CUT;
      c = colors.cut;
    } else if (Math.abs(Math.sqrt(x * x + y * y) - R) < nearPlane) {
      kind[v] = B3_OUTER;
      c = colors.plain;
    } else if ((grain.inhibit_top && zl < nearEnd) || (grain.inhibit_bottom && entry.length - zl < nearEnd)) {
      kind[v] = B3_INHIBITED;
      c = colors.inhibit;
    } else {
      kind[v] = B3_BURNING;
      c = (colorAt && colorAt(z)) || colors.plain;
    }
    rgb[3 * v] = c[0];
    rgb[3 * v + 1] = c[1];
    rgb[3 * v + 2] = c[2];
  }
  const kept = new Uint32Array(indices.length);
  let used = 0;
  for (let t = 0; t < indices.length; t += 3) {
    const a = indices[t];
    const b = indices[t + 2];
    const c = indices[t + 1];
    if (ghostOnly) {
      if (kind[a] !== B3_BURNING || kind[b] !== B3_BURNING || kind[c] !== B3_BURNING) continue;
    } else if (kind[a] === B3_OUTER && kind[b] === B3_OUTER && kind[c] === B3_OUTER) {
      continue;  // under the tube, never seen
    }
    kept[used++] = a;
    kept[used++] = b;
    kept[used++] = c;
  }
  if (ghostOnly) {
    return { positions, indices: kept.slice(0, used), color: B3_GHOST.color, opacity: B3_GHOST.opacity, twoSided: true, edges: false };
  }
  return { positions, indices: kept.slice(0, used), colors: rgb, edges: false };
}

// The half casing tube around the grains (angles -90° to +90°), one stretch
// per station of the liner record; its inside turns hot where the liner is
// uncovered by t (`reached` says whether any of it is). Null without stations.
function b3Liner(liner, t, stackLength, colors) {
  const z = liner && Array.isArray(liner.z) ? liner.z : [];
  const rCase = liner && Array.isArray(liner.r_case) ? liner.r_case : [];
  const n = Math.min(z.length, rCase.length);
  if (n === 0) return null;
  const largest = Math.max(...rCase.slice(0, n));
  const wall = Math.max(0.0012, 0.06 * largest);
  const positions = [];
  const rgb = [];
  const indices = [];
  const angles = [];
  for (let k = 0; k <= B3_TUBE_SEGMENTS; k++) angles.push(-Math.PI / 2 + Math.PI * k / B3_TUBE_SEGMENTS);
  const point = (r, a, zz, c) => {
    positions.push(r * Math.cos(a), r * Math.sin(a), zz);
    rgb.push(c[0], c[1], c[2]);
    return positions.length / 3 - 1;
  };
  // A band of quads between two rows of points.
  const band = (rowA, rowB) => {
    for (let k = 0; k + 1 < rowA.length; k++) indices.push(rowA[k], rowB[k], rowB[k + 1], rowA[k], rowB[k + 1], rowA[k + 1]);
  };
  const arc = (r, zz, c) => angles.map((a) => point(r, a, zz, c));
  const ring = (r1, r2, zz) => band(arc(r1, zz, colors.tubeCut), arc(r2, zz, colors.tubeCut));
  const ends = [];
  let reached = false;
  for (let i = 0; i < n; i++) {
    const za = i === 0 ? 0 : (z[i - 1] + z[i]) / 2;
    const zb = i === n - 1 ? stackLength : (z[i] + z[i + 1]) / 2;
    ends.push([za, zb]);
  }
  const inner = (i) => 1.012 * rCase[i];
  for (let i = 0; i < n; i++) {
    const [za, zb] = ends[i];
    const ri = inner(i);
    const ro = ri + wall;
    const uncovered = linerUncoveredAt(liner, i);
    const hot = typeof uncovered === 'number' && uncovered <= t + 1e-9;
    reached = reached || hot;
    band(arc(ri, za, hot ? colors.hot : colors.tube), arc(ri, zb, hot ? colors.hot : colors.tube));
    band(arc(ro, za, colors.tube), arc(ro, zb, colors.tube));
    for (const a of [-Math.PI / 2, Math.PI / 2]) {
      band([point(ri, a, za, colors.tubeCut), point(ro, a, za, colors.tubeCut)],
        [point(ri, a, zb, colors.tubeCut), point(ro, a, zb, colors.tubeCut)]);
    }
    if (i === 0) ring(ri, ro, za);
    if (i + 1 < n && inner(i + 1) !== ri) ring(Math.min(ri, inner(i + 1)), Math.max(ro, inner(i + 1) + wall), zb);
    if (i === n - 1) ring(ri, ro, zb);
  }
  return {
    positions: Float32Array.from(positions),
    indices: Uint32Array.from(indices),
    colors: Float32Array.from(rgb),
    twoSided: true,
    edges: false,
    reached,  // some of its inside is drawn hot
  };
}

// ---------------------------------------------------------------- colouring

// How the burning surface is coloured: colorAt(z), the legend's low and high
// texts and its explanation; null for no colouring. ctx: choice, erosive (the
// erosive model is drawn), pred, state (the prediction at t), t, stdWeb,
// snap and stations (the standard simulation's), limit, method, extra.
function b3Coloring(ctx, plain) {
  const t = ft(ctx.t);
  const along = (stations, list) => (z) => b3Lerp(stations, list, z);
  if (ctx.choice === 'eps' && ctx.state) {
    const peak = Math.max(1 + 1e-6, ctx.pred.summary.peak_eps);
    const ratio = along(ctx.pred.stations, ctx.state.eps);
    return {
      colorAt: (z) => b3Ramp((ratio(z) - 1) / (peak - 1), plain),
      low: '×1.00 (no erosion)',
      high: '×' + peak.toFixed(2) + ' (the peak anywhere in the burn)',
      text: 'Burn rate over the propellant\'s own law at ' + t + ' s, from the erosive prediction (' + ctx.method + ').',
    };
  }
  if (ctx.choice === 'extra' && ctx.state) {
    const web = along(ctx.pred.stations, ctx.state.web);
    return {
      colorAt: (z) => b3Ramp((web(z) - ctx.stdWeb) / ctx.extra, plain),
      low: 'none',
      high: fqu('len', ctx.extra) + ' (the most anywhere in the burn)',
      text: 'How much further the erosive prediction (' + ctx.method + ') has burnt than the standard simulation, by ' + t + ' s.',
    };
  }
  if (ctx.choice === 'flux') {
    const fromPrediction = Boolean(ctx.erosive && ctx.state);
    const fluxes = fromPrediction ? ctx.state.flux : (ctx.snap && ctx.snap.flux) || [];
    const stations = fromPrediction ? ctx.pred.stations : ctx.stations || [];
    if (fluxes.length === 0 || stations.length === 0) return null;
    const flux = along(stations, fluxes);
    const scale = ctx.limit > 0 ? ctx.limit : Math.max(1e-9, ...fluxes.filter(Number.isFinite));
    return {
      colorAt: (z) => b3Ramp(flux(z) / scale, plain),
      low: '0',
      high: ctx.limit > 0 ? fqu('flux', ctx.limit) + ', your limit, and over' : fqu('flux', scale),
      text: 'Mass flux down the core at ' + t + ' s, from ' + (fromPrediction ? 'the erosive prediction' : 'the standard simulation') + '. Erosion follows the flux.',
    };
  }
  return null;
}

// ---------------------------------------------------------------- fetching

function b3Key(level) {
  return JSON.stringify([S.motor ? S.motor.grains : null, level]);
}

// Asks for the level's field unless it is cached or already asked for this
// design; an answer for grains no longer on screen is dropped.
function b3Fetch(level) {
  const cache = B3.cache[level];
  const key = b3Key(level);
  if (cache.key === key || cache.fetching === key) return;
  cache.fetching = key;
  const motor = deepCopy(S.motor);
  Promise.resolve(invoke('burn_field', { motor, detail: level })).then(
    (answer) => {
      try {
        return { field: decodeBurnField(answer), error: null };
      } catch (sentence) {
        return { field: null, error: String(sentence) };
      }
    },
    (error) => ({ field: null, error: String(error) }))
    .then((result) => {
      if (cache.fetching === key) cache.fetching = null;
      if (b3Key(level) === key) Object.assign(cache, { key, field: result.field, error: result.error });
      renderBurn3d();
    });
}

export function b3Ready(level) {
  const cache = B3.cache[level];
  return cache.key === b3Key(level) ? cache : null;
}

// The field to draw now: the chosen level once it is there and the slider is
// still; otherwise a coarser one that is there. Returns { field, error, level } or null.
function b3ChooseField(level, now) {
  if (!B3.cache[level]) level = 'normal';
  b3Fetch(level);
  if (level !== 'draft') b3Fetch('draft');  // what is drawn while the slider moves
  const moving = now - B3.movedAt < B3_MOVING_MS;
  const chosen = b3Ready(level);
  if (chosen && chosen.error) return { error: chosen.error, level };
  if (moving && level !== 'draft') {
    cancelLater(B3.settle);
    B3.settle = later(() => {
      B3.settle = null;
      renderBurn3d();
    }, B3_SETTLE_MS);
  }
  if (chosen && !moving) return { field: chosen.field, level };
  const order = level === 'fine' && !moving ? ['normal', 'draft'] : ['draft', level, 'normal'];
  for (const other of order) {
    const ready = b3Ready(other);
    if (ready && ready.field) return { field: ready.field, level: other };
  }
  return null;
}

// ---------------------------------------------------------------- drawing

function b3MethodName(pred) {
  const methods = Array.isArray(P.methods) ? P.methods : [];
  const found = methods.find((m) => m.code === pred.method);
  return (found && found.name) || pred.method || 'the chosen method';
}

// Step 3 of a draw: the controls follow what can be shown.
function b3Controls(pred, erosion) {
  const model = $('b3-model');
  const color = $('b3-color');
  const ghost = $('b3-ghost');
  const method = pred ? b3MethodName(pred) : '';
  if (model) {
    const option = model.querySelector('option[value="erosive"]');
    if (option) {
      option.disabled = !erosion;
      option.textContent = erosion ? 'With erosive burning (' + method + ')'
        : pred ? 'With erosive burning (' + method + ' predicts none here)'
          : 'With erosive burning (predict in Erosive burning first)';
    }
    if (!erosion) model.value = 'standard';
    else if (!B3.pickedModel) model.value = 'erosive';
  }
  if (color) {
    for (const value of ['eps', 'extra']) {
      const option = color.querySelector('option[value="' + value + '"]');
      if (option) option.disabled = !erosion;
    }
    if (!erosion && (color.value === 'eps' || color.value === 'extra')) color.value = 'flux';
    else if (erosion && !B3.pickedColor && color.value === 'flux') color.value = 'eps';
  }
  if (ghost) {
    ghost.disabled = !erosion;
    const label = $('b3-ghost-label');
    if (label) label.classList.toggle('muted', !erosion);
  }
  const own = $('b3-time');
  const page = $('burn-time');
  if (own && page && document.activeElement !== own) own.value = page.value;
}

function b3Height(width, grains) {
  const { od, length } = stackShape(grains);
  const w = width > 0 ? width : 600;
  return Math.round(Math.max(300, Math.min(460, w * (length > 0 ? od / length : 0) * 1.25 + 150)));
}

// What the view frames, in the meshes' space: the whole stack in its half
// casing tube (x >= 0 after the swap), whatever is left of it at the moment
// shown, so the framing follows the design and not the moment.
function b3Frame(grains) {
  const { od, length } = stackShape(grains);
  if (!(od > 0) || !(length > 0)) return null;
  const r = 1.012 * od / 2 + Math.max(0.0012, 0.06 * od / 2);
  return { min: [0, -r, 0], max: [r, r, length] };
}

function b3Message(text) {
  setTextOf('b3-msg', text);
}

// Asks for one redraw at the next animation frame however often it is called.
export function renderBurn3d() {
  if (B3.frame !== null) return;
  // The drawing takes a good part of a frame in software: it runs just after
  // the frame is painted, so that what was drawn with it (the charts of a new
  // prediction) shows first.
  B3.frame = 'asked';
  afterPaint(() => {
    B3.frame = null;
    drawBurn3d();
  });
}

// Starts the card's viewer on the first draw; false while it cannot draw.
function b3ViewerReady(box) {
  if (!B3.viewer) {
    B3.viewer = makeViewer();
    B3.viewer.init(box, { zoomToCursor: true });
    const slide = document.querySelector('#b3-drag button[data-mode="slide"]');
    if (slide && slide.getAttribute('aria-selected') === 'true') B3.viewer.dragMode('pan');
  }
  if (B3.viewer.problem) {
    b3Message(B3.viewer.problem);
    return false;
  }
  return true;
}

function drawBurn3d() {
  const box = $('b3-view');
  const sim = S.sim;
  if (!box || !S.motor || !sim || !Array.isArray(sim.steps) || sim.steps.length === 0) return;
  const grains = S.motor.grains || [];
  box.style.height = b3Height(box.clientWidth, grains) + 'px';
  if (!b3ViewerReady(box)) return;

  const detail = $('b3-detail');
  const chosen = b3ChooseField(detail ? detail.value : 'normal', Date.now());
  const live = askParts('livePrediction');
  const erosion = b3ShowsErosion(live);
  b3Controls(live, erosion);
  if (!chosen) {
    b3Message(B3_WORKING_TEXT);
    return;
  }
  if (chosen.error) {
    B3.viewer.clear();
    b3Message('The 3D burnback could not be worked out: ' + chosen.error);
    return;
  }

  const { snap, t } = burnMoment();
  const stdWeb = b3StandardWeb(sim.steps, t);
  const state = erosion ? b3PredictionAt(live, t) : null;
  const modelBox = $('b3-model');
  const erosive = erosion && modelBox && modelBox.value === 'erosive';
  const erosiveWeb = (z) => b3Lerp(live.stations, state.web, z);
  const standardWeb = () => stdWeb;
  standardWeb.uniform = true;
  const colors = b3Colors();
  const method = live ? b3MethodName(live) : '';
  if (erosion && B3.extra.pred !== live) B3.extra = { pred: live, value: b3LargestExtra(live, sim.steps) };
  const colorBox = $('b3-color');
  const coloring = b3Coloring({
    choice: colorBox ? colorBox.value : 'flux',
    erosive, pred: live, state, t, stdWeb, snap, stations: sim.stations,
    limit: S.motor.limits ? S.motor.limits.max_mass_flux : 0, method, extra: B3.extra.value,
  }, colors.plain);

  const meshes = b3Grains(chosen.field, grains, erosive ? erosiveWeb : standardWeb, coloring && coloring.colorAt, false, B3.scratch, colors);
  const propellantLeft = meshes.length > 0;
  const ghostBox = $('b3-ghost');
  const ghost = erosion && ghostBox && ghostBox.checked
    ? b3Grains(chosen.field, grains, erosive ? standardWeb : erosiveWeb, null, true, B3.scratch, colors) : [];
  meshes.push(...ghost);
  const liner = erosion ? (erosive ? live.liner : live.liner_baseline) : svBaselineLiner();
  const tube = b3Liner(liner, t, stackLengthOf(S.motor), colors);
  if (tube) meshes.push(tube);
  B3.drawn = { field: chosen.field, level: chosen.level };
  B3.viewer.show(meshes, { key: JSON.stringify(grains), frame: b3Frame(grains), edges: false });
  b3Message(B3_USAGE_TEXT);

  let label = ft(t) + ' s · web ' + fqu('len', stdWeb);
  if (erosive) {
    const webs = state.web.filter(Number.isFinite);
    label = ft(t) + ' s · erosive web ' + fqu('len', Math.min(...webs)) + ' to ' + fqu('len', Math.max(...webs));
    if (state.burntOut) label += ' · burnt out at ' + ft(state.lastT) + ' s';
  }
  setTextOf('b3-time-label', label);
  b3Legend({
    coloring: propellantLeft ? coloring : null,
    plain: colors.plain,
    which: erosive ? 'the erosive prediction (' + method + ')' : 'the standard simulation, which leaves erosion out',
    propellantLeft,
    t,
    ghostOf: ghost.length > 0 ? (erosive ? 'the standard simulation' : 'the erosive prediction') : null,
    tube: tube ? { reached: tube.reached } : null,
  });
}

function b3CssRgb(c) {
  return 'rgb(' + c.map((v) => Math.round(v * 255)).join(', ') + ')';
}

// The legend says what is drawn and nothing else: the scale of a colouring
// only over propellant that is there, the tube only when it is drawn.
function b3Legend({ coloring, plain, which, propellantLeft, t, ghostOf, tube }) {
  const legend = $('b3-legend');
  if (!legend) return;
  const parts = [];
  if (coloring) {
    const stops = [[0, plain], ...B3_RAMP].map(([u, c]) => b3CssRgb(c) + ' ' + Math.round(u * 100) + '%').join(', ');
    parts.push(el('div', { class: 'b3-scale' },
      el('span', null, coloring.low),
      el('span', { class: 'b3-swatch', style: 'background: linear-gradient(to right, ' + stops + ')' }),
      el('span', null, coloring.high)));
    parts.push(el('p', null, coloring.text));
  }
  let drawn = propellantLeft
    ? 'Drawn from ' + which + '. The far half of the motor is shown, cut along its axis; the cut face is darker.'
    : 'Drawn from ' + which + ': no propellant is left at ' + ft(t) + ' s.';
  if (tube) {
    drawn += ' The brown tube is the casing tube the grains burn in' +
      (tube.reached ? '; its inside is red where the flame has reached the liner.' : '.');
  }
  if (ghostOf) drawn += ' The see-through blue surface is ' + ghostOf + ' at the same moment.';
  parts.push(el('p', null, drawn));
  legend.replaceChildren(...parts);
}

// ---------------------------------------------------------------- controls

function b3NoteMove() {
  B3.movedAt = Date.now();
}

// Binds the card's controls, once.
function bindBurn3d() {
  if (B3.bound || !$('b3-view')) return;
  B3.bound = true;
  const drag = $('b3-drag');
  if (drag) {
    drag.addEventListener('click', (event) => {
      const button = event.target.closest && event.target.closest('button[data-mode]');
      if (!button) return;
      for (const b of drag.querySelectorAll('button[data-mode]')) b.setAttribute('aria-selected', b === button ? 'true' : 'false');
      if (B3.viewer) B3.viewer.dragMode(button.dataset.mode === 'slide' ? 'pan' : 'turn');
    });
  }
  const reset = $('b3-reset');
  if (reset) reset.addEventListener('click', () => { if (B3.viewer) B3.viewer.reset(); });
  const model = $('b3-model');
  if (model) model.addEventListener('change', () => { B3.pickedModel = true; renderBurn3d(); });
  const color = $('b3-color');
  if (color) color.addEventListener('change', () => { B3.pickedColor = true; renderBurn3d(); });
  for (const id of ['b3-ghost', 'b3-detail']) {
    const box = $(id);
    if (box) box.addEventListener('change', renderBurn3d);
  }
  const own = $('b3-time');
  if (own) {
    own.addEventListener('input', () => {
      b3NoteMove();
      const page = $('burn-time');
      if (page) page.value = own.value;
      tellParts('burnTimeMoved');
      renderBurn3d();
    });
  }
  const page = $('burn-time');
  if (page) page.addEventListener('input', () => { b3NoteMove(); renderBurn3d(); });
}

registerPart('burn3d', { bind: bindBurn3d, linerRead: renderBurn3d });
