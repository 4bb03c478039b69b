// Surface nets: the surface where a field of node values crosses zero, as an
// indexed triangle mesh. Used by the 3D burn-back to mesh the burning surface
// on every slider move, so it avoids allocation and skips uniform cells fast.
// Usable on its own: it needs nothing from the other page scripts.

const SURFACE_NETS_FIRST_FLOATS = 65536;
const SURFACE_NETS_FIRST_INDICES = 131072;

// The 12 edges of a cell as corner pairs (a, b): along x, then y, then z.
// A corner's bits are x (1), y (2), z (4).
const SURFACE_NETS_EDGE_A = [0, 2, 4, 6, 0, 1, 4, 5, 0, 1, 2, 3];
const SURFACE_NETS_EDGE_B = [1, 3, 5, 7, 2, 3, 6, 7, 4, 5, 6, 7];

// An array of the same kind at least `size` long, keeping the old contents.
function snGrow(array, size) {
  let length = array.length;
  while (length < size) length *= 2;
  if (length === array.length) return array;
  const bigger = new array.constructor(length);
  bigger.set(array);
  return bigger;
}

// An array of the given kind and size, reused from `scratch[name]` when big enough.
function snScratch(scratch, name, Kind, size) {
  const held = scratch && scratch[name];
  if (held instanceof Kind && held.length >= size) return held;
  const array = new Kind(size);
  if (scratch) scratch[name] = array;
  return array;
}

// phi: node values, positive inside, x fastest then y then z; dims: node counts
// [X, Y, Z]; origin: position of node (0, 0, 0); step: spacing per axis;
// scratch: optional object whose arrays the next call reuses.
// Returns { positions: Float32Array, indices: Uint32Array, count }.
// Faces point from the inside (positive) toward the outside, counter-clockwise.
export function surfaceNets(phi, dims, origin, step, scratch) {
  const X = dims[0] | 0;
  const Y = dims[1] | 0;
  const Z = dims[2] | 0;
  const nodes = X * Y * Z;
  if (X < 2 || Y < 2 || Z < 2 || !(phi && phi.length >= nodes)) {
    return { positions: new Float32Array(0), indices: new Uint32Array(0), count: 0 };
  }
  const sx = 1;
  const sy = X;
  const sz = X * Y;

  const sign = snScratch(scratch, 'sign', Uint8Array, nodes);
  for (let n = 0; n < nodes; n++) sign[n] = phi[n] > 0 ? 1 : 0;
  // The vertex of the cell named by its lowest node, or -1.
  const mark = snScratch(scratch, 'mark', Int32Array, nodes);

  let positions = (scratch && scratch.positions instanceof Float32Array) ? scratch.positions : new Float32Array(SURFACE_NETS_FIRST_FLOATS);
  let indices = (scratch && scratch.indices instanceof Uint32Array) ? scratch.indices : new Uint32Array(SURFACE_NETS_FIRST_INDICES);
  let count = 0;
  let used = 0;

  // Offsets of the eight corners of a cell from its lowest node.
  const cornerOffset = [0, sx, sy, sx + sy, sz, sx + sz, sy + sz, sx + sy + sz];
  const value = new Float64Array(8);

  for (let z = 0; z < Z - 1; z++) {
    for (let y = 0; y < Y - 1; y++) {
      const row = y * sy + z * sz;
      // The low-x corners of the first cell of the row; afterwards they are the
      // high-x corners of the cell before.
      let low = sign[row] | (sign[row + sy] << 2) | (sign[row + sz] << 4) | (sign[row + sy + sz] << 6);
      for (let x = 0; x < X - 1; x++) {
        const n = row + x;
        const h = n + 1;
        const high = sign[h] | (sign[h + sy] << 2) | (sign[h + sz] << 4) | (sign[h + sy + sz] << 6);
        // Interleave: low-x corners take the even bits, high-x corners the odd ones.
        const mask = low | (high << 1);
        low = high;
        if (mask === 0 || mask === 255) {
          mark[n] = -1;
          continue;
        }
        for (let c = 0; c < 8; c++) value[c] = phi[n + cornerOffset[c]];
        let mx = 0;
        let my = 0;
        let mz = 0;
        let crossings = 0;
        for (let e = 0; e < 12; e++) {
          const a = SURFACE_NETS_EDGE_A[e];
          const b = SURFACE_NETS_EDGE_B[e];
          if (((mask >> a) & 1) === ((mask >> b) & 1)) continue;
          const va = value[a];
          const vb = value[b];
          const t = va === vb ? 0.5 : va / (va - vb);
          mx += (a & 1) + t * ((b & 1) - (a & 1));
          my += ((a >> 1) & 1) + t * (((b >> 1) & 1) - ((a >> 1) & 1));
          mz += ((a >> 2) & 1) + t * (((b >> 2) & 1) - ((a >> 2) & 1));
          crossings++;
        }
        if (used + 3 > positions.length) positions = snGrow(positions, used + 3);
        positions[used++] = origin[0] + (x + mx / crossings) * step[0];
        positions[used++] = origin[1] + (y + my / crossings) * step[1];
        positions[used++] = origin[2] + (z + mz / crossings) * step[2];
        mark[n] = count++;
      }
    }
  }

  // Quads across every edge whose ends differ in sign, facing outward.
  let filled = 0;
  const size = [X, Y, Z];
  const stride = [sx, sy, sz];
  const coord = [0, 0, 0];
  for (let z = 0; z < Z; z++) {
    coord[2] = z;
    for (let y = 0; y < Y; y++) {
      coord[1] = y;
      for (let x = 0; x < X; x++) {
        coord[0] = x;
        const n = x + y * sy + z * sz;
        const inside = sign[n];
        for (let a = 0; a < 3; a++) {
          if (coord[a] + 1 >= size[a] || sign[n + stride[a]] === inside) continue;
          const b = (a + 1) % 3;
          const c = (a + 2) % 3;
          if (coord[b] < 1 || coord[c] < 1 || coord[b] > size[b] - 2 || coord[c] > size[c] - 2) continue;
          const db = stride[b];
          const dc = stride[c];
          const q0 = mark[n - db - dc];
          const q1 = mark[n - dc];
          const q2 = mark[n];
          const q3 = mark[n - db];
          if (q0 < 0 || q1 < 0 || q2 < 0 || q3 < 0) continue;
          if (filled + 6 > indices.length) indices = snGrow(indices, filled + 6);
          // (q0, q1, q2, q3) winds counter-clockwise seen from +a: right when
          // the inside is at this node; turned round when it is at the next.
          const p1 = inside ? q1 : q3;
          const p3 = inside ? q3 : q1;
          indices[filled++] = q0;
          indices[filled++] = p1;
          indices[filled++] = q2;
          indices[filled++] = q0;
          indices[filled++] = q2;
          indices[filled++] = p3;
        }
      }
    }
  }

  if (scratch) {
    scratch.positions = positions;
    scratch.indices = indices;
  }
  return { positions: positions.slice(0, used), indices: indices.slice(0, filled), count };
}
