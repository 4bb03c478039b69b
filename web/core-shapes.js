// The page's own small copy of the core geometry, for drawing only: the shape
// icons, the slider editors that show a moon, D-grain or C-slot cross-section
// to scale, and the side view of the motor. Every number the user relies on
// comes from the native side; these drawings only show the same outlines.
//
// Angles are measured in the cross-section from +x, which points through a
// star point, a fin, a moon core's offset side, across a D grain's flat and
// into a C-slot: every kind is mirror symmetric about the x axis.
import { fmt, fqu } from './format.js';
import { el } from './base.js';
import { registerPart } from './parts.js';
import { S } from './design-state.js';
import { WHOLE_GRAIN, fieldTip } from './grain-kinds.js';
import { renderFluxChart } from './results.js';

const CORE_SVG_NS = 'http://www.w3.org/2000/svg';
const CORE_DIM_KEYS = ['core_d', 'tip_d', 'width', 'offset'];

function coreNum(x) {
  const v = Number(x);
  return Number.isFinite(v) ? v : 0;
}

// The shape of a section at fraction t of its length (0 head end, 1 nozzle end).
function shapeAt(sec, t) {
  const start = sec.start || {};
  const end = sec.end || start;
  const d = {};
  for (const key of CORE_DIM_KEYS) {
    const a = coreNum(start[key]);
    d[key] = a + (coreNum(end[key]) - a) * t;
  }
  return { kind: sec.kind, count: sec.count, d };
}

// Star: straight sides from each tip (on a ray through a point) to the valley
// halfway between two points.
function starRadius(d, count, theta) {
  const n = Math.max(2, coreNum(count));
  const p = 2 * Math.PI / n;
  let phi = ((theta % p) + p) % p;
  if (phi > p / 2) phi = p - phi;
  const rt = d.tip_d / 2;
  const rv = d.core_d / 2;
  const ex = rv * Math.cos(p / 2) - rt;
  const ey = rv * Math.sin(p / 2);
  const den = Math.cos(phi) * ey - Math.sin(phi) * ex;
  return Math.abs(den) < 1e-300 ? rt : rt * ey / den;
}

// Finocyl: a round core with fins, each a rectangle of full width `width`
// along its ray, cut off square at the tip diameter.
function finocylRadius(d, count, theta) {
  const rc = d.core_d / 2;
  const n = Math.max(1, coreNum(count));
  const p = 2 * Math.PI / n;
  let phi = ((theta % p) + p) % p;
  if (phi > p / 2) phi -= p;
  phi = Math.abs(phi);
  const c = Math.cos(phi);
  const s = Math.sin(phi);
  if (c <= 0) return rc;
  const alongFin = s > 1e-15 ? d.width / 2 / s : Infinity;
  return Math.max(rc, Math.min(d.tip_d / 2 / c, alongFin));
}

// Distance from the axis to the core's edge at angle theta; 0 for the kinds
// whose port is not a star-shaped region around the axis.
function radius(shape, theta) {
  const d = shape.d;
  switch (shape.kind) {
    case 'round': return d.core_d / 2;
    case 'moon': {
      const r = d.core_d / 2;
      const e = d.offset;
      const s = Math.sin(theta);
      return Math.max(0, e * Math.cos(theta) + Math.sqrt(Math.max(0, r * r - e * e * s * s)));
    }
    case 'star': return starRadius(d, shape.count, theta);
    case 'finocyl': return finocylRadius(d, shape.count, theta);
    default: return 0;
  }
}

// The shape of a grain z metres from its head end.
function grainShapeAt(g, z) {
  const sections = g.sections || [];
  let z0 = 0;
  for (let i = 0; i < sections.length; i++) {
    const sec = sections[i];
    const length = coreNum(sec.length);
    if (z0 + length > z || i === sections.length - 1) {
      const t = length > 0 ? Math.min(1, Math.max(0, (z - z0) / length)) : 0;
      return shapeAt(sec, t);
    }
    z0 += length;
  }
  return { kind: 'solid', count: 0, d: { core_d: 0, tip_d: 0, width: 0, offset: 0 } };
}

// A C-slot port in a circle of radius r: counter-clockwise, opening toward +x,
// its bottom at x = e and its half-width hw.
function slotOutline(r, e, hw) {
  const xm = Math.sqrt(Math.max(0, r * r - hw * hw));
  const phi = Math.asin(Math.min(1, hw / r));
  const points = [[e, -hw], [xm, -hw]];
  for (let i = 1; i <= 29; i++) {
    const t = -phi + 2 * phi * i / 30;
    points.push([r * Math.cos(t), r * Math.sin(t)]);
  }
  points.push([xm, hw], [e, hw]);
  return points;
}

// Dimensions of each kind's icon, in a circle of radius 12.
const ICON_DIMS = {
  round: { core_d: 9 },
  star: { core_d: 6, tip_d: 15 },
  finocyl: { core_d: 8, tip_d: 17, width: 2.6 },
  moon: { core_d: 11, offset: 3.5 },
};

// The icon's port polygon as SVG points (y turned upward), or '' for none.
function shapeIconPoints(kind, count = 6) {
  const text = (points) => points.map(([x, y]) => x.toFixed(2) + ',' + (-y).toFixed(2)).join(' ');
  if (kind === 'solid') return '';
  if (kind === 'd_grain') {
    // The casing arc beyond a flat at x = 3; the polygon closes along the flat.
    const limit = Math.acos(3 / 12);
    const points = [];
    for (let i = 0; i <= 60; i++) {
      const t = -limit + 2 * limit * i / 60;
      points.push([12 * Math.cos(t), -12 * Math.sin(t)]);
    }
    return text(points);
  }
  if (kind === 'c_slot') return text(slotOutline(12, -1.5, 3));
  const dims = ICON_DIMS[kind];
  if (!dims) return '';
  const shape = { kind, count: kind === 'moon' ? 0 : count, d: { core_d: 0, tip_d: 0, width: 0, offset: 0, ...dims } };
  const points = [];
  for (let i = 0; i < 180; i++) {
    const a = 2 * Math.PI * i / 180;
    const r = radius(shape, a);
    points.push([r * Math.cos(a), r * Math.sin(a)]);
  }
  return text(points);
}

function coreSvgNode(tag, attrs, ...children) {
  const node = document.createElementNS(CORE_SVG_NS, tag);
  for (const [name, value] of Object.entries(attrs || {})) {
    if (value != null) node.setAttribute(name, String(value));
  }
  for (const child of children) if (child != null) node.appendChild(child);
  return node;
}

// A small SVG cross-section of a core shape (an element).
export function shapeIcon(kind, count = 6) {
  const svg = coreSvgNode('svg', { class: 'shape-icon', viewBox: '-13 -13 26 26', 'aria-hidden': 'true', focusable: 'false' });
  svg.appendChild(coreSvgNode('circle', { class: 'prop', cx: 0, cy: 0, r: 12 }));
  const points = shapeIconPoints(kind, count);
  if (points) svg.appendChild(coreSvgNode('polygon', { class: 'core', points }));
  return svg;
}

// ---------------------------------------------------------------------------
// Slider editors of moon, D-grain and C-slot sections.

// The keys each editor slides, with their names.
const EDITOR_KEYS = {
  moon: [['core_d', 'Core diameter'], ['offset', 'Offset from axis']],
  c_slot: [['width', 'Slot width'], ['offset', 'Slot offset']],
  d_grain: [['offset', 'Flat offset']],
};

// Where a slider runs, in metres, from the current dimensions (d) of a grain
// of outside diameter od. The limits bind the sliders only.
function editorLimits(kind, key, od, d) {
  const R = od / 2;
  if (kind === 'd_grain') return [-0.45 * od, 0.45 * od];
  if (kind === 'c_slot') {
    if (key === 'width') return [0.04 * od, 0.8 * od];
    const m = slotMouth(R, d.width);
    return [-0.9 * m, 0.9 * m];
  }
  if (key === 'core_d') return [0.05 * od, 0.95 * od];
  return [0, Math.max(0, R - d.core_d / 2)];
}

// Distance from the axis to the mouth of a slot of this width.
function slotMouth(R, width) {
  return Math.sqrt(Math.max(0, R * R - (width / 2) * (width / 2)));
}

function sliderPosition(value, lo, hi) {
  return hi <= lo ? 0 : 1000 * (value - lo) / (hi - lo);
}

function axisSideWord(e) {
  return e > 0 ? 'short of' : e < 0 ? 'past' : 'on';
}

// The line of words under an editor's picture. `end` is "Head end",
// "Nozzle end" or '' on a straight section.
function editorWords(kind, d, R, end) {
  const lead = end ? end + ': ' : '';
  const len = (v) => fqu('len', v);
  if (kind === 'moon') {
    const r = d.core_d / 2;
    const e = d.offset;
    const thin = Math.max(0, R - (e + r));
    const thick = R - (r - e);
    const clear = e >= r ? ' — the core no longer covers the axis' : '';
    return lead + 'core ' + len(d.core_d) + ', offset ' + len(e) + '. Web ' + len(thin) + ' on the thin side, '
      + len(thick) + ' on the thick side' + clear + '.';
  }
  if (kind === 'c_slot') {
    const e = d.offset;
    const hw = d.width / 2;
    const m = slotMouth(R, d.width);
    return lead + 'slot ' + len(d.width) + ' wide, its bottom ' + len(Math.abs(e)) + ' ' + axisSideWord(e) + ' the axis. Web '
      + len(R + e) + ' from the bottom to the far wall, ' + len(Math.max(0, R - hw)) + ' beside the slot at most; the slot is '
      + len(m - e) + ' deep.';
  }
  const e = d.offset;
  const c = dFlatAt(e, R);
  const h = Math.sqrt(Math.max(0, 1 - c * c));
  const a = Math.acos(c) - c * h;  // port area over R²
  return lead + 'flat ' + len(Math.abs(e)) + ' ' + axisSideWord(e) + ' the axis. Web ' + len(R + e)
    + ' from the flat to the far wall; the port is ' + fmt(100 * a / Math.PI, 0) + '% of the bore.';
}

// A D grain's flat on the unit disc.
function dFlatAt(e, R) {
  const c = R > 0 ? e / R : 0;
  return Math.min(1, Math.max(-1, c));
}

const AXIS_CROSS = 'M-0.08,0 L0.08,0 M0,-0.08 L0,0.08';

// The picture of one end: the grain radius is 1.
function editorPicture(kind, d, R) {
  const k = R > 0 ? 1 / R : 0;
  const parts = [];
  const dimLine = (x) => coreSvgNode('line', { class: 'dim', x1: 0, y1: 0, x2: x.toFixed(4), y2: 0 });
  if (kind === 'd_grain') {
    const c = dFlatAt(d.offset, R);
    const h = Math.sqrt(Math.max(0, 1 - c * c));
    parts.push(coreSvgNode('circle', { class: 'port', cx: 0, cy: 0, r: 1 }));
    parts.push(coreSvgNode('path', { class: 'prop', d: `M${c.toFixed(4)},${(-h).toFixed(4)} A1,1 0 ${c > 0 ? 1 : 0},0 ${c.toFixed(4)},${h.toFixed(4)} Z` }));
    parts.push(coreSvgNode('line', { class: 'flat', x1: c.toFixed(4), y1: (-h).toFixed(4), x2: c.toFixed(4), y2: h.toFixed(4) }));
    if (Math.abs(c) > 0.02) parts.push(dimLine(c));
  } else {
    parts.push(coreSvgNode('circle', { class: 'prop', cx: 0, cy: 0, r: 1 }));
    if (kind === 'moon') {
      const r = d.core_d / 2;
      const e = d.offset;
      parts.push(coreSvgNode('circle', { class: 'port', cx: (e * k).toFixed(4), cy: 0, r: Math.max(0, r * k).toFixed(4) }));
      if (e > 0) {
        parts.push(dimLine(e * k));
        parts.push(coreSvgNode('circle', { class: 'dim-dot', cx: (e * k).toFixed(4), cy: 0, r: 0.025 }));
      }
    } else {
      const e = d.offset * k;
      const points = slotOutline(1, e, (d.width / 2) * k).map(([x, y]) => x.toFixed(4) + ',' + (-y).toFixed(4)).join(' ');
      parts.push(coreSvgNode('polygon', { class: 'port', points }));
      if (Math.abs(e) > 0.02) parts.push(dimLine(e));
    }
  }
  parts.push(coreSvgNode('circle', { class: 'case', cx: 0, cy: 0, r: 1 }));
  parts.push(coreSvgNode('path', { class: 'axis', d: AXIS_CROSS }));
  return parts;
}

// A slider editor for one end (`which`: start or end) of a moon, D-grain or
// C-slot section. `label` is "Head end" or "Nozzle end" on a tapered section,
// else ''. `setDim(which, key, value, from)` is the section editor's setter.
export function shapeEditor(g, sec, which, label, setDim) {
  const kind = sec.kind;
  const keys = EDITOR_KEYS[kind] || [];
  const svg = coreSvgNode('svg', { class: 'shape-view', role: 'img', viewBox: '-1.12 -1.12 2.24 2.24' });
  const words = el('div', { class: 'shape-words muted' });
  const sliders = {};
  let moving = null;  // the slider being dragged keeps its own position
  const dims = () => sec[which] || sec.start;
  const limits = (key) => editorLimits(kind, key, coreNum(g.od), dims());

  const slide = (key, position) => {
    const [lo, hi] = limits(key);
    setDim(which, key, lo + (hi - lo) * position / 1000, 'slider');
    // A value the new range leaves behind follows it.
    const d = dims();
    if (kind === 'moon' && key === 'core_d') {
      const [, most] = limits('offset');
      if (d.offset > most) setDim(which, 'offset', most, 'slider');
    } else if (kind === 'c_slot' && key === 'width') {
      const [least, most] = limits('offset');
      const kept = Math.min(most, Math.max(least, d.offset));
      if (kept !== d.offset) setDim(which, 'offset', kept, 'slider');
    }
  };

  const rows = keys.map(([key, name]) => {
    const tip = fieldTip(kind, key);
    const slider = el('input', {
      type: 'range', min: 0, max: 1000, step: 1,
      'aria-label': name + (label ? ', ' + label.toLowerCase() : ''),
      title: (tip ? tip + ' ' : '') + 'Drag to see it move.',
    });
    slider.addEventListener('input', () => {
      moving = slider;
      try { slide(key, Number(slider.value)); } finally { moving = null; }
    });
    sliders[key] = slider;
    return el('label', { class: 'shape-slider' }, el('span', null, name), slider);
  });

  const refresh = () => {
    const R = coreNum(g.od) / 2;
    const d = dims();
    svg.textContent = '';
    for (const part of editorPicture(kind, d, R)) svg.appendChild(part);
    const text = editorWords(kind, d, R, label);
    words.textContent = text;
    svg.setAttribute('aria-label', text);
    for (const [key, slider] of Object.entries(sliders)) {
      if (slider === moving) continue;
      const [lo, hi] = limits(key);
      slider.value = String(Math.round(sliderPosition(coreNum(d[key]), lo, hi)));
    }
  };
  refresh();
  const element = el('div', { class: 'shape-editor' }, label ? el('div', { class: 'shape-end' }, label) : null, svg, words, rows);
  return { element, refresh };
}

// ---------------------------------------------------------------------------
// The side view of the motor above the flux chart.

const PROFILE_LEFT = 64;
const PROFILE_RIGHT = 24;
const PROFILE_FOOT = 16;
const PROFILE_SAMPLES = 120;

function isWholeGrainKind(kind) {
  return WHOLE_GRAIN.includes(kind);
}

function profilePath(points) {
  return points.map(([x, y], i) => (i ? 'L' : 'M') + x.toFixed(1) + ',' + y.toFixed(1)).join(' ');
}

// The side view as a list of SVG parts ({tag, attrs, text}) with its size, so
// that it can be checked without a document. `width` is the element's width.
function profileView(grains, width) {
  const W = Math.max(320, width || 800);
  const L = grains.reduce((sum, g) => sum + coreNum(g.length), 0);
  const R = grains.reduce((most, g) => Math.max(most, coreNum(g.od) / 2), 0);
  if (!(L > 0) || !(R > 0)) return { W, H: 0, parts: [] };
  const H = Math.max(110, Math.min(200, (W - 88) * 2 * R / L + 32));
  const cy = (H - PROFILE_FOOT) / 2;
  const k = (cy - 6) / R;
  const zx = (z) => PROFILE_LEFT + (z / L) * (W - 88);
  const parts = [];
  const path = (cls, points, closed) => parts.push({ tag: 'path', attrs: { class: cls, d: profilePath(points) + (closed ? ' Z' : '') } });

  let z0 = 0;
  grains.forEach((g, gi) => {
    const length = coreNum(g.length);
    const Rg = coreNum(g.od) / 2;
    const x0 = zx(z0);
    const x1 = zx(z0 + length);
    const samples = [];
    for (let i = 0; i <= PROFILE_SAMPLES; i++) {
      const z = (i / PROFILE_SAMPLES) * length * 0.99999;
      samples.push({ x: zx(z0 + z), shape: grainShapeAt(g, z) });
    }
    const first = (g.sections || [])[0];
    if (first && isWholeGrainKind(first.kind)) {
      // The flat (or the slot's bottom) at its signed offset; propellant from it
      // down to the lower casing. A cut through the middle of a C-slot looks the same.
      const edge = samples.map(({ x, shape }) => [x, cy - Math.max(-Rg, Math.min(Rg, shape.d.offset)) * k]);
      path('prop', [...edge, [x1, cy + Rg * k], [x0, cy + Rg * k]], true);
      path('outline', edge, false);
      path('case', [[x0, cy - Rg * k], [x1, cy - Rg * k]], false);
      path('case', [[x0, cy + Rg * k], [x1, cy + Rg * k]], false);
    } else {
      for (const sign of [-1, 1]) {  // -1: upper half (θ = 0), +1: lower half
        const edge = samples.map(({ x, shape }) => {
          const theta = sign < 0 ? 0 : (shape.kind === 'star' || shape.kind === 'finocyl') ? Math.PI / Math.max(1, coreNum(shape.count)) : Math.PI;
          return [x, cy + sign * Math.min(radius(shape, theta), Rg) * k];
        });
        path('prop', [[x0, cy + sign * Rg * k], ...edge, [x1, cy + sign * Rg * k]], true);
        path('outline', edge, false);
        path('case', [[x0, cy + sign * Rg * k], [x1, cy + sign * Rg * k]], false);
      }
      // A moon core that clears the axis leaves propellant between the axis and its near edge.
      const near = samples.map(({ x, shape }) => [x, shape.kind === 'moon' ? Math.max(0, shape.d.offset - shape.d.core_d / 2) : 0]);
      if (near.some(([, gap]) => gap > 0)) {
        const edge = near.map(([x, gap]) => [x, cy - Math.min(gap, Rg) * k]);
        path('prop', [[x0, cy], ...edge, [x1, cy]], true);
        path('outline', edge, false);
      }
    }
    if (gi > 0) parts.push({ tag: 'line', attrs: { class: 'joint', x1: x0.toFixed(1), y1: (cy - R * k).toFixed(1), x2: x0.toFixed(1), y2: (cy + R * k).toFixed(1) } });
    z0 += length;
  });
  parts.push({ tag: 'line', attrs: { class: 'axis', x1: (zx(0) - 6).toFixed(1), y1: cy.toFixed(1), x2: (zx(L) + 6).toFixed(1), y2: cy.toFixed(1) } });
  parts.push({ tag: 'text', attrs: { class: 'end-label', x: PROFILE_LEFT, y: H - 3 }, text: 'head end' });
  parts.push({ tag: 'text', attrs: { class: 'end-label', x: W - PROFILE_RIGHT, y: H - 3, 'text-anchor': 'end' }, text: 'nozzle end' });
  return { W, H, parts };
}

// Draws the side view into the element `profile`.
function renderMotorProfile() {
  const box = document.getElementById('profile');
  if (!box) return;
  box.textContent = '';
  const grains = (S.motor && S.motor.grains) || [];
  const view = profileView(grains, box.clientWidth);
  if (!view.parts.length) return;
  const svg = coreSvgNode('svg', { class: 'side-profile', viewBox: `0 0 ${view.W} ${view.H}`, height: view.H, role: 'img', 'aria-label': 'Side view of the grain stack, cut along the axis.' });
  for (const part of view.parts) {
    const node = coreSvgNode(part.tag, part.attrs);
    if (part.text) node.textContent = part.text;
    svg.appendChild(node);
  }
  box.appendChild(svg);
}

// The side view, then the flux chart under it.
function renderProfile() {
  renderMotorProfile();
  renderFluxChart();
}

registerPart('flux', {
  view: 'design',
  render: renderProfile,
  shown: renderProfile,
  resized: renderProfile,
  simulated: renderProfile,
});
