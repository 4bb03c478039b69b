// The Studies page while and after a study runs: the progress line, Stop,
// the words above a result, the table of the design found against the design
// now, its thrust curves, the sensitivity check, the ranked comparison, the
// trade-off curve, the sweep chart or map, the constant-flux taper, and
// putting a found design on the Design page as one undo step. Every number
// comes from the study commands; the page words, colours and compares them.
import { U, fromDisp, toDisp, unitSystem } from './units.js';
import { MISSING_TEXT, fmt, fmtIsNumber, fmtList, fq, fqu } from './format.js';
import { $, cssVar, el, invoke, listen } from './base.js';
import { registerPart } from './parts.js';
import { IDENTITY_KEYS, S, beforeChange, changed, deepCopy, stackLengthOf } from './design-state.js';
import { heatMap, lineChart } from './chart.js';
import { renderAll } from './shell.js';
import { grainsIdentical } from './grains.js';
import { errorText } from './file-faults.js';
import { ST, boxValue, chosenVariables, currentVariables, goalProblem, lowerFirst, metricLabel, metricName, metricOf, metricRow, metricText, metricTextUnit, metricToDisp, metricUnit, nowExtras, refreshStudySteps, startThrust, studyDoc, studyErosive, studyForm, studyLivePrediction, studyMethod, studyModel, studyRequest, studyStatus, typedValue } from './studies.js';

const STUDY_REL = 1e-6;
const NEAR_LIMIT = 0.96;
const NEAR_MIN = 1.04;
const ON_TARGET = 0.02;
const EDGE_SHARE = 0.005;
const TAPER_HELD = 1.05;
const CURVE_HEIGHT = 240;
const TRADEOFF_HEIGHT = 300;
const SWEEP_HEIGHT = 340;

const RESULT_ROWS = ['total_impulse', 'avg_thrust', 'peak_thrust', 'burn_time', 'peak_pressure', 'peak_flux', 'propellant_mass', 'throat_diameter'];
const COMPARE_COLUMNS = ['total_impulse', 'avg_thrust', 'propellant_mass', 'peak_pressure', 'peak_flux'];
const SHORT_HEADS = { total_impulse: 'Impulse', avg_thrust: 'Avg thrust', propellant_mass: 'Propellant', peak_pressure: 'Peak pressure', peak_flux: 'Peak flux' };
const CASE_ORDER = ['throat_up', 'throat_down', 'rate_up', 'rate_down', 'density_down', 'cstar_down'];

// The counter of results put on the page: a curve answered for an older one is
// dropped. `curves` holds the thrust curves drawn, `applied` the found design
// as it was put on the Design page (null until it is), `before` the design it
// replaced there, `closing` the status line it replaced.
const STUDY_SHOW = { seq: 0, unlisten: null, bound: false, table: null, curves: null, applied: null, before: null, closing: '' };

// ---------------------------------------------------------------------------
// Words of a result, free of the page.

// The metric a request's goal names: total impulse when it names none.
export function goalMetricOf(request) {
  const o = request && request.objective;
  if (!o) return 'total_impulse';
  if (o.kind === 'maximize' || o.kind === 'minimize') return o.value;
  if ((o.kind === 'closest' || o.kind === 'up_to') && o.value && o.value.metric) return o.value.metric;
  return 'total_impulse';
}

function pointExtras(point) {
  return { start_thrust: point.start_thrust, peak_eps: point.peak_eps, stack_length: point.stack_length };
}

export function pointMetric(key, point) {
  return point ? metricOf(key, point.summary, pointExtras(point)) : null;
}

// The progress line while a study runs, or null when the point has no summary.
function progressLine(payload, request, compare) {
  const best = payload && payload.best;
  if (!best || !best.summary) return null;
  let stage = '';
  if (fmtIsNumber(payload.stages) && fmtIsNumber(payload.stage)) {
    stage = (compare ? 'Grain type ' : 'Search ') + (payload.stage + 1) + ' of ' + payload.stages + ' · ';
  }
  const o = request && request.objective;
  let what;
  if (o && o.kind === 'match_curve' && fmtIsNumber(best.curve_error)) {
    what = 'curve within ' + fmt(best.curve_error * 100, 1) + '%';
  } else {
    const key = goalMetricOf(request);
    what = metricLabel(key).toLowerCase() + ' ' + metricTextUnit(key, pointMetric(key, best));
  }
  return stage + 'Evaluated ' + payload.evaluations + ' designs · best so far ' + (best.summary.designation || MISSING_TEXT) + ', ' + what +
    (best.feasible ? '' : ' (misses a target or limit)');
}

// The targets and limits of `request` that an evaluated point misses, by name
// ("the peak pressure target", "the pressure limit"), in the order the engine
// weighs them; `motor` is the design whose limits count.
function missedItems(point, request, motor) {
  const s = point && point.summary;
  if (!s || !request) return [];
  const limits = (motor && motor.limits) || {};
  const past = (x, limit) => fmtIsNumber(x) && fmtIsNumber(limit) && limit > 0 && x / limit - 1 > 1e-9;
  const out = [];
  if (request.limit_flux && past(s.peak_flux, limits.max_mass_flux)) out.push('the mass flux limit');
  if (request.limit_pressure && past(s.peak_pressure, limits.max_pressure)) out.push('the pressure limit');
  if (request.limit_port_throat && fmtIsNumber(limits.min_port_throat) && fmtIsNumber(s.initial_port_throat) &&
    past(limits.min_port_throat, Math.max(s.initial_port_throat, 1e-9))) out.push('the port-to-throat limit');
  const writesLength = (request.variables || []).some((v) => (v.paths || []).some((p) => /^grains\.\d+\.length$/.test(p)));
  if (writesLength && past(point.stack_length, limits.max_stack_length)) out.push('the case length');
  for (const t of request.targets || []) {
    const x = pointMetric(t.metric, point);
    const below = fmtIsNumber(t.min) && (!fmtIsNumber(x) || (t.min - x) / Math.max(Math.abs(t.min), 1e-12) > 1e-9);
    const above = fmtIsNumber(t.max) && (!fmtIsNumber(x) || (x - t.max) / Math.max(Math.abs(t.max), 1e-12) > 1e-9);
    const name = 'the ' + metricLabel(t.metric).toLowerCase() + ' target';
    if ((below || above || !fmtIsNumber(x)) && !out.includes(name)) out.push(name);
  }
  return out;
}

function upperFirst(text) {
  return text ? text.charAt(0).toUpperCase() + text.slice(1) : text;
}

// "misses the pressure limit and the burn time target", or the general words
// when the point's summary does not say which.
function missesText(point, request, motor) {
  const items = missedItems(point, request, motor);
  return 'misses ' + (items.length ? fmtList(items) : 'a target or limit');
}

// What holds a feasible Most or Least result back: each "<name> (<value> of <limit>)".
function holdingBack(point, request) {
  const s = point.summary || {};
  const limits = (request.motor && request.motor.limits) || {};
  const items = [];
  if (request.limit_pressure && fmtIsNumber(limits.max_pressure) && s.peak_pressure > NEAR_LIMIT * limits.max_pressure) {
    items.push('peak pressure (' + fq('pressure', s.peak_pressure) + ' of ' + fqu('pressure', limits.max_pressure) + ')');
  }
  if (request.limit_flux && fmtIsNumber(limits.max_mass_flux) && s.peak_flux > NEAR_LIMIT * limits.max_mass_flux) {
    items.push('peak mass flux (' + fq('flux', s.peak_flux) + ' of ' + fqu('flux', limits.max_mass_flux) + ')');
  }
  for (const t of request.targets || []) {
    const x = pointMetric(t.metric, point);
    if (!fmtIsNumber(x)) continue;
    const label = metricLabel(t.metric).toLowerCase();
    if (t.min == null && fmtIsNumber(t.max) && x > NEAR_LIMIT * t.max) {
      items.push(label + ' (' + metricText(t.metric, x) + ' of ' + metricTextUnit(t.metric, t.max) + ')');
    } else if (t.max == null && fmtIsNumber(t.min) && x < NEAR_MIN * t.min) {
      items.push(label + ' (' + metricText(t.metric, x) + ', at least ' + metricTextUnit(t.metric, t.min) + ')');
    }
  }
  return items;
}

// The words above a search result, in order; the first says how it went.
function searchNotes(result, request) {
  const best = (result && result.best) || {};
  const n = result && fmtIsNumber(result.evaluations) ? result.evaluations : 0;
  const notes = [];
  if (best.feasible) notes.push('The best of ' + n + ' designs' + (result.stopped ? ' (stopped early)' : '') + ', meeting every target and limit.');
  else if (result && result.draft_feasible) {
    notes.push('The best of ' + n + ' designs. It meets every target and limit at the draft resolution the search runs at, but re-checked at the design\'s own resolution it is just outside one; tighten that target a little to leave margin.');
  } else {
    notes.push('No design in these ranges meets every target and limit. This is the closest of ' + n + '; widen the ranges, vary more, or relax a target or limit.');
  }
  if (result && result.finish_note) notes.push(String(result.finish_note));
  const variables = (request && request.variables) || [];
  const solve = request && request.solve;
  if (solve && variables[solve.variable] && request.targets[solve.target]) {
    notes.push('The ' + variables[solve.variable].label.replace(/ \(fixes the throat\)$/, '').toLowerCase() + ' was solved for each design to hit the ' +
      metricLabel(request.targets[solve.target].metric).toLowerCase() + ' target.');
  }
  const o = (request && request.objective) || {};
  if (o.kind === 'up_to' && o.value) {
    const key = o.value.metric;
    const x = pointMetric(key, best);
    const t = o.value.value;
    if (fmtIsNumber(x) && fmtIsNumber(t)) {
      const unit = metricUnit(key);
      const u = unit ? ' ' + unit : '';
      const label = metricLabel(key).toLowerCase();
      if (Math.abs(x / t - 1) <= ON_TARGET) {
        notes.push('Its ' + label + ', ' + metricText(key, x) + u + ', is on the ' + metricText(key, t) + ' target; of the designs that reach it, this one has the most total impulse.');
      } else {
        notes.push('Its ' + label + ' is ' + metricText(key, x) + u + ', not the ' + metricText(key, t) + ' target: the ranges cannot reach it. Widen them, or vary more.');
      }
    }
  }
  if (o.kind === 'match_curve' && fmtIsNumber(best.curve_error)) {
    notes.push('Its thrust curve is within ' + fmt(best.curve_error * 100, 1) + '% of the target\'s peak thrust, as an RMS difference over the burn.');
  }
  if (best.feasible && (o.kind === 'maximize' || o.kind === 'minimize') && best.summary) {
    const items = holdingBack(best, request);
    if (items.length) notes.push('What stops it going further: ' + fmtList(items) + (items.length > 1 ? ' are' : ' is') + ' at or near the limit.');
  }
  if (best.summary && Array.isArray(best.values)) {
    const edge = [];
    variables.forEach((v, i) => {
      if (solve && solve.variable === i) return;
      const x = best.values[i];
      const width = v.max - v.min;
      if (!fmtIsNumber(x) || !(width > 0)) return;
      if (x - v.min <= EDGE_SHARE * width || v.max - x <= EDGE_SHARE * width) edge.push(v.label.toLowerCase());
    });
    if (edge.length) notes.push('The ' + edge.join(' and the ') + ' ended at the edge of ' + (edge.length > 1 ? 'their ranges' : 'its range') + '; a wider range may do better.');
  }
  return notes;
}

// A design's value at a JSON path; a missing tapered end reads the section's start.
function valueAtPath(motor, path) {
  let node = motor;
  for (const part of path.split('.')) {
    if (node == null) break;
    node = node[/^\d+$/.test(part) ? Number(part) : part];
  }
  if (node == null && /\.end\.[a-z_]+$/.test(path)) return valueAtPath(motor, path.replace(/\.end\.([a-z_]+)$/, '.start.$1'));
  return fmtIsNumber(node) ? node : null;
}

// The unit quantity a result's variable is shown in: grain paths are lengths.
function variableQuantity(v) {
  if (v.paths && v.paths[0] && v.paths[0].startsWith('grains.')) return 'len';
  return v.q || null;
}

function variableText(v, x) {
  const q = variableQuantity(v);
  return q ? fq(q, x) : fmt(x, 0);
}

// Whether every target on the metric holds, within a relative 1e-6.
function targetsHold(key, x, targets) {
  return targets.filter((t) => t.metric === key).every((t) =>
    fmtIsNumber(x) && (t.min == null || x >= t.min * (1 - STUDY_REL)) && (t.max == null || x <= t.max * (1 + STUDY_REL)));
}

// The mark of the Found cell: 'better', 'worse' or ''.
function foundMark(key, now, found, request) {
  const targets = ((request && request.targets) || []).filter((t) => t.metric === key);
  if (targets.length) return targetsHold(key, found, targets) ? 'better' : 'worse';
  const o = request && request.objective;
  if (!o || (o.kind !== 'maximize' && o.kind !== 'minimize') || o.value !== key) return '';
  if (!fmtIsNumber(now) || !fmtIsNumber(found)) return '';
  const change = (found - now) / Math.max(Math.abs(now), 1e-12);
  const wanted = o.kind === 'maximize' ? change : -change;
  if (wanted > STUDY_REL) return 'better';
  if (wanted < -STUDY_REL) return 'worse';
  return '';
}

// The rows of the result table: each metric key with its role.
function resultRowKeys(request, erosiveWin) {
  const rows = RESULT_ROWS.map((key) => ({ key, role: '' }));
  const listed = new Set(RESULT_ROWS);
  const mark = (key, role) => {
    const row = rows.find((r) => r.key === key);
    if (row) {
      if (!row.role) row.role = role;
    } else {
      rows.push({ key, role });
    }
    listed.add(key);
  };
  if (request) {
    const o = request.objective || {};
    if (o.kind !== 'match_curve') mark(goalMetricOf(request), 'goal');
    for (const t of request.targets || []) mark(t.metric, 'target');
  }
  if (erosiveWin && !listed.has('peak_erosive_ratio')) rows.push({ key: 'peak_erosive_ratio', role: '' });
  return rows;
}

// The spread of chart values in decimals: 2 - floor(log10 s), within 0..4.
function spanFmt(values) {
  const list = values.filter(fmtIsNumber);
  if (!list.length) return 2;
  const spread = Math.max(...list) - Math.min(...list);
  if (spread > 0) return Math.min(4, Math.max(0, 2 - Math.floor(Math.log10(spread))));
  return Math.max(...list.map(Math.abs)) >= 100 ? 0 : 2;
}

// The words of a taper's outcome.
function taperNote(summary, target, od) {
  if (summary.peak_flux <= TAPER_HELD * target) {
    return { held: true, note: 'The core reshaped for level mass flux. Check it on the Design page after applying; fewer points are easier to machine.' };
  }
  if (summary.min_aft_port_d >= 0.9 * od) {
    return {
      held: false,
      note: 'The target cannot be held at this Kn: at the nozzle end it needs an aft port of ' + fqu('len', summary.min_aft_port_d) + ', nearly the whole ' +
        fqu('len', od) + ' grain. This is the closest shape; lower the Kn or pressure, or raise the target.',
    };
  }
  return { held: false, note: 'The flux still reaches ' + fqu('flux', summary.peak_flux) + '. This is the closest shape; try more points, a smaller smallest core, or a higher target.' };
}

// The grain counts of a comparison: integers 1 to 20, no repeats; none gives [0].
function compareGrainCounts(text) {
  const counts = [];
  for (const part of String(text == null ? '' : text).split(/[\s,;]+/)) {
    if (!/^\d+$/.test(part)) continue;
    const n = Number(part);
    if (n >= 1 && n <= 20 && !counts.includes(n)) counts.push(n);
  }
  return counts.length ? counts : [0];
}

// ---------------------------------------------------------------------------
// The page.

function colourOf(name, fallback) {
  return (globalThis.document ? cssVar(name) : '') || fallback;
}

function resultArea(id) {
  return globalThis.document ? $(id) : null;
}

function clearResult() {
  for (const id of ['st-chart', 'st-result', 'st-ranking', 'st-curve-chart', 'st-sens-out']) {
    const node = resultArea(id);
    if (node) node.replaceChildren();
  }
  for (const id of ['st-apply', 'st-sens', 'st-empty']) {
    const node = resultArea(id);
    if (node) node.hidden = true;
  }
  ST.shown = null;
  ST.applied = false;
  ST.editedSince = false;
  ST.stopped = false;
  STUDY_SHOW.table = null;
  STUDY_SHOW.curves = null;
  STUDY_SHOW.applied = null;
  STUDY_SHOW.seq += 1;
}

function setRunning(on, closing) {
  ST.running = on;
  const run = resultArea('st-run');
  const stop = resultArea('st-stop');
  if (run) run.disabled = on;
  if (stop) stop.hidden = !on;
  if (!on) studyStatus(closing || '');
  refreshStudySteps();
}

function showStudyError(error) {
  const box = resultArea('st-result');
  if (box) box.replaceChildren(el('div', { class: 'error st-error', role: 'alert' }, errorText(error)));
}

function cell(text, attrs = {}) {
  return el('td', attrs, text);
}

function tableOf(head, rows, attrs = {}) {
  return el('table', { class: 'st-table', ...attrs },
    el('thead', null, el('tr', null, head.map((h) => (h instanceof Node ? h : el('th', null, h))))),
    el('tbody', null, rows));
}

// The Now column's summary: with the live erosive prediction's fields laid
// over the standard ones when the found design is an erosive win.
function nowColumn(erosiveWin) {
  const summary = S.sim && S.sim.summary;
  const live = studyLivePrediction();
  if (erosiveWin && live && summary) return { head: 'Now, erosive', summary: { ...summary, ...live.summary }, extras: nowExtras() };
  return { head: 'Now', summary, extras: nowExtras() };
}

function studyMethodName() {
  const method = studyMethod();
  return method ? method.name : '';
}

// Shows a found design: the words, the table against the design now, the
// variables, the warnings and the curves.
function showStudyResult(found, point, answer, variables, request, notes) {
  ST.result = found;
  STUDY_SHOW.table = { found, point, answer, variables, request, notes };
  drawStudyTable(STUDY_SHOW.table);
  for (const id of ['st-apply', 'st-sens']) {
    const button = resultArea(id);
    if (button) button.hidden = false;
  }
  const sens = resultArea('st-sens-out');
  if (sens) sens.replaceChildren();
  ST.shown = ST.runTab || ST.tab;
  ST.applied = false;
  STUDY_SHOW.curves = null;
  STUDY_SHOW.applied = null;
  const seq = ++STUDY_SHOW.seq;
  showCurves(found, Boolean(point && point.erosive), request, seq);
  refreshStudySteps();
}

// The words, the table against the design now, the variables and the
// warnings of a found design. Drawn again with each new simulation, so the
// Now column is the design on the Design page, also once the found one is
// taken.
function drawStudyTable({ found, point, answer, variables, request, notes }) {
  const erosiveWin = Boolean(point && point.erosive);
  const columns = [nowColumn(erosiveWin), { head: erosiveWin ? 'Found, erosive' : 'Found', summary: point.summary, extras: pointExtras(point), found: true }];
  if (!erosiveWin && answer && answer.with_erosion) columns.push({ head: 'Found, erosive', summary: answer.with_erosion, extras: pointExtras(point), dim: true });
  if (erosiveWin && answer && answer.standard) columns.push({ head: 'Found, standard', summary: answer.standard, extras: { ...pointExtras(point), peak_eps: 1 }, dim: true });

  const head = ['', ...columns.map((c) => el('th', { class: c.dim ? 'dim' : null }, c.head))];
  const rows = [el('tr', null, el('th', null, 'Motor'), columns.map((c) => cell((c.summary && c.summary.designation) || MISSING_TEXT, { class: c.dim ? 'dim' : null })))];
  for (const { key, role } of resultRowKeys(request, erosiveWin)) {
    const name = metricName(key) + (role === 'goal' ? ' · goal' : role === 'target' ? ' · target' : '');
    const values = columns.map((c) => metricOf(key, c.summary, c.extras));
    const row = metricRow(key);
    rows.push(el('tr', { 'data-metric': key }, el('th', { title: row && row.tip ? row.tip : null }, name), columns.map((c, i) => {
      const mark = c.found ? foundMark(key, values[0], values[i], request) : '';
      return cell(metricText(key, values[i]), { class: [c.dim ? 'dim' : '', mark].filter(Boolean).join(' ') || null });
    })));
  }
  const now = S.motor;
  (variables || []).forEach((v, i) => {
    if (v.paths[0] === 'nozzle.throat_d') return;
    const q = variableQuantity(v);
    const x = point.values ? point.values[i] : valueAtPath(found, v.paths[0]);
    rows.push(el('tr', { class: 'st-var-row' }, el('th', null, v.label + (q ? ' (' + U(q).u + ')' : '')),
      cell(variableText(v, valueAtPath(now, v.paths[0]))), cell(variableText(v, x)), columns.slice(2).map(() => cell(''))));
  });

  const warnings = [];
  const tabs = (found && found.propellant && Array.isArray(found.propellant.tabs)) ? found.propellant.tabs : [];
  const lowest = tabs.length ? Math.min(...tabs.map((t) => (fmtIsNumber(t.min_pressure) ? t.min_pressure : 0))) : 0;
  const avg = point.summary && point.summary.avg_pressure;
  if (lowest > 0 && fmtIsNumber(avg) && avg < lowest) {
    warnings.push('Its average pressure, ' + fqu('pressure', avg) + ', is below the ' + fqu('pressure', lowest) +
      ' the burn rate was fitted from, so the burn time is an extrapolation and the motor may burn unevenly. Raise the target Kn or pressure, or test the propellant lower.');
  }
  const limit = now && now.limits ? now.limits.max_pressure : NaN;
  if (!erosiveWin && answer && answer.with_erosion && answer.with_erosion.peak_pressure > limit && !(point.summary.peak_pressure > limit)) {
    warnings.push('With erosive burning (' + studyMethodName() + ') its peak pressure is ' + fqu('pressure', answer.with_erosion.peak_pressure) +
      ', over the limit. Search with erosive burning to allow for it.');
  }

  const words = (notes || []).map((text, i) => el('p', { class: i === 0 && !point.feasible ? 'warn st-note' : i === 0 ? 'st-note' : 'muted small st-note' }, text));
  const box = resultArea('st-result');
  if (box) {
    box.replaceChildren(...words, tableOf(head, rows, { id: 'st-result-table' }), ...warnings.map((w) => el('p', { class: 'warn st-warning' }, w)));
  }
}

// A new simulation of the design on screen: the Now column of a shown result
// follows it, and so does the Now curve of a result on the standard model.
function redrawStudyTable() {
  if (!STUDY_SHOW.table || ST.result !== STUDY_SHOW.table.found) return;
  drawStudyTable(STUDY_SHOW.table);
  const curves = STUDY_SHOW.curves;
  if (curves && !curves.erosiveWin && S.sim && !S.simError) {
    curves.now = thrustPoints(S.sim);
    drawCurves();
  }
}

// The design's record as a study compares it, without the identity of the
// file it came from, which undo and redo keep from the design on screen.
function designText(motor) {
  const copy = { ...motor };
  for (const key of IDENTITY_KEYS) delete copy[key];
  return JSON.stringify(copy);
}

function thrustPoints(answer) {
  return ((answer && answer.steps) || []).map((s) => [s.t, s.thrust]);
}

// The thrust curve of a design as the shown result is drawn: with the Burn
// page's erosive method for an erosive win, else the standard simulation.
function curveOf(motor, erosiveWin) {
  const erosive = erosiveWin ? studyErosive() : null;
  return erosive
    ? invoke('predict_erosive', { motor: deepCopy(motor), method: erosive.method, overrides: erosive.params, run: erosive.run })
    : invoke('simulate', { motor: deepCopy(motor) });
}

// The thrust curves of the design found and of the design now, asked at once.
async function showCurves(found, erosiveWin, request, seq) {
  const box = resultArea('st-curve-chart');
  if (!box || !found || !S.motor) return;
  let answers;
  try {
    answers = await Promise.all([curveOf(found, erosiveWin), curveOf(S.motor, erosiveWin)]);
  } catch (_) {
    return;  // the table stands without the chart
  }
  if (seq !== STUDY_SHOW.seq || ST.result !== found) return;
  STUDY_SHOW.curves = { found: thrustPoints(answers[0]), now: thrustPoints(answers[1]), erosiveWin, request };
  // Taken meanwhile: the design now is the one found.
  if (ST.applied) STUDY_SHOW.curves.now = STUDY_SHOW.curves.found;
  drawCurves();
}

// The Now curve of an erosive win once undo or redo put another design on
// the Design page: the live prediction's when it is of that design, else
// asked for that design alone.
async function followNowCurve(seq) {
  const curves = STUDY_SHOW.curves;
  if (!curves || !curves.erosiveWin) return;
  const live = studyLivePrediction();
  if (live) {
    curves.now = thrustPoints(live);
    drawCurves();
    return;
  }
  const asked = designText(S.motor);
  let answer;
  try {
    answer = await curveOf(S.motor, true);
  } catch (_) {
    return;  // the curve drawn stays
  }
  if (seq !== STUDY_SHOW.seq || STUDY_SHOW.curves !== curves || designText(S.motor) !== asked) return;
  curves.now = thrustPoints(answer);
  drawCurves();
}

function drawCurves() {
  const box = resultArea('st-curve-chart');
  const curves = STUDY_SHOW.curves;
  if (!box || !curves) return;
  const { erosiveWin, request } = curves;
  const series = [
    { name: 'Now', color: colourOf('--muted', '#5b6b82'), dash: '5 4', points: curves.now },
    { name: 'Found', color: colourOf('--series-1', '#2a78d6'), points: curves.found },
  ];
  const o = request && request.objective;
  if (o && o.kind === 'match_curve' && Array.isArray(o.value)) {
    series.push({ name: 'Target', color: colourOf('--series-3', '') || colourOf('--accent', '#f2551b'), dash: '2 3', points: o.value });
  }
  lineChart(box, {
    series, xLabel: 'Time (s)', yLabel: 'Thrust (N)' + (erosiveWin ? ', with erosive burning' : ''),
    fmtX: (x) => fmt(x, 2), fmtY: (y) => fmt(y, 0), height: CURVE_HEIGHT, yZero: true,
  });
}

// ---------------------------------------------------------------------------
// Running.

async function runStudy() {
  if (ST.running || !S.motor) return;
  const motor = deepCopy(S.motor);
  clearResult();
  ST.compare = null;
  ST.tradeoff = null;
  ST.result = null;
  const form = studyForm();
  form.motor = motor;
  const tab = ST.tab;
  ST.runTab = tab;
  if (tab === 'taper') return runTaper(motor);
  const all = currentVariables();
  const chosen = chosenVariables(all, ST.vars, tab);
  if (tab === 'compare') return runCompare(form, chosen);
  if (!chosen.length) return refuse('Tick at least one thing to vary.');
  if (tab === 'sweep') return runSweep(form, chosen);
  const problem = goalProblem(form);
  if (problem) return refuse(problem);
  const request = studyRequest(form, chosen);
  ST.last = request;
  if (tab === 'tradeoff') return runTradeoff(form, request, chosen);
  return runSearch(form, request, chosen);
}

function refuse(message) {
  studyStatus(message);
  refreshStudySteps();
}

async function runCommand(running, call, done) {
  setRunning(true);
  studyStatus(running);
  let closing = '';
  try {
    const answer = await call();
    closing = done(answer) || '';
  } catch (error) {
    showStudyError(error);
  }
  setRunning(false, closing);
}

function runSearch(form, request, chosen) {
  return runCommand(form.model === 'erosive' ? 'Searching with erosive burning…' : 'Searching…',
    () => invoke('study_optimize', { request }),
    (answer) => {
      ST.stopped = Boolean(answer.stopped);
      // Stopped before it evaluated a design: nothing was found to show.
      if (ST.stopped && !answer.evaluations) return showNothingRun(answer.best && answer.best.error);
      showStudyResult(answer.motor, answer.best || {}, answer, chosen, request, searchNotes(answer, request));
      return ST.stopped ? searchStoppedLine(answer.evaluations) : '';
    });
}

function runSweep(form, chosen) {
  if (chosen.length > 2) return refuse('A sweep takes one or two things to vary; untick the rest.');
  const request = studyRequest(form, chosen);
  ST.last = request;
  const count = Math.pow(request.steps, chosen.length);
  return runCommand('Simulating ' + count + ' designs' + (form.model !== 'standard' ? ' with erosive burning' : '') + '…',
    () => invoke('study_sweep', { request }),
    (answer) => {
      const points = Array.isArray(answer && answer.points) ? answer.points : [];
      showSweep(points, chosen, request);
      ST.stopped = Boolean(answer.stopped);
      return ST.stopped ? 'Stopped: ' + answer.simulated + ' of ' + points.length + ' designs simulated.' : points.length + ' designs simulated.';
    });
}

function runTradeoff(form, request, chosen) {
  const kind = request.objective.kind;
  if (kind !== 'maximize' && kind !== 'minimize') return refuse('A trade-off needs a Most or Least goal.');
  const points = Number.parseInt(boxValue('to-points', '6'), 10);
  const tradeoff = {
    base: request,
    against: boxValue('to-metric', 'peak_flux'),
    lower_is_better: boxValue('to-dir', 'lower') === 'lower',
    points: Number.isFinite(points) ? points : 6,
  };
  return runCommand('Tracing the trade-off…',
    () => invoke('study_tradeoff', { request: tradeoff }),
    (answer) => {
      const list = Array.isArray(answer && answer.entries) ? answer.entries : [];
      ST.tradeoff = { points: list, variables: chosen, request, against: tradeoff.against };
      ST.pick = 0;
      ST.stopped = Boolean(answer.stopped);
      if (list.length) showTradeoff();
      else showNothingRun();
      return ST.stopped ? 'Stopped: ' + list.length + ' of ' + answer.searches + ' designs on the curve.' : list.length + ' designs on the curve.';
    });
}

function runCompare(form, chosen) {
  const kinds = [...document.querySelectorAll('#cmp-kinds input[type="checkbox"][data-kind]')].filter((b) => b.checked);
  if (!kinds.length) return refuse('Tick at least one grain type to compare.');
  const problem = goalProblem(form);
  if (problem) return refuse(problem);
  const counts = compareGrainCounts(boxValue('cmp-grains'));
  const candidates = [];
  for (const box of kinds) {
    const countBox = document.querySelector('#cmp-kinds input[data-count="' + box.dataset.kind + '"]');
    const n = countBox ? Number.parseInt(countBox.value, 10) : 0;
    for (const grains of counts) candidates.push({ kind: box.dataset.kind, count: Number.isFinite(n) ? n : 0, grains });
  }
  const base = studyRequest(form, chosen);
  const request = { base, candidates };
  ST.last = request;
  return runCommand('Searching ' + candidates.length + ' grain types…',
    () => invoke('study_compare', { request }),
    (entries) => {
      const list = Array.isArray(entries) ? entries : [];
      ST.compare = { entries: list, base, chosen };
      const first = list.findIndex((e) => e && e.result);
      ST.pick = first < 0 ? 0 : first;
      showCompare();
      ST.stopped = compareStopped(list);
      return compareClosing(list, candidates.length);
    });
}

// Whether Stop cut a comparison short: a search it ended, or a grain type it
// kept from running.
function compareStopped(entries) {
  return entries.some((e) => e && ((e.result && e.result.stopped) || (!e.result && /^Stopped/.test(String(e.error || '')))));
}

// The closing line of a comparison: how many grain types have a result, and
// that it was stopped when a search was cut short or never ran.
function compareClosing(entries, n) {
  const searched = entries.filter((e) => e && e.result).length;
  return (compareStopped(entries) ? 'Stopped: ' : '') + searched + ' of ' + n + ' grain types searched.';
}

// A study Stop ended before it had a design to show: its step says so from
// the status line, with nothing below; gives that line.
function showNothingRun(text) {
  ST.shown = ST.runTab || ST.tab;
  refreshStudySteps();
  return text || '';
}

// The closing line of a search Stop cut short.
function searchStoppedLine(evaluations) {
  const n = fmtIsNumber(evaluations) ? evaluations : 0;
  return 'Stopped after ' + n + (n === 1 ? ' design' : ' designs') + ' evaluated; the search had not finished.';
}

// The closing line of a taper Stop cut short.
function taperStoppedLine(answer) {
  const n = fmtIsNumber(answer.passes) ? answer.passes : 0;
  const passes = n + (n === 1 ? ' pass' : ' passes');
  if (!answer.converged) return 'Stopped after ' + passes + ', before the shape settled.';
  return 'Stopped after ' + passes + ', before the reshaped design was simulated at its own resolution.';
}

async function runTaper(motor) {
  const grain = Number.parseInt(boxValue('tp-grain', '0'), 10) || 0;
  const target = fromDisp('flux', typedValue(boxValue('tp-target')));
  const minCoreD = fromDisp('len', typedValue(boxValue('tp-min')));
  const typed = Number.parseInt(boxValue('tp-points', '8'), 10);
  const points = Number.isFinite(typed) ? typed : 8;
  return runCommand('Shaping the core…', async () => {
    const answer = await invoke('flux_taper', { motor, grain, target, minCoreD, points });
    // The reshaped design, on its own or as the answer's motor beside its summary.
    const shaped = answer && !Array.isArray(answer.grains) && answer.motor ? answer.motor : answer;
    // A stopped taper is answered at once, with the figures its answer has.
    const stopped = Boolean(answer && answer.stopped);
    const sim = stopped ? { summary: answer.summary } : await invoke('simulate', { motor: shaped });
    return { answer, shaped, sim, stopped };
  }, ({ answer, shaped, sim, stopped }) => {
    const summary = (sim && sim.summary) || (stopped ? null : {});
    const od = (shaped.grains && shaped.grains[grain] && shaped.grains[grain].od) || 0;
    const outcome = summary ? taperNote(summary, target, od)
      : { held: false, note: 'Stopped before the reshaped design was simulated, so its figures are not worked out. Run the taper again to finish it.' };
    const point = { summary, values: [], feasible: outcome.held, start_thrust: startThrust(sim && sim.steps), stack_length: stackLengthOf(shaped) };
    showStudyResult(shaped, point, null, [], null, [outcome.note]);
    ST.stopped = stopped;
    return stopped ? taperStoppedLine(answer) : '';
  });
}

function onStudyProgress(payload) {
  if (!ST.running) return;
  const request = ST.last && ST.last.base ? ST.last.base : ST.last;
  const line = progressLine(payload, request, ST.tab === 'compare');
  if (line) {
    studyStatus(line);
    refreshStudySteps();
  }
}

function stopStudy() {
  invoke('study_cancel').catch(() => {});
}

// ---------------------------------------------------------------------------
// Comparison and trade-off.

// A ranking row can be picked by a click, or Enter or Space when focused.
function pickable(row, pick) {
  row.tabIndex = 0;
  row.classList.add('pickable');
  row.addEventListener('click', pick);
  row.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      pick();
    }
  });
}

function compareColumns(base) {
  const o = base.objective || {};
  const cols = [...COMPARE_COLUMNS];
  if ((o.kind === 'maximize' || o.kind === 'minimize') && o.value) {
    const i = cols.indexOf(o.value);
    if (i !== 0) {
      if (i > 0) cols.splice(i, 1);
      cols.unshift(o.value);
    }
  }
  return cols;
}

function showCompare() {
  const data = ST.compare;
  const box = resultArea('st-ranking');
  if (!data || !box) return;
  const cols = compareColumns(data.base);
  const head = ['#', 'Grain type', 'Class', ...cols.map((k) => {
    const unit = metricUnit(k);
    return el('th', { title: metricName(k) }, (SHORT_HEADS[k] || metricLabel(k)) + (unit ? ' (' + unit + ')' : ''));
  }), 'Meets all'];
  const rows = data.entries.map((entry, i) => {
    const result = entry && entry.result;
    if (!result) {
      return el('tr', { class: 'st-failed' }, cell(String(i + 1)), cell(String((entry && entry.label) || '')),
        cell(String((entry && entry.error) || 'No result.'), { colspan: cols.length + 2, class: 'worse' }));
    }
    const best = result.best || {};
    const row = el('tr', { class: i === ST.pick ? 'picked' : null, 'aria-selected': String(i === ST.pick) },
      cell(String(i + 1)), cell(String(entry.label || '')), cell((best.summary && best.summary.designation) || MISSING_TEXT),
      cols.map((k) => cell(metricText(k, pointMetric(k, best)))),
      cell(best.feasible ? 'Yes' : 'No: ' + missesText(best, data.base, result.motor || data.base.motor), { class: best.feasible ? null : 'worse' }));
    pickable(row, () => {
      ST.pick = i;
      showCompare();
    });
    return row;
  });
  box.replaceChildren(el('p', { class: 'muted' }, 'Ranked best first by the goal, among designs meeting every target and limit. Click a row to see it below.'),
    tableOf(head, rows, { id: 'st-ranking-table' }));
  const entry = data.entries[ST.pick];
  if (entry && entry.result) showCompareEntry(entry, data);
}

function showCompareEntry(entry, data) {
  const chosenByPath = new Map(data.chosen.map((v) => [v.paths[0], v]));
  const variables = (entry.variables || []).map((v) => {
    const same = chosenByPath.get(v.paths && v.paths[0]);
    return { ...v, q: same ? same.q : null };
  });
  const request = { ...data.base, variables };
  const solved = data.base.solve ? data.base.variables[data.base.solve.variable] : null;
  const index = solved ? variables.findIndex((v) => v.paths[0] === solved.paths[0]) : -1;
  request.solve = solved && index >= 0 ? { variable: index, target: data.base.solve.target } : null;
  const notes = searchNotes(entry.result, request);
  notes[0] = entry.label + ': ' + lowerFirst(notes[0]);
  showStudyResult(entry.result.motor, entry.result.best || {}, entry.result, variables, request, notes);
}

// Each level placed at (trade-against value, goal value) in display units.
function tradeoffPlot(levels, goal, against) {
  return levels.map((level, i) => {
    const best = level.best || {};
    return {
      i, level,
      x: metricToDisp(against, pointMetric(against, best)),
      y: metricToDisp(goal, pointMetric(goal, best)),
      dominated: Boolean(level.dominated),
    };
  });
}

function showTradeoff() {
  const data = ST.tradeoff;
  const chart = resultArea('st-chart');
  const box = resultArea('st-ranking');
  if (!data || !box) return;
  const request = data.request;
  const goal = goalMetricOf(request);
  const against = data.against;
  const plot = tradeoffPlot(data.points, goal, against);
  const front = plot.filter((p) => !p.dominated && fmtIsNumber(p.x) && fmtIsNumber(p.y)).sort((a, b) => a.x - b.x);
  const beaten = plot.filter((p) => p.dominated);
  const accent = colourOf('--series-1', '#2a78d6');
  const series = [
    { name: 'Best designs', color: accent, points: front.map((p) => [p.x, p.y]) },
    { name: 'Each design', color: accent, marks: true, points: front.map((p) => [p.x, p.y]) },
  ];
  if (beaten.length) series.push({ name: 'Beaten on both counts or over a limit', color: colourOf('--muted', '#5b6b82'), marks: true, points: beaten.map((p) => [p.x, p.y]) });
  const dx = spanFmt(plot.map((p) => p.x));
  const dy = spanFmt(plot.map((p) => p.y));
  if (chart) lineChart(chart, { series, xLabel: metricName(against), yLabel: metricName(goal), fmtX: (x) => fmt(x, dx), fmtY: (y) => fmt(y, dy), height: TRADEOFF_HEIGHT });
  const n = data.points.length;
  const rows = data.points.map((level, i) => {
    const best = level.best || {};
    let remark = '';
    if (!best.feasible) remark = upperFirst(missesText(best, request, level.motor));
    else if (level.dominated) remark = 'Beaten by another';
    else if (i === 0) remark = 'Best ' + metricLabel(goal).toLowerCase();
    else if (i === n - 1) remark = 'Best ' + metricLabel(against).toLowerCase();
    const row = el('tr', { class: [level.dominated ? 'dim' : '', i === ST.pick ? 'picked' : ''].filter(Boolean).join(' ') || null, 'aria-selected': String(i === ST.pick) },
      cell(String(i + 1)), cell(metricText(goal, pointMetric(goal, best))), cell(metricText(against, pointMetric(against, best))),
      cell((best.summary && best.summary.designation) || MISSING_TEXT), cell(remark));
    pickable(row, () => {
      ST.pick = i;
      showTradeoff();
    });
    return row;
  });
  box.replaceChildren(
    el('p', { class: 'muted' }, 'Each point is the best ' + metricLabel(goal).toLowerCase() + ' the search found with the ' + metricLabel(against).toLowerCase() +
      ' held to a level. Pick the compromise you want; click a row to see it below.'),
    tableOf(['#', metricName(goal), metricName(against), 'Class', ''], rows, { id: 'st-tradeoff-table' }));
  const level = data.points[ST.pick];
  if (level && level.motor) {
    const best = level.best || {};
    const note = best.feasible ? 'Design ' + (ST.pick + 1) + ' of ' + n + ' on the curve.'
      : 'Design ' + (ST.pick + 1) + ' ' + missesText(best, request, level.motor) + '.';
    showStudyResult(level.motor, best, null, data.variables, request, [note]);
  }
}

// ---------------------------------------------------------------------------
// Sweep.

function sweepValue(point, key) {
  return point && point.ok && point.summary ? metricToDisp(key, pointMetric(key, point)) : null;
}

function variableDisp(v, x) {
  const q = variableQuantity(v);
  return q ? toDisp(q, x) : x;
}

function variableAxis(v) {
  const q = variableQuantity(v);
  return v.label + (q ? ' (' + U(q).u + ')' : '');
}

// The distinct values in the order they come.
function distinctValues(list) {
  const out = [];
  for (const x of list) if (fmtIsNumber(x) && !out.includes(x)) out.push(x);
  return out;
}

function showSweep(points, chosen, request) {
  const chart = resultArea('st-chart');
  if (!chart) return;
  const key = boxValue('sw-show', 'peak_flux') || 'peak_flux';
  const limits = (request.motor && request.motor.limits) || {};
  if (chosen.length === 1) {
    const v = chosen[0];
    const data = points.map((p) => [variableDisp(v, p.values && p.values[0]), sweepValue(p, key)]);
    const series = [
      { name: metricLabel(key), color: colourOf('--series-1', '#2a78d6'), points: data },
      { name: metricLabel(key), color: colourOf('--series-1', '#2a78d6'), marks: true, points: data },
    ];
    const limit = key === 'peak_flux' ? limits.max_mass_flux : key === 'peak_pressure' ? limits.max_pressure : null;
    const xs = data.map((d) => d[0]).filter(fmtIsNumber);
    if (fmtIsNumber(limit) && xs.length) {
      series.push({ name: 'Limit', color: colourOf('--muted', '#5b6b82'), dash: '5 4', points: [[Math.min(...xs), metricToDisp(key, limit)], [Math.max(...xs), metricToDisp(key, limit)]] });
    }
    lineChart(chart, { series, xLabel: variableAxis(v), yLabel: metricName(key), fmtX: (x) => fmt(x, 2), fmtY: (y) => fmt(y, 2), height: SWEEP_HEIGHT });
  } else {
    const [a, b] = chosen;
    const xs = distinctValues(points.map((p) => p.values && p.values[0]));
    const ys = distinctValues(points.map((p) => p.values && p.values[1]));
    heatMap(chart, {
      xs: xs.map((x) => variableDisp(a, x)), ys: ys.map((y) => variableDisp(b, y)),
      value: (i, j) => sweepValue(points[i * ys.length + j], key),
      xLabel: variableAxis(a), yLabel: variableAxis(b), valueLabel: metricName(key),
      fmtX: (x) => fmt(x, 2), fmtY: (y) => fmt(y, 2), fmtV: (v) => fmt(v, 2),
    });
  }
  const erosive = points.some((p) => p && p.erosive);
  chart.appendChild(el('p', { class: 'muted small st-sweep-note' }, 'Each point is a full burn simulation at draft resolution' +
    (erosive ? ', with erosive burning (' + studyMethodName() + ')' : '') + '. Hover for values.'));
  ST.shown = 'sweep';
}

// ---------------------------------------------------------------------------
// Sensitivity.

function sensitivityLabel(kind, throatStep, rateStep) {
  switch (kind) {
    case 'throat_up': return 'Throat +' + throatStep;
    case 'throat_down': return 'Throat −' + throatStep;
    case 'rate_up': return 'Burn rate +' + fmt(rateStep * 100, 0) + '%';
    case 'rate_down': return 'Burn rate −' + fmt(rateStep * 100, 0) + '%';
    case 'density_down': return 'Density −3% (voids)';
    case 'cstar_down': return 'c* −3%';
    default: return String(kind);
  }
}

function throatStep() {
  return unitSystem() === 'si' ? { m: 0.0001, text: '0.1 mm' } : { m: 0.000127, text: '0.005 in' };
}

async function runSensitivity() {
  if (ST.running || !ST.result) return;
  const model = studyModel();
  const erosive = model === 'standard' ? null : studyErosive();
  const step = throatStep();
  const rate = 0.05;
  const found = ST.result;
  const request = { motor: deepCopy(found), throat_delta: step.m, rate_delta: rate, erosive };
  setRunning(true);
  studyStatus('Checking sensitivity…');
  const out = resultArea('st-sens-out');
  try {
    const answer = await invoke('study_sensitivity', { request });
    if (out) out.replaceChildren(...sensitivityNodes(answer, found, step.text, rate, erosive));
    if (out && typeof out.scrollIntoView === 'function') out.scrollIntoView({ behavior: 'smooth', block: 'nearest' });
  } catch (error) {
    if (out) out.replaceChildren(el('div', { class: 'error st-error', role: 'alert' }, errorText(error)));
  }
  setRunning(false, '');
}

function sensitivityNodes(answer, found, stepText, rate, erosive) {
  const useErosive = Boolean(answer.base_erosive);
  const base = useErosive ? answer.base_erosive : answer.base;
  const limits = (found && found.limits) || {};
  const keys = ['avg_thrust', 'total_impulse', 'burn_time', 'peak_pressure', 'peak_flux'];
  const heads = ['Avg thrust', 'Impulse', 'Burn time', 'Peak pressure', 'Peak flux'];
  const head = ['Change', ...keys.map((k, i) => el('th', { title: metricName(k) }, heads[i])), 'Class'];
  const letter = (s) => String((s && s.designation) || '').charAt(0);
  const rows = [el('tr', null, el('th', null, 'As found'), keys.map((k) => cell(metricTextUnit(k, base && base[k]))), cell((base && base.designation) || MISSING_TEXT))];
  const over = [];
  const byCase = new Map((answer.rows || []).map((r) => [r.case, r]));
  const cases = [...CASE_ORDER.filter((c) => byCase.has(c)), ...(answer.rows || []).map((r) => r.case).filter((c) => !CASE_ORDER.includes(c))];
  for (const kind of cases) {
    const r = byCase.get(kind);
    const label = sensitivityLabel(kind, stepText, rate);
    const s = useErosive ? r.erosive : r.summary;
    if (!s) {
      rows.push(el('tr', null, el('th', null, label), cell(String(r.error || 'Could not be simulated.'), { colspan: keys.length + 1, class: 'worse' })));
      continue;
    }
    if (s.peak_pressure > limits.max_pressure) over.push(label.toLowerCase());
    rows.push(el('tr', null, el('th', null, label), keys.map((k) => {
      const b = base ? base[k] : NaN;
      const change = b === 0 || !fmtIsNumber(b) ? 0 : (s[k] / b - 1) * 100;
      const worse = (k === 'peak_pressure' && s[k] > limits.max_pressure) || (k === 'peak_flux' && s[k] > limits.max_mass_flux);
      return cell((change >= 0 ? '+' : '') + fmt(change, 1) + '%', { title: metricTextUnit(k, s[k]), class: worse ? 'worse' : null });
    }), cell(s.designation || MISSING_TEXT, { class: letter(s) !== letter(base) ? 'worse' : null })));
  }
  const heading = 'Sensitivity' + (useErosive && erosive ? ', with erosive burning (' + studyMethodName() + ')' : '');
  const closing = over.length
    ? el('p', { class: 'warn' }, 'Peak pressure goes over the limit with the ' + over.join(', ') + '. Leave more margin under the pressure limit.')
    : el('p', { class: 'muted' }, 'Peak pressure stays under the limit in every case.');
  return [
    el('h3', null, heading),
    el('p', { class: 'muted small' }, 'Each row changes one thing from the design found, with the throat drilled once at the size the design gives it. Percentages are against the design as found; hover for the values.'),
    tableOf(head, rows, { id: 'st-sens-table' }),
    closing,
  ];
}

// ---------------------------------------------------------------------------
// Applying.

function applyStudyResult() {
  if (!ST.result || ST.running) return;
  const line = resultArea('st-status');
  STUDY_SHOW.closing = line ? line.textContent : '';
  STUDY_SHOW.before = designText(S.motor);
  beforeChange(null);
  S.motor = deepCopy(ST.result);
  S.together = grainsIdentical(S.motor);
  ST.vars = {};
  renderAll();
  changed({ structure: true });
  STUDY_SHOW.applied = designText(S.motor);
  showApplied('applied');
}

const APPLIED_WORDS = {
  applied: 'Applied to the design. Ctrl+Z undoes it.',
  edited: 'Applied to the design, which has been edited since.',
};

// Where the design found stands on the Design page: 'applied' while it is
// there as it was put, Ctrl+Z taking it back; 'edited' once the design has
// been edited after it, Ctrl+Z then taking back the edits first; null when
// undo took it away. While it was applied its buttons are gone and the
// status line says so; the Now curve is the Found one until it is edited.
function showApplied(state) {
  ST.applied = state != null;
  ST.editedSince = state === 'edited';
  for (const id of ['st-apply', 'st-sens']) {
    const button = resultArea(id);
    if (button) button.hidden = ST.applied;
  }
  // A sensitivity check under way writes the status line when it ends.
  if (!ST.running) studyStatus(state ? APPLIED_WORDS[state] : STUDY_SHOW.closing);
  refreshStudySteps();
  const curves = STUDY_SHOW.curves;
  if (state === 'applied' && curves) {
    curves.now = curves.found;
    drawCurves();
  }
}

// The design found, applied, is edited on the Design page.
function followEdit() {
  if (!ST.applied || ST.editedSince || STUDY_SHOW.applied == null) return;
  showApplied('edited');
}

// Undo or redo put the found design on the Design page, took it away, or
// went to one of the edits made after it.
function followUndo() {
  if (STUDY_SHOW.applied == null || !STUDY_SHOW.table || ST.result !== STUDY_SHOW.table.found) return;
  const now = designText(S.motor);
  let state;
  if (now === STUDY_SHOW.applied) state = 'applied';
  else if (now === STUDY_SHOW.before) state = null;
  else state = ST.applied ? 'edited' : null;
  const before = ST.applied ? (ST.editedSince ? 'edited' : 'applied') : null;
  if (state === before) return;
  showApplied(state);
  // The Now curve of a standard result follows the simulation the undo asks for.
  if (state !== 'applied') followNowCurve(STUDY_SHOW.seq);
}

// Once, where the page has the studies view.
function bindStudyResults() {
  if (!studyDoc() || STUDY_SHOW.bound) return;
  STUDY_SHOW.bound = true;
  $('st-run').addEventListener('click', runStudy);
  $('st-stop').addEventListener('click', stopStudy);
  $('st-apply').addEventListener('click', applyStudyResult);
  $('st-sens').addEventListener('click', runSensitivity);
  if (!STUDY_SHOW.unlisten) STUDY_SHOW.unlisten = listen('study-progress', ({ payload }) => onStudyProgress(payload));
}

// After the studies page's own parts: its controls, and forgetting a result
// when another design comes in.
registerPart('study-results', {
  bind: bindStudyResults,
  loaded: () => { if (studyDoc()) clearResult(); },
  edited: followEdit,
  restored: followUndo,
  simulated: redrawStudyTable,
});
