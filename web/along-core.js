// The along-the-core view on the Burn page: the motor from the side, head end
// at the left, the port at the slider's moment cut out of the propellant, and
// above it a strip of cells coloured by a quantity along the core at that
// moment. The quantity is either Ketterly's own erosive prediction or a loaded
// research result's along-the-core data; the two are labelled apart, because
// one is this program's arithmetic and the other somebody else's evidence.
// Text from results and from the native side is only ever set as text.
import { fmt, fqu, ft } from './format.js';
import { $, cssVar, el } from './base.js';
import { registerPart } from './parts.js';
import { S, stackShape } from './design-state.js';
import { chartSvgNode } from './chart.js';
import { snapIndex } from './burn-moment.js';
import { CONTROL_METHOD, P, predictionShowsErosion } from './prediction-state.js';
import { R, STATE_LABEL, STATE_TAG, modelName, stateHelp } from './research-results.js';

// The strip's colour ramp, lowest first, when the style sheet gives none.
const AC_RAMP = ['#440154', '#443983', '#31688e', '#21918c', '#35b779', '#90d743', '#fde725'];
const AC_MARGIN = 12;
const AC_STRIP_Y = 18;
const AC_STRIP_H = 22;
const AC_MOTOR_Y = AC_STRIP_Y + AC_STRIP_H + 14;
const AC_MIN_WIDTH = 320;
const AC_FALLBACK_WIDTH = 600;
// A slider this far (s) from the nearest frame is worth saying.
const AC_FRAME_SLACK = 0.02;

const AC_PREDICTION_TIP = 'Ketterly\'s own calculation, not a measurement and not reviewed. No method\'s citation has been checked against its paper.';
const AC_NOTHING = {
  title: 'No along-the-core data',
  text: 'Predict with an erosive method, in Erosive burning, to see where along the motor it burns faster, or load a result that includes along-the-core data.',
};

// ---------------------------------------------------------------- pure parts

function acHexRgb(hex) {
  const m = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(String(hex).trim());
  return m ? [parseInt(m[1], 16), parseInt(m[2], 16), parseInt(m[3], 16)] : null;
}

// The ramp colour of fraction f (0 lowest, 1 highest) on seven "#rrggbb" colours.
function seqColorOn(ramp, f) {
  const x = Math.min(1, Math.max(0, Number.isFinite(f) ? f : 0)) * 6;
  const k = Math.min(5, Math.floor(x));
  const u = x - k;
  const a = acHexRgb(ramp[k]) || [0, 0, 0];
  const b = acHexRgb(ramp[k + 1]) || a;
  const c = [0, 1, 2].map((i) => Math.round(a[i] + (b[i] - a[i]) * u));
  return 'rgb(' + c.join(',') + ')';
}

function acRamp() {
  if (!globalThis.document) return AC_RAMP;
  return AC_RAMP.map((fallback, i) => (acHexRgb(cssVar('--seq-' + i)) ? cssVar('--seq-' + i) : fallback));
}

function seqColor(f) {
  return seqColorOn(acRamp(), f);
}

// The frame nearest t, the first of equally near ones.
function acNearestFrame(frames, t) {
  let best = null;
  for (const frame of frames) if (!best || Math.abs(frame.t - t) < Math.abs(best.t - t)) best = frame;
  return best;
}

// The range of a source's values over all its frames; span 1 when flat.
function acRange(frames) {
  let lo = Infinity;
  let hi = -Infinity;
  for (const frame of frames) {
    for (const v of frame.values) {
      if (!Number.isFinite(v)) continue;
      lo = Math.min(lo, v);
      hi = Math.max(hi, v);
    }
  }
  if (!Number.isFinite(lo)) { lo = 0; hi = 0; }
  return { lo, hi, span: hi > lo ? hi - lo : 1 };
}

// The drawing's frame: W wide, L the stack length, the motor caseH high and
// never flatter than 50 or taller than 110, whatever its proportions.
function acGeometry(width, grains) {
  const W = Math.max(AC_MIN_WIDTH, Number.isFinite(width) && width > 0 ? width : AC_FALLBACK_WIDTH);
  const { od, length: L } = stackShape(grains);
  const caseH = Math.min(110, Math.max(50, L > 0 ? (W - 2 * AC_MARGIN) * od / L : 50));
  const H = AC_MOTOR_Y + caseH + 22;
  return {
    W, H, L, od, caseH,
    x: (z) => AC_MARGIN + (L > 0 ? z / L : 0) * (W - 2 * AC_MARGIN),
    dh: (d) => (od > 0 ? caseH * d / od : 0),
    mid: AC_MOTOR_Y + caseH / 2,
  };
}

// The strip's cells: each reaches halfway to its neighbours (the first starts
// at its own position, the last ends at its own), clamped to the motor, at
// least 2 wide.
function acCells(frame, g) {
  const z = frame.z;
  return frame.values.map((v, i) => {
    const from = Math.max(0, Math.min(g.L, i === 0 ? z[i] : (z[i - 1] + z[i]) / 2));
    const to = Math.max(0, Math.min(g.L, i === z.length - 1 ? z[i] : (z[i] + z[i + 1]) / 2));
    const x = g.x(from);
    return { x, width: Math.max(2, g.x(to) - x), z: z[i], value: v, low: frame.low ? frame.low[i] : undefined, high: frame.high ? frame.high[i] : undefined };
  });
}

// The port at a moment as a closed path: along the upper edge head to nozzle
// and back along the lower edge, coordinates to one decimal. Diameters by
// station index from `port`, else from `fallback`.
function acPortPath(stations, port, fallback, g) {
  const d = stations.map((_, i) => {
    const v = port && Number.isFinite(port[i]) ? port[i] : (fallback && Number.isFinite(fallback[i]) ? fallback[i] : 0);
    return g.dh(v) / 2;
  });
  const p = (x, y) => x.toFixed(1) + ' ' + y.toFixed(1);
  const upper = stations.map((z, i) => p(g.x(z), g.mid - d[i]));
  const lower = stations.map((z, i) => p(g.x(z), g.mid + d[i])).reverse();
  return upper.length ? 'M ' + [...upper, ...lower].join(' L ') + ' Z' : '';
}

// The source of Ketterly's own prediction, or null when it shows no erosion.
function acPredictionSource(pred) {
  if (!predictionShowsErosion(pred)) return null;
  const stations = Array.isArray(pred.stations) ? pred.stations : [];
  const snaps = (Array.isArray(pred.snapshots) ? pred.snapshots : []).filter((s) => s && Array.isArray(s.eps));
  if (!snaps.length || !stations.length) return null;
  const method = String(pred.method || '');
  const notice = typeof pred.notice === 'string' && pred.notice ? ' ' + pred.notice : '';
  return {
    value: 'prediction',
    label: 'Ketterly prediction: ' + method,
    quantity: 'Burn rate over base burn rate',
    unit: '',
    frames: snaps.map((s) => ({ t: s.t, z: stations, values: s.eps })),
    port: (t) => {
      const snap = acNearestFrame(snaps, t);
      return snap && Array.isArray(snap.port_d) ? snap.port_d : null;
    },
    tags: [{ text: 'Research only', tip: AC_PREDICTION_TIP, cls: 'research' }],
    note: () => 'Ketterly\'s own prediction with ' + method + '. The port is drawn as this prediction has it, not as the standard simulation does.' + notice,
  };
}

// The sources of loaded results with along-the-core frames and an assessment
// that is not unavailable. look: { label(state), tag(state), tip(state), model(id) }.
function acResultSources(results, assessments, look) {
  const out = [];
  (results || []).forEach((result, index) => {
    const along = result && result.along_core;
    const state = assessments && assessments[index] && assessments[index].state ? assessments[index].state.state : null;
    if (!state || state === 'unavailable' || !along || !Array.isArray(along.frames)) return;
    const frames = along.frames.filter((f) => f && Array.isArray(f.z) && Array.isArray(f.values));
    if (!frames.length) return;
    const tags = [{ text: look.label(state), tip: look.tip(state), cls: look.tag(state) }];
    if (result.demonstration) tags.push({ text: 'Demonstration data', tip: null, cls: 'demo' });
    const what = result.kind === 'measured' ? 'Measured' : 'Model: ' + look.model(result.model);
    const revision = result.propellant && result.propellant.revision != null ? String(result.propellant.revision) : 'not given';
    out.push({
      value: 'r' + index,
      label: String(result.label || ''),
      quantity: String(along.quantity || ''),
      unit: along.unit ? String(along.unit) : '',
      frames,
      port: () => null,
      tags,
      note: (frame) => {
        let certainty = 'No uncertainty stated.';
        if (result.uncertainty) certainty = 'Uncertainty: ' + String(result.uncertainty) + '.';
        else if (Array.isArray(frame.low) && Array.isArray(frame.high)) certainty = 'Each cell\'s tooltip gives its stated range.';
        return what + '. Propellant revision ' + revision + '. ' + certainty + ' This shows what the loaded result indicates, not a Ketterly prediction.';
      },
    });
  });
  return out;
}

// ---------------------------------------------------------------- drawing

// How the research results panel names a state and a model, when it is on the page.
function acResultLook() {
  const labels = STATE_LABEL;
  const tags = STATE_TAG;
  return {
    label: (s) => labels[s] || String(s).replace(/_/g, ' '),
    tag: (s) => tags[s] || String(s),
    tip: (s) => stateHelp(s),
    model: (id) => modelName(id),
  };
}

function acSources() {
  const list = [];
  const own = acPredictionSource(P.prediction);
  if (own) list.push(own);
  const assessments = Array.isArray(R.assessments) ? R.assessments : null;
  if (assessments && S.motor) list.push(...acResultSources(S.motor.research, assessments, acResultLook()));
  return list;
}

function acFillChoice(sources) {
  const select = $('ac-result');
  const row = $('ac-pick-row');
  if (row) row.hidden = sources.length < 2;
  if (!select) return null;
  const keep = select.value;
  const now = Array.from(select.options).map((o) => o.value + '\n' + o.textContent);
  const want = sources.map((s) => s.value + '\n' + s.label);
  if (now.join('\t') !== want.join('\t')) {
    select.replaceChildren(...sources.map((s) => el('option', { value: s.value }, s.label)));
  }
  const chosen = sources.find((s) => s.value === keep) || sources[0] || null;
  if (chosen) select.value = chosen.value;
  return chosen;
}

function acEmpty(view, title, text) {
  view.replaceChildren(el('div', { class: 'empty-state' }, el('b', null, title), el('p', null, text)));
}

export function renderAlongCore() {
  const view = $('ac-view');
  const legend = $('ac-legend');
  const note = $('ac-note');
  if (!view || !legend || !note) return;
  const sources = acSources();
  const chosen = acFillChoice(sources);
  const sim = S.sim;
  const index = sim && Array.isArray(sim.snapshots) ? snapIndex() : -1;
  if (!chosen || index < 0 || !S.motor) {
    legend.replaceChildren();
    note.textContent = '';
    const pred = P.prediction;
    if (pred && pred.summary && !predictionShowsErosion(pred)) {
      const method = String(pred.method || '');
      // The control has no threshold to stay below: it never augments the burn rate.
      const why = method === CONTROL_METHOD
        ? 'The control applies no erosive augmentation, so the burn rate is the propellant\'s own everywhere and there is nothing to draw along the core. The prediction matches the standard simulation above. An erosive method, such as M-LR, will show something here on any motor.'
        : 'Every station stayed below this method\'s threshold for the whole burn, so the burn rate is the propellant\'s own everywhere and there is nothing to draw along the core. That is a result, not a failure: the prediction matches the standard simulation above. A method with no threshold, such as M-LR, will show something here on any motor.';
      acEmpty(view, method + ' predicts no erosive burning in this motor', why);
    } else {
      acEmpty(view, AC_NOTHING.title, AC_NOTHING.text);
    }
    return;
  }
  const snap = sim.snapshots[index];
  const t = snap.t;
  const frame = acNearestFrame(chosen.frames, t);
  const range = acRange(chosen.frames);
  const grains = S.motor.grains || [];
  const g = acGeometry(view.clientWidth, grains);
  const stations = Array.isArray(sim.stations) ? sim.stations : [];
  const unit = chosen.unit;

  const svg = chartSvgNode('svg', { class: 'ac-svg', width: g.W, height: g.H, viewBox: '0 0 ' + g.W + ' ' + g.H, role: 'img',
    'aria-label': chosen.quantity + ' along the motor at ' + ft(t) + ' s, from ' + chosen.label });
  const motorWidth = g.W - 2 * AC_MARGIN;
  svg.appendChild(chartSvgNode('rect', { class: 'ac-prop', x: AC_MARGIN, y: AC_MOTOR_Y, width: motorWidth, height: g.caseH }));
  svg.appendChild(chartSvgNode('path', { class: 'ac-port', d: acPortPath(stations, chosen.port(t), snap.port_d, g) }));
  let joint = 0;
  for (let k = 0; k < grains.length - 1; k++) {
    joint += Number(grains[k].length) || 0;
    const x = g.x(joint).toFixed(1);
    svg.appendChild(chartSvgNode('line', { class: 'ac-joint', x1: x, x2: x, y1: AC_MOTOR_Y, y2: AC_MOTOR_Y + g.caseH }));
  }
  svg.appendChild(chartSvgNode('rect', { class: 'ac-case', x: AC_MARGIN, y: AC_MOTOR_Y, width: motorWidth, height: g.caseH }));
  svg.appendChild(chartSvgNode('text', { class: 'ac-end', x: AC_MARGIN, y: g.H - 6, 'text-anchor': 'start' }, 'Head end'));
  svg.appendChild(chartSvgNode('text', { class: 'ac-end', x: g.W - AC_MARGIN, y: g.H - 6, 'text-anchor': 'end' }, 'Nozzle end'));

  const ramp = acRamp();
  for (const cell of acCells(frame, g)) {
    const rect = chartSvgNode('rect', { class: 'ac-cell', x: cell.x.toFixed(1), y: AC_STRIP_Y, width: cell.width.toFixed(1), height: AC_STRIP_H,
      style: 'fill: ' + seqColorOn(ramp, (cell.value - range.lo) / range.span) });
    const ranged = Number.isFinite(cell.low) && Number.isFinite(cell.high) ? ' (' + fmt(cell.low, 3) + ' to ' + fmt(cell.high, 3) + ')' : '';
    rect.appendChild(chartSvgNode('title', null, fqu('len', cell.z) + ' from the head end: ' + fmt(cell.value, 3) + (unit ? ' ' + unit : '') + ranged));
    svg.appendChild(rect);
  }
  svg.appendChild(chartSvgNode('text', { class: 'ac-quantity', x: AC_MARGIN, y: AC_STRIP_Y - 5 },
    chosen.quantity + (unit ? ' (' + unit + ')' : '') + ' · ' + ft(frame.t) + ' s'));
  view.replaceChildren(svg);

  const withUnit = (v) => fmt(v, 3) + (unit ? ' ' + unit : '');
  legend.replaceChildren(
    el('span', null, withUnit(range.lo)), ' ',
    el('span', { class: 'ac-ramp', style: 'background: linear-gradient(to right, ' + ramp.join(', ') + ')' }), ' ',
    el('span', null, withUnit(range.hi)),
    ...chosen.tags.map((tag) => el('span', { class: 'tag' + (tag.cls ? ' ' + tag.cls : ''), title: tag.tip }, tag.text)));
  const apart = Math.abs(frame.t - t) > AC_FRAME_SLACK
    ? ' Its nearest frame is at ' + ft(frame.t) + ' s; the slider is at ' + ft(t) + ' s.' : '';
  note.textContent = chosen.note(frame) + apart;
}

function bindAlongCore() {
  const select = $('ac-result');
  if (!select || select.dataset.bound) return;
  select.dataset.bound = '1';
  select.addEventListener('change', () => renderAlongCore());
}

registerPart('along-core', { view: 'burn', bind: bindAlongCore });
