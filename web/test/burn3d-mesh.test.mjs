import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadScripts } from './scripts.mjs';

const page = loadScripts(['burn3d-mesh.js']);
const surfaceNets = page.get('surfaceNets');

// Node values of a ball of radius r (cells) centred in an n³ grid of unit spacing.
function ballField(n, r, centre = (n - 1) / 2) {
  const phi = new Float32Array(n * n * n);
  for (let z = 0; z < n; z++) for (let y = 0; y < n; y++) for (let x = 0; x < n; x++) {
    phi[x + n * (y + n * z)] = r - Math.hypot(x - centre, y - centre, z - centre);
  }
  return phi;
}

// Every edge of a closed, consistently wound surface is used once in each direction.
function edgeUse(indices) {
  const uses = new Map();
  for (let t = 0; t < indices.length; t += 3) {
    for (let e = 0; e < 3; e++) {
      const key = indices[t + e] + '>' + indices[t + (e + 1) % 3];
      uses.set(key, (uses.get(key) || 0) + 1);
    }
  }
  return uses;
}

// Volume by the divergence theorem: positive when the faces point outward.
function signedVolume(positions, indices) {
  let v = 0;
  for (let t = 0; t < indices.length; t += 3) {
    const [a, b, c] = [indices[t], indices[t + 1], indices[t + 2]].map((i) => [positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]]);
    v += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0])) / 6;
  }
  return v;
}

test('a ball gives a closed mesh, wound outward, on the ball', () => {
  const n = 24;
  const r = 8;
  const mesh = surfaceNets(ballField(n, r), [n, n, n], [0, 0, 0], [1, 1, 1]);
  const area = 4 * Math.PI * r * r;
  assert.ok(mesh.count > area * 0.8 && mesh.count < area * 2, `vertex count ${mesh.count}`);
  assert.equal(mesh.positions.length, 3 * mesh.count);
  assert.equal(mesh.indices.length % 3, 0);
  const uses = edgeUse(mesh.indices);
  for (const [edge, n] of uses) {
    assert.equal(n, 1, `edge ${edge} used ${n} times`);
    const [a, b] = edge.split('>');
    assert.ok(uses.has(b + '>' + a), `edge ${edge} has no twin: the mesh is open`);
  }
  const c = (n - 1) / 2;
  for (let i = 0; i < mesh.count; i++) {
    const d = Math.hypot(mesh.positions[3 * i] - c, mesh.positions[3 * i + 1] - c, mesh.positions[3 * i + 2] - c);
    assert.ok(Math.abs(d - r) < 0.5, `vertex ${i} lies ${d} from the centre`);
  }
  const volume = signedVolume(mesh.positions, mesh.indices);
  assert.ok(Math.abs(volume - 4 / 3 * Math.PI * r ** 3) < 0.05 * volume, `volume ${volume}`);
});

test('origin and step place the vertices', () => {
  const n = 12;
  const unit = surfaceNets(ballField(n, 3), [n, n, n], [0, 0, 0], [1, 1, 1]);
  const placed = surfaceNets(ballField(n, 3), [n, n, n], [1, -2, 0.5], [0.5, 2, 0.25]);
  assert.equal(placed.count, unit.count);
  assert.deepEqual(Array.from(placed.indices), Array.from(unit.indices));
  for (let i = 0; i < unit.count; i++) {
    assert.ok(Math.abs(placed.positions[3 * i] - (1 + 0.5 * unit.positions[3 * i])) < 1e-5);
    assert.ok(Math.abs(placed.positions[3 * i + 1] - (-2 + 2 * unit.positions[3 * i + 1])) < 1e-5);
    assert.ok(Math.abs(placed.positions[3 * i + 2] - (0.5 + 0.25 * unit.positions[3 * i + 2])) < 1e-5);
  }
});

test('a level outside the field gives nothing', () => {
  const n = 10;
  const ball = ballField(n, 3);
  for (const shift of [-100, 100]) {
    const phi = ball.map((v) => v + shift);  // all outside, then all inside
    const mesh = surfaceNets(phi, [n, n, n], [0, 0, 0], [1, 1, 1]);
    assert.equal(mesh.count, 0);
    assert.equal(mesh.positions.length, 0);
    assert.equal(mesh.indices.length, 0);
  }
});

test('a field of one cell or fewer nodes meshes without faces', () => {
  const one = surfaceNets(new Float32Array([1, -1, -1, -1, -1, -1, -1, -1]), [2, 2, 2], [0, 0, 0], [1, 1, 1]);
  assert.equal(one.count, 1);
  assert.deepEqual(Array.from(one.positions), [1 / 6, 1 / 6, 1 / 6].map(Math.fround));
  assert.equal(one.indices.length, 0);
  for (const dims of [[1, 1, 1], [1, 4, 4], [0, 0, 0]]) {
    const mesh = surfaceNets(new Float32Array(16).fill(1), dims, [0, 0, 0], [1, 1, 1]);
    assert.equal(mesh.count, 0);
  }
  assert.equal(surfaceNets(new Float32Array(3), [2, 2, 2], [0, 0, 0], [1, 1, 1]).count, 0, 'too few values');
});

test('a scratch object is reused and gives the same mesh, even after a bigger one', () => {
  const scratch = {};
  const small = ballField(10, 3);
  const first = surfaceNets(small, [10, 10, 10], [0, 0, 0], [1, 1, 1], scratch);
  // A mesh larger than the first arrays makes them grow.
  const big = surfaceNets(ballField(84, 38), [84, 84, 84], [0, 0, 0], [1, 1, 1], scratch);
  assert.ok(big.positions.length > 65536 && big.indices.length > 131072);
  const grown = scratch.positions;
  const again = surfaceNets(small, [10, 10, 10], [0, 0, 0], [1, 1, 1], scratch);
  assert.equal(scratch.positions, grown);
  assert.deepEqual(Array.from(again.positions), Array.from(first.positions));
  assert.deepEqual(Array.from(again.indices), Array.from(first.indices));
  assert.equal(again.positions.length, 3 * again.count);
});

test('a slab between two planes has its faces toward each side', () => {
  // Inside where 2.5 < x < 6.5: the face at low x points to -x, the other to +x.
  const [X, Y, Z] = [9, 5, 5];
  const phi = new Float32Array(X * Y * Z);
  for (let z = 0; z < Z; z++) for (let y = 0; y < Y; y++) for (let x = 0; x < X; x++) {
    phi[x + X * (y + Y * z)] = Math.min(x - 2.5, 6.5 - x, y, Y - 1 - y, z, Z - 1 - z) || -1e-3;
  }
  const mesh = surfaceNets(phi, [X, Y, Z], [0, 0, 0], [1, 1, 1]);
  let low = 0;
  let high = 0;
  const p = (i) => [mesh.positions[3 * i], mesh.positions[3 * i + 1], mesh.positions[3 * i + 2]];
  for (let t = 0; t < mesh.indices.length; t += 3) {
    const [a, b, c] = [0, 1, 2].map((k) => p(mesh.indices[t + k]));
    const nx = (b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]);
    const cx = (a[0] + b[0] + c[0]) / 3;
    if (Math.abs(cx - 2.5) < 1e-6) { assert.ok(nx < 0); low++; }
    if (Math.abs(cx - 6.5) < 1e-6) { assert.ok(nx > 0); high++; }
  }
  assert.ok(low > 0 && high > 0);
});
