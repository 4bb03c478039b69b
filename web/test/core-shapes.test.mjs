import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadScripts, plain } from './scripts.mjs';

const mm = 0.001;

function shapes(units = 'imperial') {
  return loadScripts(['units.js', 'format.js', 'core-shapes.js', 'grain-kinds.js', 'grains.js'], { storage: { 'ketterly-units': units } }).get;
}

const near = (actual, expected, what, tol = 1e-9) => assert.ok(Math.abs(actual - expected) <= tol, `${what}: ${actual} is not ${expected}`);

test('the core edge of each kind at the angles that show it', () => {
  const get = shapes();
  const radius = get('radius');
  const shape = (kind, count, d) => ({ kind, count, d: { core_d: 0, tip_d: 0, width: 0, offset: 0, ...d } });
  const star = (count) => shape('star', count, { core_d: 6, tip_d: 15 });
  const fin = (count) => shape('finocyl', count, { core_d: 8, tip_d: 17, width: 2.6 });
  const cases = [
    ['round', shape('round', 0, { core_d: 9 }), 1.3, 4.5],
    ['moon centred is round', shape('moon', 0, { core_d: 10, offset: 0 }), 2.2, 5],
    ['moon toward its offset', shape('moon', 0, { core_d: 10, offset: 3 }), 0, 8],
    ['moon away from its offset', shape('moon', 0, { core_d: 10, offset: 3 }), Math.PI, 2],
    ['moon clear of the axis has no core behind it', shape('moon', 0, { core_d: 10, offset: 6 }), Math.PI, 0],
    ['star tip', star(5), 0, 7.5],
    ['star valley', star(5), Math.PI / 5, 3],
    ['star tip of the next point', star(5), 2 * Math.PI / 5, 7.5],
    ['star of 1 point draws 2: tip opposite', star(1), Math.PI, 7.5],
    ['star of 1 point draws 2: valley between', star(1), Math.PI / 2, 3],
    ['finocyl fin tip', fin(4), 0, 8.5],
    ['finocyl between fins', fin(4), Math.PI / 4, 4],
    ['finocyl of 0 fins draws 1: its tip', fin(0), 0, 8.5],
    ['finocyl of 0 fins draws 1: no fin opposite', fin(0), Math.PI, 4],
    ['finocyl fin side, where the half width sets the reach', fin(1), Math.asin(1.3 / 6), 6],
    ['D grain', shape('d_grain', 0, { offset: 3 }), 0, 0],
    ['C-slot', shape('c_slot', 0, { width: 3 }), 0, 0],
    ['solid', shape('solid', 0, {}), 0, 0],
  ];
  for (const [what, s, theta, expected] of cases) near(radius(s, theta), expected, what);
  // Between tip and valley the side is straight: its midpoint lies on the chord.
  const p = 2 * Math.PI / 5;
  const tip = [7.5, 0];
  const valley = [3 * Math.cos(p / 2), 3 * Math.sin(p / 2)];
  const mid = [(tip[0] + valley[0]) / 2, (tip[1] + valley[1]) / 2];
  near(radius(star(5), Math.atan2(mid[1], mid[0])), Math.hypot(mid[0], mid[1]), 'star side', 1e-9);
});

test('a section is interpolated along its length; a straight one keeps its start', () => {
  const get = shapes();
  const tapered = { kind: 'round', count: 0, start: { core_d: 0.02 }, end: { core_d: 0.04, tip_d: 0.01 }, length: 0.1 };
  const at = plain(get('shapeAt')(tapered, 0.25));
  assert.deepEqual(at, { kind: 'round', count: 0, d: { core_d: 0.025, tip_d: 0.0025, width: 0, offset: 0 } });
  const straight = { kind: 'moon', count: 0, start: { core_d: 0.02, offset: 0.005 }, end: null, length: 0.1 };
  assert.deepEqual(plain(get('shapeAt')(straight, 0.9)).d, { core_d: 0.02, tip_d: 0, width: 0, offset: 0.005 });

  const g = { od: 0.05, length: 0.3, sections: [
    { length: 0.1, kind: 'round', count: 0, start: { core_d: 0.01 }, end: null },
    { length: 0.2, kind: 'star', count: 5, start: { core_d: 0.01, tip_d: 0.02 }, end: { core_d: 0.03, tip_d: 0.04 } },
  ] };
  const grainShapeAt = get('grainShapeAt');
  assert.equal(grainShapeAt(g, 0.05).kind, 'round');
  const inStar = grainShapeAt(g, 0.2);
  assert.equal(inStar.kind, 'star');
  assert.equal(inStar.count, 5);
  near(inStar.d.core_d, 0.02, 'halfway along the star section');
  near(grainShapeAt(g, 0.3).d.core_d, 0.03, 'the far end belongs to the last section');
});

test('the C-slot outline opens toward +x with its bottom at the offset', () => {
  const get = shapes();
  const points = plain(get('slotOutline')(12, -1.5, 3));
  assert.equal(points.length, 33);
  assert.deepEqual(points[0], [-1.5, -3]);
  assert.deepEqual(points[32], [-1.5, 3]);
  const xm = Math.sqrt(144 - 9);
  near(points[1][0], xm, 'mouth x');
  for (const [x, y] of points.slice(2, 31)) near(Math.hypot(x, y), 12, 'mouth arc on the casing');
  // A slot as wide as the grain has its mouth on the axis.
  const wide = plain(get('slotOutline')(1, 0, 1));
  near(wide[1][0], 0, 'mouth of a full-width slot');
});

test('shape icons: solid has no port; each other kind has its polygon inside the disc', () => {
  const get = shapes();
  const points = get('shapeIconPoints');
  assert.equal(points('solid'), '');
  const parse = (text) => text.split(' ').map((pair) => pair.split(',').map(Number));
  const counts = { round: 180, star: 180, finocyl: 180, moon: 180, d_grain: 61, c_slot: 33 };
  for (const [kind, count] of Object.entries(counts)) {
    const pts = parse(points(kind, 6));
    assert.equal(pts.length, count, kind);
    for (const [x, y] of pts) assert.ok(Math.hypot(x, y) <= 12.01, `${kind} stays inside the disc`);
  }
  for (const [x] of parse(points('d_grain'))) assert.ok(x >= 3 - 0.01, 'the D grain port lies beyond its flat');
  // The star's first point is a tip on +x; y is written upward.
  assert.match(points('star', 6), /^7\.50,-?0\.00 /);
});

test('editor words in imperial units, and the D grain port share', () => {
  const get = shapes('imperial');
  const words = get('editorWords');
  const R = 1 * 0.0254;
  assert.equal(words('d_grain', { offset: 0 }, R, ''),
    'flat 0.000 in on the axis. Web 1.000 in from the flat to the far wall; the port is 50% of the bore.');
  assert.match(words('d_grain', { offset: -0.5 * 0.0254 }, R, 'Head end'), /^Head end: flat 0\.500 in past the axis\. Web 0\.500 in from the flat/);
  assert.match(words('d_grain', { offset: 0.5 * 0.0254 }, R, ''), /short of the axis.*the port is 20% of the bore\.$/);
  assert.equal(words('moon', { core_d: 0.5 * 0.0254, offset: 0.25 * 0.0254 }, R, 'Nozzle end'),
    'Nozzle end: core 0.500 in, offset 0.250 in. Web 0.500 in on the thin side, 1.000 in on the thick side — the core no longer covers the axis.');
  assert.equal(words('moon', { core_d: 0.5 * 0.0254, offset: 0.1 * 0.0254 }, R, ''),
    'core 0.500 in, offset 0.100 in. Web 0.650 in on the thin side, 0.850 in on the thick side.');
  assert.equal(words('c_slot', { width: 0.5 * 0.0254, offset: 0 }, R, ''),
    'slot 0.500 in wide, its bottom 0.000 in on the axis. Web 1.000 in from the bottom to the far wall, 0.750 in beside the slot at most; the slot is 0.968 in deep.');
});

test('slider ranges; a C-slot as wide as the grain leaves its offset no range and the slider at 0', () => {
  const get = shapes();
  const limits = (kind, key, od, d) => plain(get('editorLimits')(kind, key, od, d));
  const od = 100 * mm;
  const close = (pair, expected, what) => pair.forEach((v, i) => near(v, expected[i], what, 1e-12));
  close(limits('d_grain', 'offset', od, {}), [-0.045, 0.045], 'D grain');
  close(limits('c_slot', 'width', od, { width: 0.02 }), [0.004, 0.08], 'C-slot width');
  const m = Math.sqrt(0.05 * 0.05 - 0.01 * 0.01);
  close(limits('c_slot', 'offset', od, { width: 0.02 }), [-0.9 * m, 0.9 * m], 'C-slot offset');
  close(limits('moon', 'core_d', od, { core_d: 0.04 }), [0.005, 0.095], 'moon core');
  close(limits('moon', 'offset', od, { core_d: 0.04 }), [0, 0.03], 'moon offset');
  close(limits('moon', 'offset', od, { core_d: 0.12 }), [0, 0], 'a core wider than the grain has no offset');
  const full = limits('c_slot', 'offset', od, { width: od });
  close(full, [0, 0], 'full-width slot');
  assert.equal(get('sliderPosition')(0, full[0], full[1]), 0);
  assert.equal(get('sliderPosition')(0.02, 0, 0.04), 500);
});

test('the side view: its height follows the motor, a moon clear of the axis shows propellant on both sides of the core', () => {
  const get = shapes();
  const profileView = get('profileView');
  const moon = (offset) => ({ od: 0.1, length: 0.2, sections: [{ length: 0.2, kind: 'moon', count: 0, start: { core_d: 0.02, offset }, end: null }] });
  const long = plain(profileView([moon(0)], 800));
  assert.equal(long.H, Math.max(110, Math.min(200, (800 - 88) * 0.1 / 0.2 + 32)));
  const slender = plain(profileView([{ od: 0.05, length: 1, sections: [{ length: 1, kind: 'round', count: 0, start: { core_d: 0.02 }, end: null }] }], 500));
  assert.equal(slender.H, 110);
  assert.equal(slender.W, 500);
  assert.equal(plain(profileView([], 800)).parts.length, 0, 'nothing to draw');

  const count = (view, cls) => view.parts.filter((p) => p.attrs.class === cls).length;
  assert.equal(count(long, 'prop'), 2, 'a centred moon draws as a round core');
  const clear = plain(profileView([moon(0.02)], 800));
  assert.equal(count(clear, 'prop'), 3, 'propellant between the axis and the core');
  // The lower half's core edge (the second outline) lies on the axis all along.
  const cy = (clear.H - 16) / 2;
  const lower = clear.parts.filter((p) => p.attrs.class === 'outline')[1].attrs.d;
  for (const y of lower.match(/,[-\d.]+/g).map((t) => Number(t.slice(1)))) near(y, cy, 'no core below the axis', 0.051);

  const three = plain(profileView([moon(0), moon(0), moon(0)], 800));
  assert.equal(count(three, 'joint'), 2);
  assert.deepEqual(three.parts.filter((p) => p.tag === 'text').map((p) => p.text), ['head end', 'nozzle end']);
});

test('the side view draws D-grain and C-slot grains by their offset, above the axis when positive', () => {
  const get = shapes();
  const d = (offset) => plain(get('profileView')([{ od: 0.1, length: 0.2, sections: [{ length: 0.2, kind: 'd_grain', count: 0, start: { offset }, end: null }] }], 800));
  for (const [offset, side] of [[0.02, -1], [-0.02, 1], [0.2, -1]]) {
    const view = d(offset);
    const cy = (view.H - 16) / 2;
    const k = (cy - 6) / 0.05;
    const edge = view.parts.find((p) => p.attrs.class === 'outline').attrs.d;
    const y = Number(edge.match(/^M[-\d.]+,([-\d.]+)/)[1]);
    near(y, cy + side * Math.min(Math.abs(offset), 0.05) * k, `offset ${offset}`, 0.051);
  }
});

test('the names these cards publish are declared by no other page script', async () => {
  // Classic scripts share one global scope: a second function of the same
  // name silently replaces the first, a second const stops the script.
  const fs = await import('node:fs');
  const path = await import('node:path');
  const { webDir } = await import('./scripts.mjs');
  const declared = (file) => {
    const text = fs.readFileSync(path.join(webDir, file), 'utf8');
    return [...text.matchAll(/^(?:async\s+)?(?:function\s*\*?\s*(\w+)|(?:const|let|var|class)\s+(\w+))/gm)].map((m) => m[1] || m[2]);
  };
  const mine = ['core-shapes.js', 'grains.js', 'nozzle-limits.js'];
  const others = fs.readdirSync(webDir).filter((f) => f.endsWith('.js') && !mine.includes(f) && f !== 'viewer.js');
  const theirs = new Map();
  for (const file of others) for (const name of declared(file)) theirs.set(name, file);
  const seen = new Set();
  for (const file of mine) {
    for (const name of declared(file)) {
      assert.ok(!theirs.has(name), `${name} of ${file} is also declared by ${theirs.get(name)}`);
      assert.ok(!seen.has(name), `${name} is declared twice among the cards' scripts`);
      seen.add(name);
    }
  }
});
