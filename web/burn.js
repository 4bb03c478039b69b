// The Burn page: the standard simulation through the burn, one moment chosen
// with a slider, five charts, and one grain's cross-section burnt back to that
// moment. The liner strip is side-view.js; the 3D burn-back (burn3d.js) asks
// for `burn_field` and reads its byte reply itself. Everything shown comes from
// S.sim and the native side; nothing here computes the motor again.
import { U, fromDisp, toDisp } from './units.js';
import { fmt, fqu, ft, inputNum, setInput } from './format.js';
import { $, cssVar, el, invoke, setTextOf } from './base.js';
import { afterPaint } from './timers.js';
import { askParts, registerPart, tellParts } from './parts.js';
import { S, deepCopy } from './design-state.js';
import { VIRIDIS, chartWidth, lineChart } from './chart.js';
import { BkSteps } from './steps.js';
import { StepWords } from './step-words.js';
import { currentView } from './shell.js';
import { burnMoment } from './burn-moment.js';
import { renderBurn3d } from './burn3d.js';
import { renderSideView } from './side-view.js';
import { BASELINE_NAME, P, predictionShowsErosion } from './prediction-state.js';
import { EI } from './erosive-inputs.js';
import { KIND_NAMES } from './grain-kinds.js';

const XS_CELLS = 180;           // cells across the grain asked of cross_section
const XS_SOLID_RADIUS = 89;     // px, the disc drawn for solid propellant
const XS_LINE_CELLS = 0.9;      // the burning surface is this many cells thick either side
const XS_DASH_SECTORS = 48;     // the erosive line's dashes around the axis
const XS_ORANGE = [242, 85, 27];
const XS_INK = { light: [15, 27, 45], dark: [233, 237, 245] };
const XS_BG = { light: 238, dark: 28 };

// The cross-section's cache: the key it was asked for and the answer or error.
const XS = { key: null, answer: null, error: null, asking: null };

let burnSteps = null;

// ---------------------------------------------------------------- pure parts

// The time at which the flame reaches web w, read from the simulation's steps:
// 0 up to the first step's web, linear in web between steps, the last step's
// time beyond the last web.
function timeAtWeb(steps, w) {
  if (!steps || steps.length === 0) return 0;
  if (w <= steps[0].web) return 0;
  for (let k = 1; k < steps.length; k++) {
    const b = steps[k];
    if (b.web >= w) {
      const a = steps[k - 1];
      const span = b.web - a.web;
      return span > 0 ? a.t + (b.t - a.t) * (w - a.web) / span : b.t;
    }
  }
  return steps[steps.length - 1].t;
}

// The five-stop ramp of the cross-section (the chart component's viridis
// stops), u clamped to 0..0.9999.
function xsRamp(u) {
  const x = Math.min(0.9999, Math.max(0, Number.isFinite(u) ? u : 0)) * (VIRIDIS.length - 1);
  const i = Math.floor(x);
  const f = x - i;
  const a = VIRIDIS[i];
  const b = VIRIDIS[i + 1];
  return [0, 1, 2].map((k) => a[k] + (b[k] - a[k]) * f);
}

function sectionStart(grain, si) {
  let z = 0;
  for (let k = 0; k < si; k++) z += grain.sections[k].length;
  return z;
}

// The middle of the last section whose shape is neither round nor solid (the
// last section when all are), where the core's shape shows.
function defaultCut(grain) {
  const sections = grain.sections || [];
  if (sections.length === 0) return grain.length / 2;
  let si = sections.length - 1;
  for (let k = sections.length - 1; k >= 0; k--) {
    if (sections[k].kind !== 'round' && sections[k].kind !== 'solid') { si = k; break; }
  }
  return sectionStart(grain, si) + sections[si].length / 2;
}

// The last section that starts at or before z.
function sectionAt(grain, z) {
  const sections = grain.sections || [];
  let found = 0;
  let start = 0;
  for (let k = 0; k < sections.length; k++) {
    if (start <= z + 1e-12) found = k;
    start += sections[k].length;
  }
  return found;
}

function kindName(kind) {
  if (KIND_NAMES[kind]) return KIND_NAMES[kind];
  const names = { round: 'Round', star: 'Star', finocyl: 'Finocyl', moon: 'Moon', d_grain: 'D grain', c_slot: 'C-slot', solid: 'Solid' };
  return names[kind] || String(kind);
}

export function sectionLabels(grain) {
  return (grain.sections || []).map((s, k) => (k + 1) + ' · ' + kindName(s.kind) + (s.end ? ' taper' : ''));
}

// Whether the cut at z meets solid propellant (no port at all).
function solidAt(grain, z) {
  const sections = grain.sections || [];
  if (sections.length === 0) return false;
  const si = sectionAt(grain, Math.min(z, 0.99999 * grain.length));
  return sections[si].kind === 'solid';
}

// How far a prediction has burnt at zAbs (m from the motor's head end) at t:
// the station is the first reaching zAbs; its web held at the first and last
// snapshots and linear in time between them. Null without snapshots or stations.
function predictionWebAt(pred, zAbs, t) {
  const stations = pred && pred.stations;
  const snaps = pred && pred.snapshots;
  if (!Array.isArray(stations) || stations.length === 0 || !Array.isArray(snaps) || snaps.length === 0) return null;
  let i = stations.findIndex((s) => s >= zAbs - 1e-12);
  if (i < 0) i = stations.length - 1;
  const first = snaps[0];
  const last = snaps[snaps.length - 1];
  const webOf = (snap) => (snap.web && Number.isFinite(snap.web[i]) ? snap.web[i] : null);
  if (t >= last.t) return { web: webOf(last), burntOut: t > last.t + 1e-9, lastT: last.t, station: i };
  if (t <= first.t) return { web: webOf(first), burntOut: false, lastT: last.t, station: i };
  let k = 1;
  while (k < snaps.length - 1 && snaps[k].t < t) k++;
  const a = snaps[k - 1];
  const b = snaps[k];
  const wa = webOf(a);
  const wb = webOf(b);
  if (wa === null || wb === null) return { web: null, burntOut: false, lastT: last.t, station: i };
  const span = b.t - a.t;
  return { web: span > 0 ? wa + (wb - wa) * (t - a.t) / span : wb, burntOut: false, lastT: last.t, station: i };
}

// The cross-section's pixels, RGBA with y upward (cell row j at pixel row
// n - 1 - j). look: web (the standard web at the moment), timeOf(d), tEnd,
// dark, and erosiveWeb (a number when the erosive line is drawn).
function crossSectionPixels(cells, n, look) {
  const px = new Uint8ClampedArray(n * n * 4);
  const bg = look.dark ? XS_BG.dark : XS_BG.light;
  const ink = look.dark ? XS_INK.dark : XS_INK.light;
  const R = n / 2;  // in cells: the drawing does not depend on the grain's size
  const line = XS_LINE_CELLS * (look.h || 1);
  const tEnd = look.tEnd > 0 ? look.tEnd : 1;
  const erosive = typeof look.erosiveWeb === 'number' && Number.isFinite(look.erosiveWeb) ? look.erosiveWeb : null;
  const sector = 2 * Math.PI / XS_DASH_SECTORS;
  const inside = (i, j) => {
    const x = i + 0.5 - R;
    const y = j + 0.5 - R;
    return x * x + y * y <= R * R;
  };
  const isPort = (i, j) => inside(i, j) && cells[j * n + i] == null;
  const isProp = (i, j) => i >= 0 && j >= 0 && i < n && j < n && inside(i, j) && cells[j * n + i] != null;
  const put = (i, j, c) => {
    const o = ((n - 1 - j) * n + i) * 4;
    px[o] = c[0]; px[o + 1] = c[1]; px[o + 2] = c[2]; px[o + 3] = 255;
  };
  for (let j = 0; j < n; j++) {
    for (let i = 0; i < n; i++) {
      if (!inside(i, j)) continue;  // transparent
      const d = cells[j * n + i];
      if (d == null) {
        const outline = isProp(i - 1, j) || isProp(i + 1, j) || isProp(i, j - 1) || isProp(i, j + 1);
        put(i, j, outline ? ink : [bg, bg + 2, bg + 6]);
        continue;
      }
      const ramp = xsRamp(look.timeOf(d) / tEnd);
      if (erosive !== null && Math.abs(d - erosive) <= line) {
        const angle = Math.atan2(j + 0.5 - R, i + 0.5 - R) + Math.PI;
        if (Math.min(XS_DASH_SECTORS - 1, Math.floor(angle / sector)) % 2 === 0) { put(i, j, ink); continue; }
      }
      if (Math.abs(d - look.web) <= line) put(i, j, XS_ORANGE);
      else if (d <= look.web) put(i, j, ramp.map((c) => 0.28 * c + 0.72 * bg));
      else put(i, j, ramp);
    }
  }
  return px;
}

// ---------------------------------------------------------------- page state

function burnDark() {
  return typeof matchMedia === 'function' && matchMedia('(prefers-color-scheme: dark)').matches;
}

function burnColor(name, fallback) {
  return (globalThis.document ? cssVar(name) : '') || fallback;
}

function burnLive() {
  return askParts('livePrediction');
}

// The prediction the charts draw: the live one, else a live prediction the
// design has moved away from, which stays drawn until its re-run replaces it.
function burnChartPrediction() {
  return burnLive() || (P.live ? P.prediction : null);
}

function erosiveWebAt(gi, z, t) {
  const pred = burnLive();
  if (!predictionShowsErosion(pred) || !S.motor) return null;
  const grains = S.motor.grains || [];
  let zAbs = z;
  for (let k = 0; k < gi && k < grains.length; k++) zAbs += grains[k].length;
  const at = predictionWebAt(pred, zAbs, t);
  return at ? at.web : null;
}

// ---------------------------------------------------------------- the page

// The drawings of the parts below the charts, counted: a pass put off past
// the paint is skipped when another has come first.
export const BURN_BELOW = { seq: 0 };

export function renderBurn() {
  const moment = renderBurnTop();
  if (moment) renderBurnBelow(moment);
}

// The charts now, everything below them once the browser has painted them:
// a new prediction's curves show without waiting for the research panels,
// the cross-section and the liner strip (about as long again as the charts).
export function renderBurnChartsFirst() {
  const moment = renderBurnTop();
  if (!moment) return;
  const seq = BURN_BELOW.seq;
  afterPaint(() => {
    if (seq !== BURN_BELOW.seq) return;  // drawn since
    const view = $('view-burn');
    if (view && !view.hidden && burnHasSim()) renderBurnBelow(burnMoment());
  });
}

// The header, the moment's line and the five charts; the moment, or null
// when there is no simulation to draw.
function renderBurnTop() {
  setTextOf('burn-name', (S.motor && S.motor.name) || '');
  const has = burnHasSim();
  const empty = $('burn-empty');
  const parts = $('burn-parts');
  if (empty) empty.hidden = has;
  if (parts) parts.hidden = !has;
  if (!has) {
    setTextOf('burn-empty-text', S.simError
      ? String(S.simError) + ' Fix it on the Design page.'
      : 'The design has a problem that stops it simulating. Fix it on the Design page.');
    return null;
  }
  bindBurn();
  const moment = burnMoment();
  const snapFlux = moment.snap && Array.isArray(moment.snap.flux) && moment.snap.flux.length > 0 ? Math.max(...moment.snap.flux) : NaN;
  setTextOf('burn-time-label', ft(moment.t) + ' s · web ' + fqu('len', moment.web) + ' · peak flux ' + fqu('flux', snapFlux));
  renderBurnCharts(moment);
  return moment;
}

function burnHasSim() {
  return Boolean(S.motor && S.sim && Array.isArray(S.sim.steps) && S.sim.steps.length > 0);
}

// The research panels, the cross-section, the liner strip and the 3D view.
function renderBurnBelow(moment) {
  BURN_BELOW.seq += 1;
  tellParts('burnDrawing', moment);
  renderCrossSection();
  // The 3D burn-back above the liner strip first, as both show the same moment.
  renderBurn3d();
  renderSideView();
  refreshBurnSteps();
}

// A chart series, or null when it has no points.
function burnSeries(name, color, points, dash) {
  const valid = (points || []).filter((p) => Number.isFinite(p[0]) && Number.isFinite(p[1]));
  return valid.length ? { name, color, points: valid, dash: dash || null } : null;
}

// The series of loaded research results (their styles belong to the research tools).
function burnResultSeries(quantity, scale) {
  const list = askParts('researchSeries');
  if (!Array.isArray(list)) return [];
  const results = (S.motor && S.motor.research) || [];
  const out = [];
  for (const entry of list) {
    const style = entry.style || entry;
    const result = entry.result || results[entry.index];
    const trace = result && result[quantity];
    if (!Array.isArray(trace) || trace.length === 0) continue;
    const s = burnSeries(style.name, style.color, trace.map((p) => [p[0], scale(p[1])]), style.dash);
    if (s) out.push(s);
  }
  return out;
}

function renderBurnCharts(moment) {
  const sim = S.sim;
  const steps = sim.steps;
  const motor = S.motor;
  const limits = motor.limits || {};
  const pred = burnChartPrediction();
  const predicted = predictionShowsErosion(pred) ? pred : null;
  const method = predicted ? String(predicted.method || '') : '';
  const predColor = burnColor('--eb-predict', '#8250c4');
  const c = (k, fb) => burnColor('--series-' + k, fb);
  const muted = burnColor('--muted', '#5b6b82');
  const tLabel = ft(moment.t) + ' s';
  const marker = { x: moment.t, label: tLabel };
  const timeX = (x) => fmt(x, 2);
  const lastT = steps[steps.length - 1].t;
  // Every box is emptied and measured before any is drawn: reading a width
  // after drawing the chart before it would lay the page out again each time.
  const ids = ['chart-thrust', 'chart-pressure', 'chart-flux-t', 'chart-port', 'chart-kn'];
  const boxes = new Map(ids.map((id) => [id, $(id)]).filter(([, box]) => box));
  for (const box of boxes.values()) box.replaceChildren();
  const widths = new Map([...boxes].map(([id, box]) => [id, chartWidth(box)]));
  const draw = (id, desc) => {
    const box = boxes.get(id);
    if (box) lineChart(box, { height: 260, yZero: true, fmtX: timeX, ...desc, width: widths.get(id), series: desc.series.filter(Boolean) });
  };

  const thrustExtra = [
    predicted && burnSeries('Predicted: ' + method, predColor, (predicted.steps || []).map((s) => [s.t, s.thrust]), '7 4'),
    ...burnResultSeries('thrust', (v) => v),
  ].filter(Boolean);
  const baseline = BASELINE_NAME;
  draw('chart-thrust', {
    series: [burnSeries(thrustExtra.length ? baseline : 'Thrust', c(1, '#2a78d6'), steps.map((s) => [s.t, s.thrust])), ...thrustExtra],
    xLabel: 'Time (s)', yLabel: 'Thrust (N)', fmtY: (y) => fmt(y, 0), marker,
  });

  const pd = U('pressure').d;
  const pScale = (v) => toDisp('pressure', v);
  const pPred = predicted && burnSeries('Predicted: ' + method, predColor, (predicted.steps || []).map((s) => [s.t, pScale(s.pressure)]), '7 4');
  const pResults = burnResultSeries('pressure', pScale);
  const others = Boolean(pPred) || pResults.length > 0;
  draw('chart-pressure', {
    series: [
      burnSeries(others ? 'Chamber pressure: ' + baseline : 'Chamber pressure', others ? c(1, '#2a78d6') : c(2, '#eb6834'), steps.map((s) => [s.t, pScale(s.pressure)])),
      pPred,
      burnSeries('Limit', muted, [[0, pScale(limits.max_pressure)], [lastT, pScale(limits.max_pressure)]]),
      ...pResults,
    ],
    xLabel: 'Time (s)', yLabel: 'Pressure (' + U('pressure').u + ')', fmtY: (y) => fmt(y, pd), marker,
  });

  const stations = Array.isArray(sim.stations) ? sim.stations : [];
  const len = (v) => toDisp('len', v);
  const lenX = (x) => fmt(x, U('len').d > 1 ? 1 : 0);
  const snap = moment.snap;
  const first = sim.snapshots && sim.snapshots[0];
  const along = (s, key) => (s && Array.isArray(s[key]) ? stations.map((z, k) => [len(z), s[key][k]]) : []);
  const lastZ = stations.length ? stations[stations.length - 1] : 0;
  const flux = (v) => toDisp('flux', v);
  draw('chart-flux-t', {
    series: [
      burnSeries('At ' + tLabel, c(2, '#eb6834'), snap ? [[0, 0], ...along(snap, 'flux').map((p) => [p[0], flux(p[1])])] : []),
      burnSeries('Limit', muted, [[0, flux(limits.max_mass_flux)], [len(lastZ), flux(limits.max_mass_flux)]]),
    ],
    xLabel: 'Distance from head end (' + U('len').u + ')', yLabel: 'Mass flux (' + U('flux').u + ')',
    fmtX: lenX, fmtY: (y) => fmt(y, U('flux').d),
  });

  draw('chart-port', {
    series: [
      burnSeries('At ' + tLabel, c(3, '#23875a'), along(snap, 'port_d').map((p) => [p[0], len(p[1])])),
      burnSeries('At ignition', c(1, '#2a78d6'), along(first, 'port_d').map((p) => [p[0], len(p[1])])),
    ],
    xLabel: 'Distance from head end (' + U('len').u + ')', yLabel: 'Port diameter, equivalent round (' + U('len').u + ')',
    fmtX: lenX, fmtY: (y) => fmt(y, U('len').d),
  });

  draw('chart-kn', {
    series: [burnSeries('Kn', c(4, '#8250c4'), steps.map((s) => [s.t, s.kn]))],
    xLabel: 'Time (s)', yLabel: 'Kn', fmtY: (y) => fmt(y, 0), marker,
  });
}

// ---------------------------------------------------------------- cross-section

function xsFillOptions(select, labels) {
  const now = Array.from(select.options).map((o) => o.textContent);
  if (now.length === labels.length && now.every((t, k) => t === labels[k])) return;
  const keep = select.value;
  select.replaceChildren(...labels.map((text, k) => el('option', { value: String(k) }, text)));
  if (Number(keep) < labels.length) select.value = keep;
}

function renderCrossSection() {
  const grains = (S.motor && S.motor.grains) || [];
  const gSelect = $('xs-grain');
  const sSelect = $('xs-section');
  const box = $('xs-z');
  const canvas = $('xs-canvas');
  const legend = $('xs-legend');
  if (!gSelect || !sSelect || !box || !canvas || !legend) return;
  if (gSelect.options.length !== grains.length) {
    const keep = Number(gSelect.value) || 0;
    gSelect.replaceChildren(...grains.map((_, k) => el('option', { value: String(k) }, 'Grain ' + (k + 1))));
    gSelect.value = String(Math.min(keep, Math.max(0, grains.length - 1)));
  }
  if (grains.length === 0) {
    legend.replaceChildren('The design has no grain to cut.');
    clearCanvas(canvas);
    return;
  }
  const gi = Math.min(Math.max(0, Number(gSelect.value) || 0), grains.length - 1);
  if (String(gi) !== gSelect.value) gSelect.value = String(gi);
  const grain = grains[gi];
  xsFillOptions(sSelect, sectionLabels(grain));

  let z = box.value.trim() === '' ? NaN : fromDisp('len', Number(box.value));
  if (!Number.isFinite(z) || z < 0 || z > grain.length) {
    z = defaultCut(grain);
    setInput(box, 'len', z);
  }
  sSelect.value = String(sectionAt(grain, z));

  const where = 'Grain ' + (gi + 1) + ', ' + fqu('len', z) + ' from its head end';
  if (solidAt(grain, z)) {
    XS.key = null;
    drawSolidDisc(canvas);
    legend.replaceChildren(where + ', is solid propellant here. It burns only from the end face moving up from the nozzle end, which this view leaves out; pick a point in the cone or hole to see its burnback.');
    return;
  }

  const key = JSON.stringify({ gi, z, grain });
  if (key !== XS.key) {
    if (XS.asking !== key) askCrossSection(key, gi, z);
    legend.replaceChildren('Working out the cross-section…');
    return;
  }
  if (XS.error !== null) {
    clearCanvas(canvas);
    legend.replaceChildren(XS.error);
    return;
  }
  drawCrossSection(canvas, legend, grain, gi, z, where);
}

function askCrossSection(key, gi, z) {
  XS.asking = key;
  // Only the answer for the cut last asked for is kept: an older one that
  // arrives late would show another grain or position.
  const keep = (answer, error) => {
    if (XS.asking !== key) return false;
    Object.assign(XS, { key, answer, error, asking: null });
    return true;
  };
  invoke('cross_section', { motor: deepCopy(S.motor), grain: gi, z, n: XS_CELLS }).then(
    (answer) => keep(answer, null),
    (error) => keep(null, String(error)),
  ).then((kept) => {
    if (!kept) return;
    const view = $('view-burn');
    if (view && !view.hidden && S.sim) renderCrossSection();
  });
}

function clearCanvas(canvas) {
  const ctx = canvas.getContext ? canvas.getContext('2d') : null;
  if (ctx) ctx.clearRect(0, 0, canvas.width, canvas.height);
}

function drawSolidDisc(canvas) {
  canvas.width = 180;
  canvas.height = 180;
  const ctx = canvas.getContext ? canvas.getContext('2d') : null;
  if (!ctx) return;
  ctx.clearRect(0, 0, 180, 180);
  ctx.fillStyle = burnColor('--prop', '#d9c7a3');
  ctx.beginPath();
  ctx.arc(90, 90, XS_SOLID_RADIUS, 0, 2 * Math.PI);
  ctx.fill();
}

function drawCrossSection(canvas, legend, grain, gi, z, where) {
  const answer = XS.answer || {};
  const n = Number(answer.n) || 0;
  const cells = Array.isArray(answer.cells) ? answer.cells : [];
  if (n <= 0 || cells.length !== n * n) {
    clearCanvas(canvas);
    legend.replaceChildren('The cross-section came back without its cells; change the cut to ask again.');
    return;
  }
  const sim = S.sim;
  const moment = burnMoment();
  const h = grain.od / n;
  const tEnd = sim.steps[sim.steps.length - 1].t;
  const pred = burnLive();
  const erosive = predictionShowsErosion(pred) ? erosiveWebAt(gi, z, moment.t) : null;
  const px = crossSectionPixels(cells, n, {
    web: moment.web, h, tEnd, dark: burnDark(), erosiveWeb: erosive,
    timeOf: (d) => timeAtWeb(sim.steps, d),
  });
  if (canvas.width !== n) canvas.width = n;
  if (canvas.height !== n) canvas.height = n;
  const ctx = canvas.getContext ? canvas.getContext('2d') : null;
  if (ctx) {
    const image = ctx.createImageData(n, n);
    image.data.set(px);
    ctx.putImageData(image, 0, 0);
  }

  const parts = [where + '. The outline is the core as cast. Colour shows when the flame reaches each point: faded where it has already burnt, and the orange line is the burning surface at ' + ft(moment.t) + ' s' +
    (erosive !== null ? ' without erosive burning' : '') + '.'];
  const ramp = el('div', { class: 'ramp-row' }, el('span', null, '0 s'), el('span', { class: 'ramp' }), el('span', null, ft(tEnd) + ' s'));
  const nodes = [el('p', null, parts[0]), ramp];
  if (erosive !== null) {
    let zAbs = z;
    for (let k = 0; k < gi; k++) zAbs += S.motor.grains[k].length;
    const at = predictionWebAt(pred, zAbs, moment.t);
    const tail = at && at.burntOut ? ' The erosive prediction has burnt out by ' + ft(moment.t) + ' s; this is its last moment, at ' + ft(at.lastT) + ' s.' : '';
    nodes.push(el('p', null, el('b', null, 'Dashed line: '),
      'the burning surface with erosive burning (' + String(pred.method || '') + ') at the same moment, ' + fqu('len', erosive) + ' burnt here against ' + fqu('len', moment.web) + ' without.' + tail));
  }
  nodes.push(el('p', { class: 'muted' }, 'This view burns the slice on its own, leaving out burning from the faces and from the core either side of it.'));
  legend.replaceChildren(...nodes);
}

// ---------------------------------------------------------------- steps

function burnStepFacts() {
  const sim = S.sim;
  const summary = sim && sim.summary;
  const facts = {
    motor: summary ? summary.designation || '' : '',
    burnTime: summary ? ft(summary.burn_time) + ' s' : '',
    peakPressure: summary ? fqu('pressure', summary.peak_pressure) : '',
    method: '', computes: false, missing: null,
    predicted: false, predictedPeak: '',
    hardwareYours: false, refDesign: '', refBlockers: null,
    results: ((S.motor && S.motor.research) || []).length,
  };
  if (P) {
    const entry = (P.methods || []).find((m) => m.code === P.method) || null;
    if (P.method) facts.method = (entry && entry.name) || P.method;
    facts.computes = Boolean(entry) && entry.computes !== false;
  }
  // The checklist counts what is missing only for the method it was made for.
  if (EI.data && EI.data.readiness &&
      EI.data.readiness.method === P.method && typeof EI.data.readiness.missing_count === 'number') {
    facts.missing = EI.data.readiness.missing_count;
  }
  const pred = burnLive();
  if (pred) {
    facts.predicted = true;
    facts.predictedPeak = pred.summary ? fqu('pressure', pred.summary.peak_pressure) : '';
  }
  Object.assign(facts, askParts('referenceStanding'));
  return facts;
}

export function refreshBurnSteps() {
  if (burnSteps && S.motor && S.sim) burnSteps.refresh();
}

function burnPartOf(id) {
  const node = $(id);
  const card = node && node.closest ? node.closest('section.step') : null;
  const m = card && /^burn-step-(\d+)$/.exec(card.id);
  return m ? { node, part: Number(m[1]) } : null;
}

export function openBurnPartOf(id) {
  const found = burnPartOf(id);
  if (found && burnSteps) burnSteps.setOpen(found.part, true);
  return found;
}

export function gotoBurnPart(id) {
  const found = openBurnPartOf(id);
  if (found && typeof found.node.scrollIntoView === 'function') found.node.scrollIntoView({ behavior: 'smooth', block: 'start' });
}

// ---------------------------------------------------------------- wiring

function bindBurn() {
  if (burnSteps || !$('burn-stepbar')) return;
  burnSteps = BkSteps.page({
    bar: 'burn-stepbar',
    prefix: 'burn-step',
    label: 'The five parts of the Burn page',
    open: [1, 2, 3],
    read: () => StepWords.burn(burnStepFacts()),
    onopen: () => { if (currentView() === 'burn') renderBurn(); },
  });
  const slider = $('burn-time');
  if (slider) slider.addEventListener('input', () => renderBurn());
  const grain = $('xs-grain');
  if (grain) grain.addEventListener('change', () => { $('xs-z').value = ''; renderCrossSection(); });
  const box = $('xs-z');
  if (box) box.addEventListener('input', () => renderCrossSection());
  const section = $('xs-section');
  if (section) {
    section.addEventListener('change', () => {
      const grains = (S.motor && S.motor.grains) || [];
      const g = grains[Math.min(Number($('xs-grain').value) || 0, grains.length - 1)];
      const si = Number(section.value);
      if (!g || !g.sections || !g.sections[si]) return;
      const z = sectionStart(g, si) + g.sections[si].length / 2;
      $('xs-z').value = inputNum(toDisp('len', z), U('len').d);
      renderCrossSection();
    });
  }
}

registerPart('burn', {
  view: 'burn',
  bind: bindBurn,
  shown: renderBurn,
  simulated: () => { if (currentView() === 'burn') renderBurn(); },
  resized: () => { if (currentView() === 'burn') renderBurn(); },
  burnTimeMoved: renderBurn,
});
