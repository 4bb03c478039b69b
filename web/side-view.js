// The liner exposure strip under the 3D burn-back: how long before burnout the
// liner is bare at each station, from the standard simulation and, with an
// erosive prediction, from that prediction too. The record comes from the
// native `liner_exposure` (or from the prediction), fetched once per design.
import { fmt, fqu } from './format.js';
import { $, el, invoke } from './base.js';
import { askParts, tellParts } from './parts.js';
import { S } from './design-state.js';
import { chartSvgNode } from './chart.js';
import { P, predictionShowsErosion } from './prediction-state.js';

const SV_ROW_HEIGHT = 16;
const SV_ROW_GAP = 22;  // the erosion row's top

// The liner cache: the design text it was computed for, its answer (or null
// after an error, with the error's text), and whether a request is running.
const SV = { key: null, answer: null, error: null, busy: false };

// When station i's liner is first uncovered: the earlier of the web burning
// through to it and an open grain end burning past it; null when neither happens.
export function linerUncoveredAt(liner, i) {
  const pick = (list) => (Array.isArray(list) && typeof list[i] === 'number' && Number.isFinite(list[i]) ? list[i] : null);
  const web = pick(liner && liner.exposed_at);
  const end = pick(liner && liner.end_exposed_at);
  if (web === null) return end;
  if (end === null) return web;
  return Math.min(web, end);
}

// Seconds each station's liner is bare before burnout (0 when never uncovered).
function linerExposures(liner) {
  const z = (liner && Array.isArray(liner.z)) ? liner.z : [];
  const burnEnd = Number(liner && liner.burn_end);
  return z.map((_, i) => {
    const at = linerUncoveredAt(liner, i);
    return at === null || !Number.isFinite(burnEnd) ? 0 : Math.max(0, burnEnd - at);
  });
}

// The first station of largest exposure, or null when nothing is exposed.
function linerWorst(exposures) {
  let best = -1;
  for (let i = 0; i < exposures.length; i++) if (exposures[i] > 0 && (best < 0 || exposures[i] > exposures[best])) best = i;
  return best < 0 ? null : best;
}

// The length the strip spans: the last station plus half the last spacing.
function linerSpan(z) {
  if (z.length === 0) return 0;
  if (z.length === 1) return z[0];
  return z[z.length - 1] + (z[z.length - 1] - z[z.length - 2]) / 2;
}

// The strip's cells: rows of { x, width, y, z, d, fill } over a width W, and
// the largest exposure (at least 1e-9) that sets the shades.
function linerStrip(rows, W) {
  const L = Math.max(...rows.map((r) => linerSpan(r.z)));
  const exposures = rows.map((r) => linerExposures(r));
  const max = Math.max(1e-9, ...exposures.flat());
  const xOf = (z) => (L > 0 ? z / L * W : 0);
  const cells = rows.map((liner, row) => liner.z.map((z, i) => {
    const from = i === 0 ? 0 : (liner.z[i - 1] + z) / 2;
    const to = i === liner.z.length - 1 ? L : (z + liner.z[i + 1]) / 2;
    const x = xOf(from);
    const d = exposures[row][i];
    const fill = d > 0
      ? 'color-mix(in srgb, var(--bad, #c4400e) ' + Math.round(15 + 85 * d / max) + '%, var(--panel, #fff))'
      : 'var(--panel, #fff)';
    return { x, width: Math.max(0.5, xOf(to) - x), y: row * SV_ROW_GAP, z, d, fill };
  }));
  return { cells, exposures, max };
}

// The sentences under the strip. method: the prediction's method, or null
// with one row; erosion: whether that prediction shows erosive burning.
function linerSummary(exposures, z, method, erosion) {
  const lines = [];
  const std = exposures[0];
  const worst = linerWorst(std);
  lines.push(worst === null
    ? 'Standard simulation: the propellant covers the liner until burnout everywhere.'
    : 'Standard simulation: the liner is exposed for up to ' + fmt(std[worst], 2) + ' s before burnout, ' + fqu('len', z[0][worst]) + ' from the head end.');
  if (exposures.length < 2) return lines;
  if (!erosion) {
    lines.push(method + ' predicts no erosive burning in this motor, so both halves are the same.');
    return lines;
  }
  const ero = exposures[1];
  const w = linerWorst(ero);
  if (w === null) return lines;
  const stdThere = std[w] || 0;
  let ratio = '';
  if (stdThere > 0.005) ratio = ' (' + fmt(ero[w] / stdThere, 1) + '× the standard simulation\'s ' + fmt(stdThere, 2) + ' s there)';
  else if (!(stdThere > 0)) ratio = ' where the standard simulation keeps it covered';
  lines.push('With erosion (' + method + '): up to ' + fmt(ero[w], 2) + ' s, ' + fqu('len', z[1][w]) + ' from the head end' + ratio +
    '. That is the heat the liner and the case behind it must take.');
  return lines;
}

// The standard liner record of the design on screen, asked for once per
// design text; the cached answer stands in while a request runs.
export function svBaselineLiner() {
  if (!S.motor) return null;
  const key = JSON.stringify(S.motor);
  if (SV.busy || SV.key === key) return SV.answer;
  SV.busy = true;
  invoke('liner_exposure', { motor: JSON.parse(key) }).then(
    (answer) => Object.assign(SV, { key, answer, error: null }),
    (error) => Object.assign(SV, { key, answer: null, error: String(error) }),
  ).then(() => {
    SV.busy = false;
    const view = $('view-burn');
    if (view && !view.hidden && S.sim) {
      tellParts('linerRead');
      renderSideView();
    }
  });
  return SV.answer;
}

// The liner strip.
export function renderSideView() {
  const box = $('side-view');
  if (!box || !S.sim) return;
  const live = askParts('livePrediction');
  const pred = live || P.prediction;
  const method = pred ? String(pred.method || '') : '';
  const rows = pred && pred.liner ? [pred.liner_baseline, pred.liner] : [svBaselineLiner()];
  const usable = (r) => r && Array.isArray(r.z) && r.z.length > 0;
  if (!rows.every(usable)) {
    const parts = [el('p', { class: 'muted' }, 'Liner exposure needs the liner calculation, which did not run for this design.')];
    if (rows.length === 1 && SV.error && SV.key === JSON.stringify(S.motor)) parts.push(el('p', { class: 'muted' }, SV.error));
    box.replaceChildren(...parts);
    return;
  }
  const W = Math.max(480, box.clientWidth || 900);
  const strip = linerStrip(rows, W);
  const svg = chartSvgNode('svg', { viewBox: '0 0 ' + W + ' 38', class: 'liner-strip', role: 'img', 'aria-label': 'Liner exposure along the motor', preserveAspectRatio: 'none' });
  for (const row of strip.cells) {
    for (const c of row) {
      const rect = chartSvgNode('rect', { x: c.x, y: c.y, width: c.width, height: SV_ROW_HEIGHT, style: 'fill: ' + c.fill });
      rect.appendChild(chartSvgNode('title', null, c.d > 0
        ? fqu('len', c.z) + ' from the head end: liner exposed ' + fmt(c.d, 2) + ' s before burnout'
        : fqu('len', c.z) + ': liner covered until burnout'));
      svg.appendChild(rect);
    }
  }
  const two = rows.length > 1;
  const erosion = two && predictionShowsErosion(pred);
  const scale = el('p', { class: 'liner-scale muted' },
    'Rows: standard' + (two ? ', then with erosion' : ''), ' ', el('span', { class: 'liner-swatch' }), ' ',
    '0 to ' + fmt(strip.max, 2) + ' s exposed');
  box.replaceChildren(
    el('p', { class: 'liner-head' }, 'Liner exposed before burnout (darker is longer); hover for the time at each point'),
    svg,
    scale,
    ...linerSummary(strip.exposures, rows.map((r) => r.z), method, erosion).map((t) => el('p', null, t)),
    el('p', { class: 'muted' }, 'The liner counts as exposed from when the web burns through to it, or an open grain end burns past it, whichever is first.'),
  );
}
