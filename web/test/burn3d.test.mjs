import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadScripts, plain } from './scripts.mjs';

const page = loadScripts(['units.js', 'format.js', 'design-state.js', 'burn3d-mesh.js', 'burn3d.js', 'side-view.js', 'prediction-state.js', 'file-faults.js', 'results.js']);
const decodeBurnField = page.get('decodeBurnField');
const b3Grains = page.get('b3Grains');
const b3Phi = page.get('b3Phi');
const b3Liner = page.get('b3Liner');
const b3StandardWeb = page.get('b3StandardWeb');
const b3PredictionAt = page.get('b3PredictionAt');
const b3Height = page.get('b3Height');
const b3Ramp = page.get('b3Ramp');
const b3Coloring = page.get('b3Coloring');
const surfaceNets = page.get('surfaceNets');

// A reply as the native side lays it out: length, header, spaces, floats.
function reply(headerText, floats) {
  const padded = Math.ceil(headerText.length / 4) * 4;
  const bytes = new Uint8Array(4 + padded + 4 * floats.length);
  new DataView(bytes.buffer).setUint32(0, padded, true);
  for (let i = 0; i < padded; i++) bytes[4 + i] = i < headerText.length ? headerText.charCodeAt(i) : 0x20;
  floats.forEach((v, i) => new DataView(bytes.buffer).setFloat32(4 + padded + 4 * i, v, true));
  return bytes;
}

test('a 37-byte header carries 40 as its length and the floats start at byte 44', () => {
  const header = '{"fields":[],"grains":[],"note":"ab"}';
  assert.equal(header.length, 37);
  const bytes = reply(header, [1.5, -2.25]);
  assert.deepEqual(Array.from(bytes.subarray(0, 4)), [40, 0, 0, 0]);
  assert.deepEqual(Array.from(bytes.subarray(41, 44)), [0x20, 0x20, 0x20]);
  assert.equal(new DataView(bytes.buffer).getFloat32(44, true), 1.5);
  const decoded = decodeBurnField(bytes.buffer);
  assert.deepEqual(Array.from(decoded.values), [1.5, -2.25]);
  assert.deepEqual(plain(decoded.fields), []);
});

test('a byte buffer, a view at an odd place in a larger buffer and a list of bytes read alike', () => {
  const header = JSON.stringify({
    fields: [{ h: 0.5, hz: 0.25, nx: 2, ny: 1, nz: 2, offset: 0 }],
    grains: [{ field: 0, length: 0.5, od: 1, z0: 0 }, { field: 0, length: 0.5, od: 1, z0: 0.5 }],
  });
  const bytes = reply(header, [1, 2, 3, 4]);
  const larger = new Uint8Array(bytes.length + 7);
  larger.set(bytes, 3);
  for (const answer of [bytes.buffer, larger.subarray(3, 3 + bytes.length), Array.from(bytes)]) {
    const decoded = decodeBurnField(answer);
    assert.deepEqual(Array.from(decoded.values), [1, 2, 3, 4]);
    assert.equal(decoded.grains.length, 2);
    assert.equal(decoded.grains[1].field, 0, 'both grains name field 0');
    assert.equal(decoded.fields[0].nx, 2);
  }
});

test('a reply that does not hold together is refused with a sentence', () => {
  const field = { h: 1, hz: 1, nx: 2, ny: 1, nz: 1, offset: 0 };
  const good = JSON.stringify({ fields: [field], grains: [{ field: 0, length: 1, od: 2, z0: 0 }] });
  const short = reply(good, [1]);  // the field needs two values
  const badLength = reply(good, [1, 2]);
  new DataView(badLength.buffer).setUint32(0, 6, true);
  const tooLong = reply(good, [1, 2]);
  new DataView(tooLong.buffer).setUint32(0, 4000, true);
  const missingField = reply(JSON.stringify({ fields: [field], grains: [{ field: 1, length: 1, od: 2, z0: 0 }] }), [1, 2]);
  const notJson = reply('{"fields":', [1, 2]);
  for (const answer of [short, badLength, tooLong, missingField, notJson, new Uint8Array(2), 'text', null]) {
    assert.throws(() => decodeBurnField(answer), (e) => typeof e === 'string' && /^The 3D burnback data from Ketterly is damaged: .+\.$/.test(e));
  }
});

// A round-core grain's field as the native side lays it out: the web at which
// the flame reaches each node (negative in the port), capped by open end faces.
function roundField({ od = 0.05, core = 0.02, length = 0.1, n = 20, nz = 20, openEnds = true } = {}) {
  const R = od / 2;
  const h = od / n;
  const hz = length / nz;
  const ny = n / 2;
  const values = new Float32Array(n * ny * nz);
  for (let k = 0; k < nz; k++) for (let j = 0; j < ny; j++) for (let i = 0; i < n; i++) {
    const x = -R + (i + 0.5) * h;
    const y = (j + 0.5) * h;
    const zl = (k + 0.5) * hz;
    let v = Math.hypot(x, y) - core / 2;
    if (openEnds && v > 0) v = Math.min(v, zl, length - zl);
    values[i + n * j + n * ny * k] = v;
  }
  return { h, hz, nx: n, ny, nz, offset: 0, values };
}

function fieldOf(info, grains) {
  return { fields: [info], grains, values: info.values };
}

const colors = {
  plain: [0.5, 0.5, 0.5], cut: [0.2, 0.2, 0.2], inhibit: [0.8, 0.6, 0.3],
  tube: [0.5, 0.4, 0.2], tubeCut: [0.4, 0.3, 0.2], hot: [0.8, 0.2, 0.1],
};
const same = (a, b) => Math.abs(a[0] - b[0]) < 1e-6 && Math.abs(a[1] - b[1]) < 1e-6 && Math.abs(a[2] - b[2]) < 1e-6;
const rgbAt = (mesh, v) => Array.from(mesh.colors.subarray(3 * v, 3 * v + 3));

test('node values close the grain: the half grain meshes as a closed surface', () => {
  const info = roundField();
  const entry = { field: 0, length: 0.1, od: 0.05, z0: 0.3 };
  const nodes = b3Phi(entry, info, info.values, () => 0.004, {});
  assert.deepEqual(plain(nodes.dims), [22, 12, 22]);
  const X = 22;
  const Y = 12;
  for (let j = 0; j < Y; j++) for (let i = 0; i < X; i++) {
    for (const k of [0, 21]) assert.ok(nodes.phi[i + X * (j + Y * k)] < 0, 'end layers are outside');
  }
  const mesh = surfaceNets(nodes.phi, nodes.dims, nodes.origin, nodes.step);
  const edges = new Set();
  for (let t = 0; t < mesh.indices.length; t += 3) {
    for (let e = 0; e < 3; e++) edges.add(mesh.indices[t + e] + '>' + mesh.indices[t + (e + 1) % 3]);
  }
  for (const edge of edges) {
    const [a, b] = edge.split('>');
    assert.ok(edges.has(b + '>' + a), 'closed');
  }
  for (let v = 0; v < mesh.count; v++) {
    const z = mesh.positions[3 * v + 2];
    assert.ok(z > 0.3 - 0.005 && z < 0.4 + 0.005, 'placed at the grain\'s z0');
  }
});

test('grain meshes: far half on x >= 0, cut face and burning surface coloured, outer skin left out', () => {
  const info = roundField({ openEnds: false });
  const field = fieldOf(info, [{ field: 0, length: 0.1, od: 0.05, z0: 0 }, { field: 0, length: 0.1, od: 0.05, z0: 0.1 }]);
  const grains = [{ inhibit_top: true, inhibit_bottom: true }, { inhibit_top: true, inhibit_bottom: true }];
  const web = 0.004;
  const hot = [1, 0, 0];
  const meshes = b3Grains(field, grains, () => web, (z) => (z > 0.1 ? hot : null), false, {}, colors);
  assert.equal(meshes.length, 2, 'two grains drawn from one shared field');
  const h = info.h;
  let burning = 0;
  for (const [gi, mesh] of meshes.entries()) {
    assert.equal(mesh.edges, false);
    for (let v = 0; v < mesh.positions.length / 3; v++) {
      const [x, y, z] = [0, 1, 2].map((k) => mesh.positions[3 * v + k]);
      assert.ok(x > -0.3 * h, 'the meshed half lies on x >= 0');
      const r = Math.hypot(x, y);
      const c = rgbAt(mesh, v);
      if (x < 0.3 * h) assert.ok(same(c, colors.cut), 'cut face');
      else if (Math.abs(r - 0.01 - web) < 0.3 * h && z > gi * 0.1 + 0.01 && z < gi * 0.1 + 0.09) {
        assert.ok(same(c, gi === 1 ? hot : colors.plain), 'burning surface takes colorAt, or the plain colour');
        burning++;
      }
    }
    for (let t = 0; t < mesh.indices.length; t += 3) {
      const outer = [0, 1, 2].every((k) => {
        const v = mesh.indices[t + k];
        const [x, y] = [mesh.positions[3 * v], mesh.positions[3 * v + 1]];
        return x >= 0.3 * h && Math.abs(Math.hypot(x, y) - 0.025) < 0.3 * h;
      });
      assert.ok(!outer, 'no triangle of the outer skin');
    }
  }
  assert.ok(burning > 0);
  // Inhibited ends take the inhibitor colour.
  const first = meshes[0];
  let inhibited = 0;
  for (let v = 0; v < first.positions.length / 3; v++) {
    const [x, y, z] = [0, 1, 2].map((k) => first.positions[3 * v + k]);
    if (x > 0.3 * h && Math.abs(Math.hypot(x, y) - 0.025) > 0.3 * h && z < 0.3 * info.hz) {
      assert.ok(same(rgbAt(first, v), colors.inhibit));
      inhibited++;
    }
  }
  assert.ok(inhibited > 0);
});

test('with one web everywhere, grains sharing a field share one surface, moved along the axis', () => {
  const info = roundField();
  const field = fieldOf(info, [{ field: 0, length: 0.1, od: 0.05, z0: 0 }, { field: 0, length: 0.1, od: 0.05, z0: 0.1 }]);
  const grains = [{}, {}];
  const uniform = () => 0.004;
  uniform.uniform = true;
  const shared = b3Grains(field, grains, uniform, null, false, {}, colors);
  const apart = b3Grains(field, grains, () => 0.004, null, false, {}, colors);
  assert.equal(shared.length, 2);
  for (let g = 0; g < 2; g++) {
    assert.deepEqual(Array.from(shared[g].indices), Array.from(apart[g].indices));
    assert.equal(shared[g].positions.length, apart[g].positions.length);
    for (let k = 0; k < apart[g].positions.length; k++) assert.ok(Math.abs(shared[g].positions[k] - apart[g].positions[k]) < 1e-6);
  }
});

test('a port on the field\'s +x side points up once drawn', () => {
  // A D-grain-like port: propellant where x < 0.005, port beyond.
  const n = 20;
  const od = 0.05;
  const info = roundField({ od, n, openEnds: false });
  const R = od / 2;
  for (let k = 0; k < info.nz; k++) for (let j = 0; j < info.ny; j++) for (let i = 0; i < n; i++) {
    info.values[i + n * j + n * info.ny * k] = 0.005 - (-R + (i + 0.5) * info.h);
  }
  const ends = { inhibit_top: true, inhibit_bottom: true };
  const [mesh] = b3Grains(fieldOf(info, [{ field: 0, length: 0.1, od, z0: 0 }]), [ends], () => 0, () => [1, 0, 0], false, {}, colors);
  let up = 0;
  let count = 0;
  for (let v = 0; v < mesh.positions.length / 3; v++) {
    if (same(rgbAt(mesh, v), [1, 0, 0])) {
      count++;
      if (Math.abs(mesh.positions[3 * v + 1] - 0.005) < 0.3 * info.h) up++;
    }
  }
  // Corner cells where the flat meets the casing or the cut average to odd places.
  assert.ok(count > 0 && up > 0.9 * count, 'the burning flat lies at y = +5 mm');
});

test('the ghost keeps only the burning surface, see-through and two-sided', () => {
  const info = roundField();
  const [ghost] = b3Grains(fieldOf(info, [{ field: 0, length: 0.1, od: 0.05, z0: 0 }]), [{}], () => 0.003, null, true, {}, colors);
  assert.equal(ghost.opacity, 0.38);
  assert.equal(ghost.color, '#2f7fd8');
  assert.equal(ghost.twoSided, true);
  assert.equal(ghost.colors, undefined);
  for (let t = 0; t < ghost.indices.length; t++) {
    const v = ghost.indices[t];
    assert.ok(Math.abs(ghost.positions[3 * v]) >= 0.3 * info.h, 'no cut-face corner');
  }
  assert.ok(ghost.indices.length > 0);
});

test('webs at a moment: the standard web held at the ends, the prediction per station', () => {
  const steps = [{ t: 0, web: 0 }, { t: 1, web: 0.002 }, { t: 2, web: 0.006 }];
  for (const [t, web] of [[-1, 0], [0.5, 0.001], [1.5, 0.004], [3, 0.006]]) assert.ok(Math.abs(b3StandardWeb(steps, t) - web) < 1e-12, `t ${t}`);
  const pred = {
    snapshots: [
      { t: 0, web: [0, 0], eps: [1, 1.5], flux: [100, 200] },
      { t: 2, web: [0.002, 0.004], eps: [1, 2.5], flux: [50, 100] },
    ],
  };
  const mid = plain(b3PredictionAt(pred, 1));
  assert.deepEqual(mid.web, [0.001, 0.002]);
  assert.deepEqual(mid.eps, [1, 2]);
  assert.deepEqual(mid.flux, [75, 150]);
  assert.equal(mid.burntOut, false);
  assert.deepEqual(plain(b3PredictionAt(pred, -1)).web, [0, 0]);
  const after = plain(b3PredictionAt(pred, 2 + 1e-6));
  assert.deepEqual(after.web, [0.002, 0.004]);
  assert.equal(after.burntOut, true);
  assert.equal(plain(b3PredictionAt(pred, 2 + 1e-10)).burntOut, false);
});

test('a station of the tube turns red exactly when the moment reaches its earlier uncovering', () => {
  const liner = {
    z: [0.05, 0.15, 0.25], r_case: [0.026, 0.026, 0.03], touch_web: [0.01, 0.01, 0.01],
    exposed_at: [2.0, null, null], end_exposed_at: [3.0, 1.5, null], burn_end: [4, 4, 4],
  };
  // Inner-surface vertices of station i in the hot colour.
  const hotAt = (mesh, i) => {
    const [za, zb] = [[0, 0.1], [0.1, 0.2], [0.2, 0.3]][i];
    let hot = 0;
    for (let t = 0; t < mesh.indices.length; t += 3) {
      const corners = [0, 1, 2].map((k) => mesh.indices[t + k]);
      const z = corners.reduce((sum, v) => sum + mesh.positions[3 * v + 2], 0) / 3;
      if (z > za && z < zb && corners.every((v) => same(rgbAt(mesh, v), colors.hot))) hot++;
    }
    return hot > 0;
  };
  const before = b3Liner(liner, 1.5 - 1e-6, 0.3, colors);
  assert.deepEqual([0, 1, 2].map((i) => hotAt(before, i)), [false, false, false]);
  const at = b3Liner(liner, 1.5, 0.3, colors);
  assert.deepEqual([0, 1, 2].map((i) => hotAt(at, i)), [false, true, false]);
  const later = b3Liner(liner, 2.0, 0.3, colors);
  assert.deepEqual([0, 1, 2].map((i) => hotAt(later, i)), [true, true, false]);
  const end = b3Liner(liner, 100, 0.3, colors);
  assert.equal(hotAt(end, 2), false, 'never uncovered: brown to burnout');
  // Half tube on x >= 0, inner radius 1.012 r_case, wall max(1.2 mm, 6 % of the largest radius).
  let rMin = Infinity;
  let rMax = 0;
  for (let v = 0; v < end.positions.length / 3; v++) {
    assert.ok(end.positions[3 * v] > -1e-9);
    const r = Math.hypot(end.positions[3 * v], end.positions[3 * v + 1]);
    rMin = Math.min(rMin, r);
    rMax = Math.max(rMax, r);
  }
  assert.ok(Math.abs(rMin - 1.012 * 0.026) < 1e-6);
  assert.ok(Math.abs(rMax - (1.012 * 0.03 + 0.06 * 0.03)) < 1e-6);
  assert.equal(b3Liner({ z: [], r_case: [] }, 1, 0.3, colors), null);
  assert.equal(b3Liner(null, 1, 0.3, colors), null);
});

test('the 3D burn-back view is 300 to 460 px high, following the motor', () => {
  assert.equal(b3Height(600, [{ od: 0.05, length: 1 }]), 300);
  assert.equal(b3Height(800, [{ od: 0.1, length: 0.2 }, { od: 0.1, length: 0.2 }]), 400);
  assert.equal(b3Height(0, [{ od: 0.1, length: 0.1 }]), 460, 'no width: 600 px assumed');
  assert.equal(b3Height(600, []), 300);
});

test('colouring by mass flux: scaled by the limit, the ramp from the plain colour', () => {
  const plainColor = [0.1, 0.2, 0.3];
  assert.deepEqual(plain(b3Ramp(0, plainColor)), plainColor);
  assert.deepEqual(plain(b3Ramp(-1, plainColor)), plainColor);
  assert.ok(same(b3Ramp(2, plainColor), [0.55, 0.05, 0.16]));
  assert.ok(same(b3Ramp(0.1, plainColor), [0.525, 0.515, 0.3]), 'halfway to the first stop');
  const c = b3Coloring({ choice: 'flux', t: 1, snap: { flux: [0, 1000] }, stations: [0, 1], limit: 500 }, plainColor);
  assert.ok(same(c.colorAt(0.1), [0.95, 0.83, 0.3]), 'flux 100 of a 500 limit');
  assert.ok(same(c.colorAt(1), [0.55, 0.05, 0.16]), 'over the limit');
  assert.equal(c.low, '0');
  assert.match(c.high, /, your limit, and over$/);
  assert.match(c.text, /^Mass flux down the core at 1\.00 s, from the standard simulation\. Erosion follows the flux\.$/);
  assert.equal(b3Coloring({ choice: 'none', t: 1 }, plainColor), null);
  assert.equal(b3Coloring({ choice: 'eps', t: 1, state: null }, plainColor), null, 'no erosion measure without a prediction');
});

// ---------------------------------------------------------------- the card on a page

const CARD = `<!DOCTYPE html><html><body>
  <input type="range" id="burn-time" min="0" max="1000" value="0">
  <span id="b3-drag"><button data-mode="turn" aria-selected="true">Turn</button><button data-mode="slide" aria-selected="false">Slide</button></span>
  <select id="b3-model"><option value="standard">Standard simulation (no erosion)</option><option value="erosive">With erosive burning</option></select>
  <select id="b3-color"><option value="eps">Erosion now</option><option value="extra">Erosion so far</option><option value="flux" selected>Mass flux</option><option value="none">Nothing</option></select>
  <label id="b3-ghost-label"><input type="checkbox" id="b3-ghost"> Ghost of the other</label>
  <select id="b3-detail"><option value="draft">Draft</option><option value="normal" selected>Normal</option><option value="fine">Fine</option></select>
  <input type="range" id="b3-time" min="0" max="1000" value="0"><span id="b3-time-label"></span>
  <div id="b3-view"></div><p id="b3-msg"></p><div id="b3-legend"></div></body></html>`;

function fieldReply(info, grains) {
  const header = JSON.stringify({ fields: [{ h: info.h, hz: info.hz, nx: info.nx, ny: info.ny, nz: info.nz, offset: 0 }], grains });
  return reply(header, Array.from(info.values)).buffer;
}

async function cardPage() {
  const { loadPage } = await import('./page.mjs');
  const pending = [];
  const bridge = {
    invoke: (name, args) => new Promise((resolve, reject) => pending.push({ name, args, resolve, reject })),
    listen: () => () => {},
  };
  const p = loadPage(['units.js', 'format.js', 'base.js', 'design-state.js', 'burn3d-mesh.js', 'burn3d.js', 'burn-moment.js', 'burn.js', 'side-view.js', 'prediction-state.js', 'file-faults.js', 'results.js'], { html: CARD, bridge });
  // The cards wire their controls once the document has loaded, as at the page's start.
  p.document.addEventListener('DOMContentLoaded', () => p.get('bindBurn3d(); bindBurn()'));
  const viewer = { shown: [], cleared: 0, mode: null, problem: null };
  viewer.init = () => true;
  viewer.show = (meshes, options) => viewer.shown.push({ meshes, options });
  viewer.clear = () => { viewer.cleared++; };
  viewer.dragMode = (mode) => { viewer.mode = mode; };
  p.window.makeViewer = () => viewer;
  const timers = [];
  p.window.setTimeout = (f, ms) => { timers.push({ f, ms }); return timers.length; };
  p.window.clearTimeout = (id) => { if (timers[id - 1]) timers[id - 1].f = null; };
  p.window.requestAnimationFrame = (f) => { timers.push({ f, ms: 16 }); return timers.length; };
  const S = p.get('S');
  S.motor = { grains: [{ od: 0.05, length: 0.1, inhibit_top: false, inhibit_bottom: false, sections: [] }], limits: { max_mass_flux: 700 } };
  S.sim = {
    steps: [{ t: 0, web: 0 }, { t: 2, web: 0.01 }],
    stations: [0.05, 0.1],
    snapshots: [{ t: 0, web: 0, flux: [100, 300] }, { t: 2, web: 0.01, flux: [50, 150] }],
  };
  const settle = () => new Promise((resolve) => setImmediate(resolve));
  const text = (id) => p.document.getElementById(id).textContent;
  return { ...p, pending, viewer, timers, settle, text };
}

test('the card says it is working, then draws the field it was sent; without a prediction it shows the standard burn by mass flux', async () => {
  const p = await cardPage();
  p.get('drawBurn3d()');
  assert.equal(p.text('b3-msg'), 'Working out the 3D burnback…');
  assert.deepEqual(p.pending.map((c) => c.args.detail).sort(), ['draft', 'normal']);
  assert.equal(p.pending[0].name, 'burn_field');
  p.get('drawBurn3d()');
  assert.equal(p.pending.length, 2, 'a level already asked for is not asked again');
  const info = roundField();
  const grains = [{ field: 0, length: 0.1, od: 0.05, z0: 0 }];
  for (const call of p.pending) call.resolve(fieldReply(info, grains));
  await p.settle();
  p.get('drawBurn3d()');
  assert.equal(p.viewer.shown.length, 1);
  const { meshes, options } = p.viewer.shown[0];
  assert.equal(meshes.length, 1, 'one grain, and no tube without a liner record');
  assert.equal(options.edges, false);
  assert.equal(options.key, JSON.stringify(p.get('S.motor.grains')));
  assert.equal(p.text('b3-msg'), 'Scroll to zoom where the mouse is · drag to turn · right-drag (or Slide) to move along');
  assert.equal(p.text('b3-time-label'), '0.00 s · web 0.000 in');
  assert.match(p.text('b3-legend'), /Mass flux down the core at 0\.00 s, from the standard simulation\. Erosion follows the flux\./);
  assert.match(p.text('b3-legend'), /Drawn from the standard simulation, which leaves erosion out\. The far half of the motor is shown/);
  assert.doesNotMatch(p.text('b3-legend'), /tube/, 'no tube is drawn, so none is described');
  const doc = p.document;
  assert.equal(doc.getElementById('b3-model').value, 'standard');
  const erosive = doc.querySelector('#b3-model option[value="erosive"]');
  assert.equal(erosive.disabled, true);
  assert.equal(erosive.textContent, 'With erosive burning (predict in Erosive burning first)');
  assert.equal(doc.querySelector('#b3-color option[value="eps"]').disabled, true);
  assert.equal(doc.getElementById('b3-ghost').disabled, true);
  assert.ok(doc.getElementById('b3-ghost-label').classList.contains('muted'));
});

test('a burn_field error clears the view and is shown in the message line', async () => {
  const p = await cardPage();
  p.get('drawBurn3d()');
  for (const call of p.pending) call.reject('Add at least one grain.');
  await p.settle();
  p.get('drawBurn3d()');
  assert.equal(p.viewer.cleared, 1);
  assert.equal(p.viewer.shown.length, 0);
  assert.equal(p.text('b3-msg'), 'The 3D burnback could not be worked out: Add at least one grain.');
  p.get('drawBurn3d()');
  assert.equal(p.pending.length, 2, 'asked again only when the grains change');
});

test('Fine while dragging draws the draft, then Fine once still, or Normal while Fine is on its way', async () => {
  const p = await cardPage();
  const choose = (level, now) => p.get(`(() => { const c = b3ChooseField(${JSON.stringify(level)}, ${now}); return c && c.level; })()`);
  const ready = (level) => p.get(`Object.assign(B3.cache.${level}, { key: b3Key('${level}'), field: { name: '${level}' }, error: null, fetching: null })`);
  ready('draft');
  ready('normal');
  const now = 1e6;
  p.get(`B3.movedAt = ${now - 50}`);
  p.timers.length = 0;
  assert.equal(choose('fine', now), 'draft', 'moving: the draft');
  assert.ok(p.timers.some((t) => t.ms === 200 && t.f), 'a redraw 200 ms later');
  p.get(`B3.movedAt = ${now - 500}`);
  assert.equal(choose('fine', now), 'normal', 'still, Fine not there: Normal, which matches the design');
  ready('fine');
  assert.equal(choose('fine', now), 'fine');
  p.get(`B3.movedAt = ${now - 50}`);
  assert.equal(choose('fine', now), 'draft');
  p.timers.length = 0;
  assert.equal(choose('draft', now), 'draft');
  assert.equal(p.timers.filter((t) => t.ms === 200).length, 0, 'no settling on Draft');
  // Another design: nothing cached fits it.
  p.get('S.motor.grains[0].length = 0.2');
  p.get(`B3.movedAt = ${now - 500}`);
  assert.equal(choose('fine', now), null);
});

test('a live prediction with erosion: Show and Colour by move to it until the user picks, the ghost and the prediction\'s tube come in', async () => {
  const p = await cardPage();
  p.get(`P.methods = [{ code: 'M-MP', name: 'Mukunda-Paul' }]`);
  const liner = (hot) => ({ z: [0.025, 0.075], r_case: [0.026, 0.026], exposed_at: [hot, null], end_exposed_at: [null, null], burn_end: [2, 2] });
  p.get(`globalThis.PRED = ${JSON.stringify({
    method: 'M-MP',
    summary: { peak_eps: 1.8 },
    stations: [0.05, 0.1],
    snapshots: [{ t: 0, web: [0.001, 0.002], eps: [1, 1.8], flux: [100, 300] }, { t: 2, web: [0.012, 0.015], eps: [1, 1.4], flux: [50, 150] }],
    liner: liner(0),
    liner_baseline: liner(null),
  })}; registerPart('research', { livePrediction: () => PRED });`);
  p.get('drawBurn3d()');
  const info = roundField();
  for (const call of p.pending) call.resolve(fieldReply(info, [{ field: 0, length: 0.1, od: 0.05, z0: 0 }]));
  await p.settle();
  p.get('drawBurn3d()');
  const doc = p.document;
  const model = doc.getElementById('b3-model');
  assert.equal(model.value, 'erosive');
  assert.equal(model.querySelector('option[value="erosive"]').textContent, 'With erosive burning (Mukunda-Paul)');
  assert.equal(doc.getElementById('b3-color').value, 'eps');
  assert.equal(doc.getElementById('b3-ghost').disabled, false);
  assert.equal(p.text('b3-time-label'), '0.00 s · erosive web 0.039 in to 0.079 in');
  assert.match(p.text('b3-legend'), /×1\.00 \(no erosion\).*×1\.80 \(the peak anywhere in the burn\)/);
  assert.match(p.text('b3-legend'), /Burn rate over the propellant's own law at 0\.00 s, from the erosive prediction \(Mukunda-Paul\)\./);
  assert.match(p.text('b3-legend'), /Drawn from the erosive prediction \(Mukunda-Paul\)\./);
  assert.match(p.text('b3-legend'), /The brown tube is the casing tube the grains burn in; its inside is red where the flame has reached the liner\./);
  let { meshes } = p.viewer.shown.at(-1);
  assert.equal(meshes.length, 2, 'the grain and the prediction\'s tube');
  const hot = (tube) => Array.from(tube.colors).some((v, k) => k % 3 === 0 && Math.abs(v - 0xc4 / 255) < 1e-6);
  assert.equal(hot(meshes[1]), true, 'the erosive liner is uncovered at 0 s');
  // The ghost of the standard burn, then the user's own pick of the standard model.
  doc.getElementById('b3-ghost').checked = true;
  p.get('drawBurn3d()');
  ({ meshes } = p.viewer.shown.at(-1));
  assert.equal(meshes.length, 3);
  assert.equal(meshes[1].opacity, 0.38);
  assert.match(p.text('b3-legend'), /The see-through blue surface is the standard simulation at the same moment\./);
  model.value = 'standard';
  model.dispatchEvent(new p.window.Event('change'));
  p.get('drawBurn3d()');
  assert.equal(model.value, 'standard', 'the user\'s pick stays');
  ({ meshes } = p.viewer.shown.at(-1));
  assert.equal(hot(meshes.at(-1)), false, 'the standard model draws the baseline liner');
  assert.match(p.text('b3-legend'), /The brown tube is the casing tube the grains burn in\. /, 'nothing red is drawn, so nothing red is described');
  assert.match(p.text('b3-legend'), /The see-through blue surface is the erosive prediction at the same moment\./);
});

test('the view frames the whole design in its tube however little is left, and the next design when it comes; burnt out, the legend says so', async () => {
  const p = await cardPage();
  p.get('S.sim.steps[1].web = 0.03');  // everything has burnt by 2 s
  p.get('drawBurn3d()');
  for (const call of p.pending.splice(0)) call.resolve(fieldReply(roundField(), [{ field: 0, length: 0.1, od: 0.05, z0: 0 }]));
  await p.settle();
  p.get('drawBurn3d()');
  const close = (frame, r, length) => {
    const want = [0, -r, 0, r, r, length];
    const got = [...frame.min, ...frame.max];
    return got.every((v, i) => Math.abs(v - want[i]) < 1e-9);
  };
  // A 50 mm grain: the tube's inside at 1.012 × 25 mm, its wall 6 % of 25 mm.
  const first = p.viewer.shown.at(-1).options.frame;
  assert.ok(close(first, 0.0268, 0.1), `framed on the design: ${JSON.stringify(first)}`);
  p.document.getElementById('burn-time').value = '1000';
  p.get('drawBurn3d()');
  const late = p.viewer.shown.at(-1);
  assert.equal(late.meshes.length, 0, 'nothing is left at 2 s');
  assert.ok(close(late.options.frame, 0.0268, 0.1), 'the framing still holds the whole motor');
  assert.equal(p.text('b3-legend'), 'Drawn from the standard simulation, which leaves erosion out: no propellant is left at 2.00 s.');

  // A 100 mm by 300 mm grain comes in: framed on it once its field is there.
  p.get('S.motor.grains = [{ od: 0.1, length: 0.3, inhibit_top: false, inhibit_bottom: false, sections: [] }]');
  p.document.getElementById('burn-time').value = '0';
  p.get('drawBurn3d()');
  for (const call of p.pending.splice(0)) call.resolve(fieldReply(roundField({ od: 0.1, core: 0.04, length: 0.3 }), [{ field: 0, length: 0.3, od: 0.1, z0: 0 }]));
  await p.settle();
  p.get('drawBurn3d()');
  const next = p.viewer.shown.at(-1);
  assert.ok(next.meshes.length > 0);
  assert.ok(close(next.options.frame, 0.0536, 0.3), `framed on the new design: ${JSON.stringify(next.options.frame)}`);
  assert.equal(next.options.key, JSON.stringify(p.get('S.motor.grains')));
});
