// The Studies page before a study runs: the kind of study, the goal, the
// targets and limits, the burn model and what may vary, gathered into the
// request the native study commands take. The engine searches; the page only
// words the request and checks that it makes sense before sending it.
// Running and reading results is study-results.js.
import { U, fromDisp, toDisp } from './units.js';
import { MISSING_TEXT, fmt, fmtIsNumber, fqu, inputNum, setInput } from './format.js';
import { $, el, labelUnits, setTextOf } from './base.js';
import { askParts, registerPart } from './parts.js';
import { S, deepCopy, stackLengthOf } from './design-state.js';
import { BkSteps } from './steps.js';
import { StepWords } from './step-words.js';
import { P } from './prediction-state.js';
import { eiRun } from './eb-checklist.js';
import { KIND_FIELDS, fieldTip } from './grain-kinds.js';
import { grainsIdentical } from './grains.js';
import { errorText } from './file-faults.js';

// The state of the page, kept for the open design (see the fields' uses).
export const ST = {
  tab: 'optimize',
  vars: {},          // key: { on, min, max } in SI
  targets: [],       // { metric, op, a, b, tol }, values in SI
  running: false,
  result: null,      // the design found, a whole motor record
  compare: null,
  tradeoff: null,
  pick: 0,
  last: null,
  shown: null,
  applied: false,
  editedSince: false,  // the design was edited after the found one was applied
  stopped: false,    // Stop cut the study on the page short
  runTab: null,      // the kind of study the last run was of
  steps: null,       // the step layout, once bound
  bound: false,
  grainCount: -1,    // the taper's grain list is rebuilt when this changes
};

const STUDY_TABS = {
  optimize: 'Find the best',
  compare: 'Compare grain types',
  tradeoff: 'Trade-off',
  sweep: 'Sweep',
  taper: 'Constant-flux taper',
};

const GOAL_DIRECTIONS = {
  maximize: 'Most',
  minimize: 'Least',
  closest: 'Closest to',
  up_to: 'Up to, not over',
  match_curve: 'Match a thrust curve',
};

// The results a goal or a target can name, in the engine's order. `q` a unit
// quantity of the page; else `unit` with `scale` from SI and `d` decimals.
const METRICS = [
  { key: 'total_impulse', label: 'Total impulse', unit: 'N·s', d: 0, solve: false },
  { key: 'avg_thrust', label: 'Average thrust', unit: 'N', d: 0, solve: true },
  { key: 'peak_thrust', label: 'Peak thrust', unit: 'N', d: 0, solve: true },
  { key: 'start_thrust', label: 'Thrust in the first 0.25 s', unit: 'N', d: 0, solve: true, tip: 'Average thrust over the first quarter second: what the motor gives off the rail.' },
  { key: 'burn_time', label: 'Burn time', unit: 's', d: 2, solve: true },
  { key: 'peak_pressure', label: 'Peak pressure', q: 'pressure', solve: true },
  { key: 'avg_pressure', label: 'Average pressure', q: 'pressure', solve: true },
  { key: 'peak_flux', label: 'Peak mass flux', q: 'flux', solve: true },
  { key: 'propellant_mass', label: 'Propellant', q: 'mass', solve: false },
  { key: 'volume_loading', label: 'Volume loading', unit: '%', scale: 100, d: 1, solve: false },
  { key: 'isp', label: 'Specific impulse', unit: 's', d: 0, solve: false },
  { key: 'initial_kn', label: 'Starting Kn', d: 0, solve: true },
  { key: 'peak_kn', label: 'Peak Kn', d: 0, solve: true },
  { key: 'port_throat', label: 'Port-to-throat', d: 2, solve: true },
  { key: 'peak_to_average', label: 'Peak over average thrust', d: 2, solve: false, tip: '1 is a perfectly flat thrust curve.' },
  { key: 'peak_erosive_ratio', label: 'Peak erosive ratio', d: 3, solve: false, tip: 'How much faster the propellant burns than its burn rate law at the worst point: 1 is no erosive burning. Needs the erosive burn model.' },
  { key: 'throat_diameter', label: 'Throat diameter', q: 'len', solve: false },
  { key: 'stack_length', label: 'Grain stack length', q: 'len', solve: false },
];

const TARGET_OPS = { at_most: 'at most', at_least: 'at least', about: 'about', between: 'between' };

// A pasted or loaded thrust curve is a few kilobytes; anything far larger is not one.
const CURVE_FILE_MAX_BYTES = 1 << 20;
// "Use this design's curve" thins the burn to about this many points.
const CURVE_POINTS = 60;
const START_THRUST_S = 0.25;

// ---------------------------------------------------------------------------
// Metrics.

export function metricRow(key) {
  return METRICS.find((m) => m.key === key) || null;
}

export function metricUnit(key) {
  const m = metricRow(key);
  if (!m) return '';
  return m.q ? U(m.q).u : m.unit || '';
}

function metricDecimals(key) {
  const m = metricRow(key);
  if (!m) return 2;
  if (m.q) return U(m.q).d;
  return m.d == null ? 2 : m.d;
}

export function metricToDisp(key, v) {
  const m = metricRow(key);
  if (!m || !fmtIsNumber(v)) return NaN;
  return m.q ? toDisp(m.q, v) : v * (m.scale || 1);
}

function metricFromDisp(key, v) {
  const m = metricRow(key);
  if (!m || !fmtIsNumber(v)) return NaN;
  return m.q ? fromDisp(m.q, v) : v / (m.scale || 1);
}

export function metricLabel(key) {
  const m = metricRow(key);
  return m ? m.label : key;
}

// "Total impulse (N·s)"; a metric without a unit is its label alone.
export function metricName(key) {
  const unit = metricUnit(key);
  return metricLabel(key) + (unit ? ' (' + unit + ')' : '');
}

// The value in the chosen unit with the metric's decimals; "–" when missing.
export function metricText(key, v) {
  if (!fmtIsNumber(v)) return MISSING_TEXT;
  return fmt(metricToDisp(key, v), metricDecimals(key));
}

export function metricTextUnit(key, v) {
  const unit = metricUnit(key);
  const text = metricText(key, v);
  return unit && text !== MISSING_TEXT ? text + ' ' + unit : text;
}

export function lowerFirst(text) {
  const t = String(text == null ? '' : text);
  return t.charAt(0).toLowerCase() + t.slice(1);
}

// A metric's value from a simulation summary and the extras an evaluated
// design carries (start_thrust, peak_eps, stack_length); null without a summary.
export function metricOf(key, summary, extras) {
  if (!summary) return null;
  const x = extras || {};
  const num = (v) => (fmtIsNumber(v) ? v : null);
  switch (key) {
    case 'start_thrust': return num(x.start_thrust);
    case 'stack_length': return num(x.stack_length);
    case 'port_throat': return num(summary.initial_port_throat);
    case 'peak_to_average': return fmtIsNumber(summary.peak_thrust) && fmtIsNumber(summary.avg_thrust) ? summary.peak_thrust / Math.max(summary.avg_thrust, 1e-9) : null;
    case 'peak_erosive_ratio': return fmtIsNumber(x.peak_eps) ? x.peak_eps : 1;
    case 'throat_diameter': return num(summary.throat_d);
    default: return num(summary[key]);
  }
}

// The average thrust over the first quarter second of the burn, by
// trapezoids over the time steps, the step crossing 0.25 s cut there.
export function startThrust(steps) {
  if (!Array.isArray(steps) || steps.length === 0) return null;
  let area = 0;
  let span = 0;
  for (let i = 1; i < steps.length; i++) {
    const a = steps[i - 1];
    const b = steps[i];
    if (a.t >= START_THRUST_S) break;
    let tb = b.t;
    let fb = b.thrust;
    if (b.t > START_THRUST_S) {
      const share = (START_THRUST_S - a.t) / Math.max(b.t - a.t, 1e-12);
      fb = a.thrust + share * (b.thrust - a.thrust);
      tb = START_THRUST_S;
    }
    const dt = tb - a.t;
    if (!(dt > 0)) continue;
    area += 0.5 * (a.thrust + fb) * dt;
    span += dt;
  }
  return span > 0 ? area / span : steps[0].thrust;
}

// The live erosive prediction of the Burn page for the design on screen, or null.
export function studyLivePrediction() {
  const live = askParts('livePrediction');
  return live && live.summary ? live : null;
}

// The extras of the design on screen, beside its current simulation.
export function nowExtras() {
  const live = studyLivePrediction();
  return {
    start_thrust: S.sim ? startThrust(S.sim.steps) : null,
    peak_eps: live && fmtIsNumber(live.summary.peak_eps) ? live.summary.peak_eps : 1,
    stack_length: stackLengthOf(S.motor),
  };
}

// ---------------------------------------------------------------------------
// What may vary.

const STUDY_WHOLE_KINDS = ['d_grain', 'c_slot'];
const SAME_VALUE_M = 1e-9;

function dimRange(kind, key, v, D) {
  if (kind === 'd_grain' || (kind === 'c_slot' && key === 'offset')) {
    return [Math.max(v - 0.2 * D, -0.45 * D), Math.min(v + 0.2 * D, 0.45 * D)];
  }
  if (kind === 'c_slot') return [Math.max(0.6 * v, 0.04 * D), Math.min(1.4 * v, 0.8 * D)];
  // A value of 0 (a centred moon core's offset) has no range by the rule
  // below; a moon at offset 0 is a round core, so its range starts off the axis.
  if (!(v > 0)) return [0.05 * D, 0.2 * D];
  return [Math.max(0.6 * v, 0.05 * D), Math.min(1.4 * v, 0.9 * D)];
}

function varDims(kind) {
  return (KIND_FIELDS[kind] || []).filter((f) => !f.whole);
}

function sectionValue(sec, which, key) {
  const side = sec && sec[which];
  return side && fmtIsNumber(side[key]) ? side[key] : 0;
}

// The value a section ends with: its end when tapered, else its start.
function sectionEndValue(sec, key) {
  return sec.end ? sectionValue(sec, 'end', key) : sectionValue(sec, 'start', key);
}

// Whether section `next` starts where `sec` leaves off, so one variable moves both.
function carriesInto(sec, next, key) {
  if (!next || next.kind !== sec.kind) return false;
  if (!sec.end && !STUDY_WHOLE_KINDS.includes(sec.kind)) return false;
  return Math.abs(sectionEndValue(sec, key) - sectionValue(next, 'start', key)) <= SAME_VALUE_M;
}

// The variables of one grain, with paths into grain gi.
function grainVariables(g, gi, group, fanned, limits) {
  const list = [];
  const base = 'grains.' + gi + '.sections.';
  const sections = g.sections || [];
  const D = g.od;
  const several = sections.length > 1;
  const carried = new Map();  // "s.key": the variable that holds section s's start
  sections.forEach((sec, s) => {
    const suffix = several ? ', section ' + (s + 1) : '';
    const next = sections[s + 1];
    for (const field of varDims(sec.kind)) {
      const key = field.key;
      const startV = sectionValue(sec, 'start', key);
      const cone = sec.kind === 'round' && key === 'core_d' && startV === 0;
      let startVar = carried.get(s + '.' + key) || null;
      if (!startVar && !cone) {
        const [min, max] = dimRange(sec.kind, key, startV, D);
        startVar = {
          label: field.label + (sec.end ? ' at head end' : '') + suffix,
          paths: [base + s + '.start.' + key], value: startV, min, max, q: 'len', tip: fieldTip(sec.kind, key) || '',
        };
        list.push(startVar);
      }
      let endVar = startVar;
      if (sec.end) {
        const endV = sectionValue(sec, 'end', key);
        const [min, max] = dimRange(sec.kind, key, endV, D);
        // A straight section of the same kind following at the same value
        // follows this end too, so that varying it opens no step.
        const meets = carriesInto(sec, next, key);
        endVar = {
          label: meets ? field.label + ' where sections ' + (s + 1) + ' and ' + (s + 2) + ' meet'
            : (cone ? 'Cone diameter' : field.label) + ' at nozzle end' + suffix,
          paths: [base + s + '.end.' + key], value: endV, min, max, q: 'len', tip: fieldTip(sec.kind, key) || '',
        };
        list.push(endVar);
      }
      if (endVar && carriesInto(sec, next, key)) {
        endVar.paths.push(base + (s + 1) + '.start.' + key);
        carried.set((s + 1) + '.' + key, endVar);
      }
    }
    if (next) {
      const both = (sec.length || 0) + (next.length || 0);
      list.push({
        label: 'Length of section ' + (s + 1), paths: [base + s + '.length'], value: sec.length, min: 0.1 * both, max: 0.9 * both, q: 'len',
        tip: 'Moves where sections ' + (s + 1) + ' and ' + (s + 2) + ' meet; the grain keeps its length.',
      });
    }
  });
  const caseHeld = limits && fmtIsNumber(limits.max_stack_length) ? ' The stack is held to the case\'s length.' : '';
  list.push({
    label: fanned ? 'Length of each grain' : 'Grain length', paths: ['grains.' + gi + '.length'], value: g.length,
    min: 0.6 * g.length, max: 1.4 * g.length, q: 'len', tip: 'Stretches the grain, with its sections in proportion.' + caseHeld,
  });
  list.push({
    label: fanned ? 'Outside diameter of each grain' : 'Outside diameter', paths: ['grains.' + gi + '.od'], value: g.od,
    min: 0.85 * g.od, max: 1.0 * g.od, q: 'len', tip: 'The propellant\'s outside diameter: smaller for a thicker liner or casting tube.',
  });
  for (const v of list) v.group = group;
  return list;
}

// Every grain path written once per grain of the stack.
function fanOut(paths, count) {
  const out = [];
  for (const p of paths) for (let g = 0; g < count; g++) out.push(p.replace(/^grains\.0\./, 'grains.' + g + '.'));
  return out;
}

// The settings a study may vary for this design, grain by grain, then the nozzle.
// `summary` is the design's current simulation summary, or null.
function studyVariables(motor, summary) {
  if (!motor) return [];
  const grains = motor.grains || [];
  const limits = motor.limits || {};
  let list = [];
  if (grains.length >= 2 && grainsIdentical(motor)) {
    list = grainVariables(grains[0], 0, 'Every grain (' + grains.length + ')', true, limits)
      .map((v) => ({ ...v, paths: fanOut(v.paths, grains.length) }));
  } else {
    grains.forEach((g, gi) => {
      list.push(...grainVariables(g, gi, grains.length > 1 ? 'Grain ' + (gi + 1) : 'Core', false, limits));
    });
  }
  const nozzle = motor.nozzle || {};
  const sizing = nozzle.sizing || { mode: 'fixed' };
  const throat = fmtIsNumber(nozzle.throat_d) ? nozzle.throat_d : 0;
  const nozzleVar = (v) => list.push({ group: 'Nozzle', tip: '', q: null, ...v });
  if (!sizing.mode || sizing.mode === 'fixed') {
    nozzleVar({ label: 'Throat diameter', paths: ['nozzle.throat_d'], value: throat, min: 0.5 * throat, max: 1.6 * throat, q: 'len' });
  } else {
    const value = fmtIsNumber(sizing.value) ? sizing.value : 0;
    if (sizing.mode === 'peak_pressure') {
      nozzleVar({ label: 'Target peak pressure', paths: ['nozzle.sizing.value'], value, min: 0.6 * value, max: 1.2 * value, q: 'pressure' });
    } else {
      nozzleVar({ label: sizing.mode === 'peak_kn' ? 'Target peak Kn' : 'Target starting Kn', paths: ['nozzle.sizing.value'], value, min: 0.7 * value, max: 1.3 * value });
    }
    const sized = summary && fmtIsNumber(summary.throat_d) && summary.throat_d > 0 ? summary.throat_d : throat;
    nozzleVar({
      label: 'Throat diameter (fixes the throat)', paths: ['nozzle.throat_d'], value: sized, min: 0.5 * sized, max: 1.6 * sized, q: 'len',
      tip: 'Search the throat itself instead of the nozzle\'s sizing target. The design found has a fixed throat.',
    });
  }
  const exit = fmtIsNumber(nozzle.exit_d) ? nozzle.exit_d : 0;
  nozzleVar({
    label: 'Exit diameter', paths: ['nozzle.exit_d'], value: exit, min: 0.6 * exit, max: 1.4 * exit, q: 'len',
    tip: 'The nozzle\'s exit. A bigger exit expands the gas further for more thrust, until it over-expands at low pressure.',
  });
  return list.map((v) => ({ ...v, key: v.paths.join('|') }));
}

function isNozzleVariable(v) {
  return v.paths.every((p) => p.startsWith('nozzle.'));
}

// The variables listed for a kind of study: nozzle settings only for a comparison.
function listedVariables(list, tab) {
  return tab === 'compare' ? list.filter(isNozzleVariable) : list;
}

// The name a variable goes by in requests and results.
function variableName(v) {
  return /^Grain \d+$/.test(v.group || '') ? v.group + ': ' + lowerFirst(v.label) : v.label;
}

// The state of a listed variable: its tick, and its range once the user types one.
function varState(vars, v) {
  if (!vars[v.key]) vars[v.key] = { on: false, typed: false, min: null, max: null };
  return vars[v.key];
}

// A variable's range: the one the user typed, else its default from the design
// on screen, so that an edit, another design or an undo moves it along.
function varRange(v, state) {
  return state && state.typed ? { min: state.min, max: state.max } : { min: v.min, max: v.max };
}

// Takes one typed bound; the other keeps the range shown until then.
function typeVarBound(v, state, field, value) {
  if (!state.typed) Object.assign(state, varRange(v, state), { typed: true });
  state[field] = value;
}

// The ticked variables in list order, as the request names them.
export function chosenVariables(list, vars, tab) {
  return listedVariables(list, tab).filter((v) => vars[v.key] && vars[v.key].on).map((v) => ({
    ...v, label: variableName(v), ...varRange(v, vars[v.key]),
  }));
}

// The throat and the sizing target do the same job: ticking one unticks the other.
function tickVariable(vars, list, key, on) {
  const v = list.find((x) => x.key === key);
  if (!v) return;
  varState(vars, v).on = on;
  if (!on) return;
  const first = v.paths[0];
  const rival = first === 'nozzle.throat_d' ? 'nozzle.sizing.value' : first === 'nozzle.sizing.value' ? 'nozzle.throat_d' : null;
  if (!rival) return;
  for (const other of list) if (other.paths[0] === rival && vars[other.key]) vars[other.key].on = false;
}

// ---------------------------------------------------------------------------
// Targets and motor classes.

// A target row's bounds in SI, or null when it gives none.
function targetBounds(row) {
  const a = row.a;
  if (!fmtIsNumber(a)) return null;
  switch (row.op) {
    case 'at_most': return { min: null, max: a };
    case 'at_least': return { min: a, max: null };
    case 'about': {
      const tol = Math.max(0.05, fmtIsNumber(row.tol) ? row.tol : 1);
      const d = Math.abs(a) * tol / 100;
      return { min: a - d, max: a + d };
    }
    case 'between':
      if (!fmtIsNumber(row.b)) return null;
      return { min: Math.min(a, row.b), max: Math.max(a, row.b) };
    default: return null;
  }
}

// The row "Add a target" adds: the first of these not used yet.
function newTargetRow(targets) {
  const used = new Set(targets.map((t) => t.metric));
  const metric = ['avg_thrust', 'total_impulse', 'burn_time', 'peak_pressure'].find((k) => !used.has(k)) || 'avg_thrust';
  return { metric, op: metric === 'peak_pressure' ? 'at_most' : 'about', a: null, b: null, tol: 1 };
}

const CLASS_MESSAGE = 'Enter a motor class such as K550: a letter, then the average thrust in newtons.';

function boundText(x) {
  return fmt(x, x < 10 ? 2 : 0);
}

// A motor class such as "K550" as targets: the class's impulse range and, with
// a thrust, the average thrust. Answers { targets, status } or { error }.
function addDesignation(text, targets) {
  const m = /^([A-O])\s*-?\s*(\d+(?:\.\d+)?)?$/.exec(String(text == null ? '' : text).trim().toUpperCase());
  if (!m) return { error: CLASS_MESSAGE };
  const i = m[1].charCodeAt(0) - 65;
  const upper = 2.5 * Math.pow(2, i);
  const lower = i === 0 ? 0 : upper / 2;
  const thrust = m[2] == null ? null : Number(m[2]);
  const kept = targets.filter((t) => !(t.metric === 'total_impulse' && t.op === 'between') && !(thrust != null && t.metric === 'avg_thrust'));
  kept.push({ metric: 'total_impulse', op: 'between', a: lower, b: upper, tol: 1 });
  if (thrust != null) kept.push({ metric: 'avg_thrust', op: 'about', a: thrust, b: null, tol: 1 });
  const status = 'Added ' + m[1] + ' (' + boundText(lower) + ' to ' + boundText(upper) + ' N·s)' +
    (thrust != null ? ' and ' + fmt(thrust, Number.isInteger(thrust) ? 0 : 2) + ' N average thrust' : '') + '.';
  return { targets: kept, status };
}

// The targets as the request sends them, with the index of each row kept.
function requestTargets(targets) {
  const out = [];
  targets.forEach((row, index) => {
    const b = targetBounds(row);
    if (b) out.push({ metric: row.metric, min: b.min, max: b.max, row: index });
  });
  return out;
}

// Which variable to solve for which target, or null: a nozzle setting that
// can be solved and a solvable target held to a narrow enough band.
function solveChoice(chosen, targets, tab) {
  if (tab === 'sweep') return null;
  const variable = chosen.findIndex((v) => (tab !== 'compare' || isNozzleVariable(v)) &&
    (v.paths[0] === 'nozzle.throat_d' || v.paths[0] === 'nozzle.sizing.value'));
  const sent = requestTargets(targets);
  const target = sent.findIndex((t) => {
    const row = metricRow(t.metric);
    if (!row || !row.solve) return false;
    if (t.min == null || t.max == null) return true;
    return t.max / Math.max(t.min, 1e-12) < 1.5;
  });
  if (variable < 0 || target < 0) return null;
  return { variable, target };
}

// The words of a solve choice, or '' when there is none.
function solveText(choice, chosen, targets) {
  if (!choice) return '';
  const v = chosen[choice.variable];
  const t = requestTargets(targets)[choice.target];
  const aim = t.min != null && t.max != null ? (t.min + t.max) / 2 : t.min != null ? t.min : t.max;
  const unit = metricUnit(t.metric);
  return 'Solve the ' + v.label.replace(/ \(fixes the throat\)$/, '').toLowerCase() + ' for each design to hit ' +
    metricLabel(t.metric).toLowerCase() + ' ' + metricText(t.metric, aim) + (unit ? ' ' + unit : '');
}

// ---------------------------------------------------------------------------
// The thrust curve to match.

function parsedCurveLine(line) {
  const t = line.trim();
  if (!t || t.startsWith(';') || t.startsWith('#')) return { skip: true };
  if (!/^[0-9+\-.]/.test(t)) return { skip: true };
  const fields = t.split(/[\s,;]+/).filter(Boolean);
  const time = Number(fields[0]);
  const thrust = Number(fields[1]);
  if (fields.length < 2 || !Number.isFinite(time) || !Number.isFinite(thrust)) return { bad: true };
  return { point: [time, thrust] };
}

// Time and thrust pairs from a pasted or loaded curve, sorted by time; lines
// that are not numbers (a RASP header, comments) are skipped.
function parseCurve(text) {
  const points = [];
  for (const line of String(text == null ? '' : text).split(/\r?\n|\r/)) {
    const parsed = parsedCurveLine(line);
    if (parsed.point) points.push(parsed.point);
  }
  return points.sort((a, b) => a[0] - b[0]);
}

function curveNote(text, points) {
  if (points.length >= 2) {
    const peak = Math.max(...points.map((p) => p[1]));
    return points.length + ' points, ' + fmt(points[points.length - 1][0], 2) + ' s, peak ' + fmt(peak, 0) + ' N';
  }
  return String(text || '').trim() ? 'Needs at least two time and thrust pairs.' : '';
}

// A curve file's text made into the box's lines, with a sentence on the rows
// that look like numbers but are not a time and a thrust.
function curveFromFile(text) {
  const bad = [];
  String(text).split(/\r?\n|\r/).forEach((line, i) => {
    if (parsedCurveLine(line).bad) bad.push(i + 1);
  });
  const points = parseCurve(text);
  const lines = points.map((p) => p[0] + ' ' + p[1]).join('\n');
  let message = '';
  if (bad.length) {
    const shown = bad.slice(0, 5).map(String);
    const more = bad.length > 5 ? ' and ' + (bad.length - 5) + ' more' : '';
    message = (bad.length === 1 ? 'Line ' + shown[0] + ' is' : 'Lines ' + (more ? shown.join(', ') + more : StepWords.names(shown)) + ' are') +
      ' not a time and a thrust, so ' + (bad.length === 1 ? 'it was' : 'they were') + ' left out.';
  }
  return { points, lines, message };
}

// Refuses a file that cannot be a thrust curve before reading it.
function curveFileProblem(file) {
  if (!file) return 'No file was chosen.';
  if (file.size > CURVE_FILE_MAX_BYTES) return 'The file ' + file.name + ' is larger than 1 MB, too large for a thrust curve. Choose the .eng or text file of the curve itself.';
  return null;
}

// The design's own curve, thinned to about 60 points, one "time thrust" line each.
function curveOfSteps(steps) {
  const list = Array.isArray(steps) ? steps : [];
  if (!list.length) return '';
  const k = Math.max(1, Math.ceil(list.length / CURVE_POINTS));
  const lines = [];
  for (let i = 0; i < list.length; i += k) lines.push(list[i]);
  if (lines[lines.length - 1] !== list[list.length - 1]) lines.push(list[list.length - 1]);
  return lines.map((s) => s.t.toFixed(3) + ' ' + Math.round(s.thrust)).join('\n');
}

// ---------------------------------------------------------------------------
// The goal, the checks before a run and the request.

// The goal as the engine takes it. `goal`: { dir, metric, value (SI), points }.
function studyObjective(goal) {
  if (goal.dir === 'match_curve') return { kind: 'match_curve', value: goal.points || [] };
  if (goal.dir === 'closest' || goal.dir === 'up_to') return { kind: goal.dir, value: { metric: goal.metric, value: goal.value } };
  return { kind: goal.dir, value: goal.metric };
}

// The three reasons not to run: { goal, model, target }, each a message or null.
function goalProblems(form) {
  const goal = form.goal;
  let goalProblem = null;
  if (goal.dir === 'match_curve' && (goal.points || []).length < 2) {
    goalProblem = 'Give the thrust curve to match: paste it, load an .eng file, or use this design\'s curve.';
  } else if ((goal.dir === 'closest' || goal.dir === 'up_to') && !fmtIsNumber(goal.value)) {
    goalProblem = 'Enter the value the goal aims for.';
  }
  const namesRatio = (goal.dir !== 'match_curve' && goal.metric === 'peak_erosive_ratio') ||
    form.targets.some((t) => t.metric === 'peak_erosive_ratio');
  const model = namesRatio && form.model === 'standard' ? 'The peak erosive ratio needs the erosive burn model: choose it under Burn model.' : null;
  const open = form.targets.find((t) => !targetBounds(t));
  const target = open ? 'Enter the value for the ' + metricLabel(open.metric).toLowerCase() + ' target, or remove it.' : null;
  return { goal: goalProblem, model, target };
}

export function goalProblem(form) {
  const p = goalProblems(form);
  return p.goal || p.model || p.target || null;
}

// The sweep's steps: the integer typed, 11 when it is none, within 3..41.
function sweepSteps(text) {
  const n = Number.parseInt(String(text == null ? '' : text).trim(), 10);
  return Number.isFinite(n) ? Math.min(41, Math.max(3, n)) : 11;
}

// The request to the study commands. `form` holds the page's choices (see
// studyForm), `chosen` the chosen variables.
export function studyRequest(form, chosen) {
  const solve = form.solve && form.tab !== 'sweep' ? solveChoice(chosen, form.targets, form.tab) : null;
  return {
    motor: deepCopy(form.motor),
    variables: chosen.map((v) => ({ label: v.label, paths: [...v.paths], min: v.min, max: v.max })),
    objective: studyObjective(form.goal),
    targets: requestTargets(form.targets).map((t) => ({ metric: t.metric, min: t.min, max: t.max })),
    limit_flux: Boolean(form.limits.flux),
    limit_pressure: Boolean(form.limits.pressure),
    limit_port_throat: Boolean(form.limits.portThroat),
    steps: sweepSteps(form.steps),
    resolution: 'draft',
    model: form.model,
    erosive: form.model === 'standard' ? null : form.erosive || null,
    solve,
  };
}

// ---------------------------------------------------------------------------
// The page's controls.

export function studyDoc() {
  return globalThis.document && $('view-studies') ? globalThis.document : null;
}

export function boxValue(id, fallback = '') {
  const box = studyDoc() ? $(id) : null;
  return box ? box.value : fallback;
}

function boxChecked(id, fallback = false) {
  const box = studyDoc() ? $(id) : null;
  return box ? box.checked : fallback;
}

export function typedValue(text) {
  const t = String(text == null ? '' : text).trim();
  const v = t === '' ? NaN : Number(t);
  return Number.isFinite(v) ? v : NaN;
}

// The erosive method the Burn page has chosen, when it computes: { code, name } or null.
export function studyMethod() {
  if (!P.method) return null;
  const entry = (P.methods || []).find((m) => m.code === P.method) || null;
  if (entry && entry.computes === false) return null;
  return { code: P.method, name: (entry && entry.name) || P.method };
}

export function studyModel() {
  const box = studyDoc() ? document.querySelector('input[name="st-model"]:checked') : null;
  const chosen = box ? box.value : 'standard';
  return studyMethod() ? chosen : 'standard';
}

export function studyErosive() {
  const method = studyMethod();
  if (!method) return null;
  const run = eiRun();
  return { method: method.code, params: P.overrides || null, run: run || null };
}

function goalFromPage() {
  const dir = boxValue('st-dir', 'maximize') || 'maximize';
  const metric = boxValue('st-metric', 'total_impulse') || 'total_impulse';
  return { dir, metric, value: metricFromDisp(metric, typedValue(boxValue('st-goal-value'))), points: parseCurve(boxValue('st-curve')) };
}

// Everything the request and the checks read from the page.
export function studyForm() {
  return {
    tab: ST.tab,
    motor: S.motor,
    goal: goalFromPage(),
    targets: ST.targets,
    limits: { flux: boxChecked('st-lim-flux', true), pressure: boxChecked('st-lim-p', true), portThroat: boxChecked('st-lim-pt', false) },
    steps: boxValue('sw-steps', '11'),
    model: studyModel(),
    erosive: studyErosive(),
    solve: boxChecked('st-solve', true),
  };
}

function studySearches(tab) {
  return tab === 'optimize' || tab === 'compare' || tab === 'tradeoff';
}

export function currentVariables() {
  return studyVariables(S.motor, S.sim && S.sim.summary);
}

function pageChosenVariables() {
  return chosenVariables(currentVariables(), ST.vars, ST.tab);
}

export function studyStatus(text) {
  setTextOf('st-status', text || '');
}

// A select whose options are rebuilt, keeping its choice when still offered.
function fillSelect(box, options, fallback) {
  if (!box) return;
  const keep = box.value;
  const key = options.map(([v, t]) => v + '\u0001' + t).join('\u0002');
  if (box.dataset.key !== key) {
    box.replaceChildren(...options.map(([value, text]) => el('option', { value }, text)));
    box.dataset.key = key;
  }
  const values = options.map(([v]) => v);
  box.value = values.includes(keep) ? keep : values.includes(fallback) ? fallback : values[0] || '';
}

function metricOptions(except) {
  return METRICS.filter((m) => m.key !== except).map((m) => [m.key, metricName(m.key)]);
}

function renderGoalRow() {
  const dir = boxValue('st-dir', 'maximize');
  fillSelect($('st-metric'), metricOptions(null), 'total_impulse');
  const metric = boxValue('st-metric');
  const curve = dir === 'match_curve';
  const valued = dir === 'closest' || dir === 'up_to';
  $('st-metric').hidden = curve;
  $('st-goal-value').hidden = !valued;
  $('st-goal-unit').hidden = !valued;
  setTextOf('st-goal-unit', metricUnit(metric));
  $('st-curve-wrap').hidden = !curve;
  const text = boxValue('st-curve');
  setTextOf('st-curve-note', curveNote(text, parseCurve(text)));
  fillSelect($('to-metric'), metricOptions(metric), 'peak_flux');
  fillSelect($('sw-show'), metricOptions(null), 'peak_flux');
  const goalSI = metricFromDisp(metric, typedValue(boxValue('st-goal-value')));
  const maxFlux = S.motor && S.motor.limits ? S.motor.limits.max_mass_flux : NaN;
  $('st-flux-note').hidden = !(dir === 'up_to' && metric === 'peak_flux' && boxChecked('st-lim-flux') && goalSI > maxFlux);
}

function renderPanels() {
  for (const button of document.querySelectorAll('#study-tabs button[data-tab]')) {
    const on = button.dataset.tab === ST.tab;
    button.setAttribute('aria-selected', String(on));
    button.classList.toggle('active', on);
  }
  for (const panel of document.querySelectorAll('#view-studies [data-panel]')) {
    panel.hidden = !panel.dataset.panel.split(/\s+/).includes(ST.tab);
  }
  $('targets-card').hidden = !studySearches(ST.tab);
  $('model-card').hidden = ST.tab === 'taper';
  $('vars-card').hidden = ST.tab === 'taper';
}

function targetRowNode(row, index) {
  const unit = metricUnit(row.metric);
  const valueBox = (field) => {
    const box = el('input', { type: 'number', step: 'any', class: 'st-target-value', 'aria-label': 'Target value', 'data-field': field });
    box.value = fmtIsNumber(row[field]) ? inputNum(metricToDisp(row.metric, row[field]), metricDecimals(row.metric)) : '';
    box.addEventListener('input', () => {
      row[field] = metricFromDisp(row.metric, typedValue(box.value));
      if (!fmtIsNumber(row[field])) row[field] = null;
      afterTargetEdit(false);
    });
    return box;
  };
  const metric = el('select', { class: 'st-target-metric', 'aria-label': 'Target result' },
    METRICS.map((m) => el('option', { value: m.key, title: m.tip || null }, metricName(m.key))));
  metric.value = row.metric;
  metric.addEventListener('change', () => {
    row.metric = metric.value;
    row.a = null;
    row.b = null;
    afterTargetEdit(true);
  });
  const op = el('select', { class: 'st-target-op', 'aria-label': 'How the target holds' },
    Object.entries(TARGET_OPS).map(([value, text]) => el('option', { value }, text)));
  op.value = row.op;
  op.addEventListener('change', () => {
    row.op = op.value;
    afterTargetEdit(true);
  });
  const parts = [metric, op, valueBox('a')];
  if (row.op === 'between') parts.push(el('span', null, 'and'), valueBox('b'));
  if (unit) parts.push(el('span', { class: 'muted' }, unit));
  if (row.op === 'about') {
    const tol = el('input', { type: 'number', step: 'any', min: 0, class: 'st-target-tol', 'aria-label': 'Tolerance in percent' });
    tol.value = fmtIsNumber(row.tol) ? String(row.tol) : '1';
    tol.addEventListener('input', () => {
      const v = typedValue(tol.value);
      row.tol = fmtIsNumber(v) ? v : 1;
      afterTargetEdit(false);
    });
    parts.push(el('span', null, 'within ±'), tol, el('span', null, '%'));
  }
  const remove = el('button', { type: 'button', class: 'small st-target-remove', title: 'Remove this target.', 'aria-label': 'Remove this target' }, '×');
  remove.addEventListener('click', () => {
    ST.targets.splice(index, 1);
    afterTargetEdit(true);
  });
  parts.push(remove);
  return el('div', { class: 'st-target', 'data-index': index }, parts);
}

function renderTargets() {
  const list = $('targets-list');
  if (!list) return;
  if (!ST.targets.length) {
    list.replaceChildren(el('p', { class: 'muted st-none' }, 'None yet. A target holds a result where you want it while the goal is pursued, such as an average thrust of 550 N with the most propellant.'));
  } else {
    list.replaceChildren(...ST.targets.map(targetRowNode));
  }
}

export function afterTargetEdit(redraw) {
  if (redraw) renderTargets();
  renderSolve();
  renderStudies({ keepLists: true });
}

function renderSolve() {
  const chosen = pageChosenVariables();
  const choice = solveChoice(chosen, ST.targets, ST.tab);
  $('st-solve-wrap').hidden = !choice;
  setTextOf('st-solve-text', solveText(choice, chosen, ST.targets));
}

function renderModel() {
  const method = studyMethod();
  for (const box of document.querySelectorAll('input[name="st-model"]')) {
    if (box.value !== 'standard') box.disabled = !method;
  }
  if (!method) {
    const standard = document.querySelector('input[name="st-model"][value="standard"]');
    if (standard) standard.checked = true;
  }
  setTextOf('st-model-ero', method ? 'With erosive burning (' + method.name + ')' : 'With erosive burning');
  const model = studyModel();
  let note;
  if (!method) note = 'To use erosive burning, choose a method that computes on the Burn page\'s erosive panel. The study uses that method, its parameters and the inputs entered there.';
  else if (ST.tab === 'sweep' && model === 'standard_then_erosive') note = 'A sweep has no search to finish, so every point uses erosive burning.';
  else note = 'Uses ' + method.name + ' as the Burn page runs it, with its parameters and inputs.';
  setTextOf('st-model-note', note);
}

function sizingNote(motor, tab) {
  if (tab === 'compare') return 'Each grain type\'s own sizes are searched for you; only the nozzle settings below carry over.';
  const sizing = (motor && motor.nozzle && motor.nozzle.sizing) || { mode: 'fixed' };
  if (!sizing.mode || sizing.mode === 'fixed') {
    return 'The throat is fixed, so a bigger core also lowers Kn and pressure. Tick the throat too, or set it to size itself on the Design page, to compare cores fairly.';
  }
  let what;
  if (sizing.mode === 'peak_pressure') what = 'peak pressure at ' + fqu('pressure', sizing.value);
  else what = (sizing.mode === 'peak_kn' ? 'peak Kn at ' : 'starting Kn at ') + fmt(sizing.value, 0);
  return 'The throat resizes for every design to hold the ' + what + ', so the cores are compared fairly.';
}

function varValueText(v, value) {
  return v.q ? fqu(v.q, value) : fmt(value, 0);
}

function varBox(v, state, field) {
  const box = el('input', { type: 'number', step: 'any', class: 'st-var-' + field, 'aria-label': (field === 'min' ? 'Lowest ' : 'Highest ') + lowerFirst(v.label) });
  const shown = varRange(v, state)[field];
  box.value = v.q ? inputNum(toDisp(v.q, shown), U(v.q).d) : inputNum(shown, 0);
  box.addEventListener('input', () => {
    const typed = typedValue(box.value);
    if (!fmtIsNumber(typed)) return;
    typeVarBound(v, state, field, v.q ? fromDisp(v.q, typed) : typed);
    renderSolve();
    refreshStudySteps();
  });
  return box;
}

function renderVars() {
  const list = $('vars-list');
  if (!list) return;
  setTextOf('st-sizing-note', sizingNote(S.motor, ST.tab));
  const all = currentVariables();
  const shown = listedVariables(all, ST.tab);
  const rows = [el('div', { class: 'st-var-head' }, el('span', null, 'Vary'), el('span', null, 'From'), el('span', null, 'To'))];
  let group = null;
  for (const v of shown) {
    if (v.group !== group) {
      group = v.group;
      rows.push(el('div', { class: 'st-var-group' }, group));
    }
    const state = varState(ST.vars, v);
    const tick = el('input', { type: 'checkbox', 'data-key': v.key });
    tick.checked = state.on;
    tick.addEventListener('change', () => {
      tickVariable(ST.vars, all, v.key, tick.checked);
      // The rival setting's tick follows in place; the list is not rebuilt under the pointer.
      for (const box of list.querySelectorAll('input[type="checkbox"][data-key]')) {
        const state = ST.vars[box.dataset.key];
        box.checked = Boolean(state && state.on);
      }
      renderSolve();
      refreshStudySteps();
    });
    const title = (v.tip || 'Tick to let the study change the ' + lowerFirst(v.label) + ', between the two values on the right.') +
      ' It is now ' + varValueText(v, v.value) + '.';
    const label = el('label', { class: 'st-var-label', title }, tick, ' ' + v.label + (v.q ? ' (' + U(v.q).u + ')' : ''));
    rows.push(el('div', { class: 'st-var', 'data-key': v.key }, label, varBox(v, state, 'min'), varBox(v, state, 'max')));
  }
  list.replaceChildren(...rows);
}

function renderTaperInputs() {
  const grains = (S.motor && S.motor.grains) || [];
  const select = $('tp-grain');
  if (select && ST.grainCount !== grains.length) {
    ST.grainCount = grains.length;
    fillSelect(select, grains.map((_, i) => [String(i), 'Grain ' + (i + 1)]), '0');
  }
  const target = $('tp-target');
  if (target && !target.value.trim() && document.activeElement !== target && S.motor && S.motor.limits) {
    setInput(target, 'flux', 0.97 * S.motor.limits.max_mass_flux);
  }
  const least = $('tp-min');
  const first = grains[0];
  if (least && !least.value.trim() && document.activeElement !== least && first && first.sections && first.sections.length) {
    setInput(least, 'len', Math.min(...first.sections.map((s) => sectionValue(s, 'start', 'core_d'))));
  }
  labelUnits($('view-studies'));
}

// Draws the page from ST and the design.
function renderStudies(options = {}) {
  if (!studyDoc() || !S.motor) return;
  renderPanels();
  renderGoalRow();
  if (!options.keepLists) {
    renderTargets();
    renderVars();
  }
  renderSolve();
  renderModel();
  renderTaperInputs();
  refreshStudySteps();
}

// ---------------------------------------------------------------------------
// The steps.

function goalWords() {
  if (!studySearches(ST.tab)) return '';
  const dir = boxValue('st-dir', 'maximize');
  if (dir === 'match_curve') return 'match a thrust curve';
  const metric = lowerFirst(metricLabel(boxValue('st-metric', 'total_impulse')));
  const direction = (GOAL_DIRECTIONS[dir] || '').toLowerCase();
  if (dir === 'closest' || dir === 'up_to') {
    const typed = boxValue('st-goal-value').trim();
    return (direction + ' ' + (typed || '…') + ' ' + metricUnit(boxValue('st-metric')) + ' of ' + metric).replace(/\s+/g, ' ');
  }
  return direction + ' ' + metric;
}

function tickedKinds() {
  return [...document.querySelectorAll('#cmp-kinds input[type="checkbox"][data-kind]')].filter((b) => b.checked).map((b) => b.dataset.kind);
}

function studyStepFacts() {
  const form = studyForm();
  const searches = studySearches(ST.tab);
  const problems = searches ? goalProblems(form) : { goal: null, model: null, target: null };
  const limits = [];
  if (form.limits.flux) limits.push('mass flux');
  if (form.limits.pressure) limits.push('pressure');
  if (form.limits.portThroat) limits.push('port-to-throat');
  const method = studyMethod();
  return {
    tab: ST.tab,
    tabLabel: STUDY_TABS[ST.tab],
    goal: goalWords(),
    problems,
    kinds: tickedKinds(),
    targets: { shown: searches, count: ST.targets.length, limits },
    model: { shown: ST.tab !== 'taper', kind: form.model, name: method ? method.name : '' },
    vary: { shown: ST.tab !== 'taper', count: pageChosenVariables().length },
    running: ST.running,
    status: $('st-status') ? $('st-status').textContent : '',
    shown: ST.shown,
    found: Boolean(ST.result) && !ST.applied && ST.shown != null && ST.shown !== 'sweep',
    applied: ST.applied,
    editedSince: ST.editedSince,
    stopped: ST.stopped,
  };
}

export function refreshStudySteps() {
  if (!ST.steps || !S.motor) return;
  ST.steps.refresh();
  const facts = ST.steps.info();
  const waiting = Boolean(ST.result) && !ST.applied && !ST.running && ST.shown != null && ST.shown !== 'sweep';
  const run = $('st-run');
  const apply = $('st-apply');
  if (run) run.classList.toggle('primary', !waiting);
  if (apply) apply.classList.toggle('primary', waiting);
  return facts;
}

// ---------------------------------------------------------------------------
// Wiring.

async function loadCurveFile(input) {
  const file = input.files && input.files[0];
  input.value = '';
  const problem = curveFileProblem(file);
  if (problem) {
    setTextOf('st-curve-note', problem);
    return;
  }
  let text;
  try {
    text = await file.text();
  } catch (error) {
    setTextOf('st-curve-note', 'Could not read ' + file.name + ': ' + errorText(error));
    return;
  }
  const read = curveFromFile(text);
  $('st-curve').value = read.lines;
  renderStudies({ keepLists: true });
  if (read.message) setTextOf('st-curve-note', curveNote(read.lines, read.points) + '. ' + read.message);
}

function addTargetFromClass() {
  const box = $('st-desig');
  const answer = addDesignation(box.value, ST.targets);
  if (answer.error) {
    studyStatus(answer.error);
    refreshStudySteps();
    return;
  }
  ST.targets.splice(0, ST.targets.length, ...answer.targets);
  box.value = '';
  studyStatus(answer.status);
  afterTargetEdit(true);
}

function bindStudies() {
  const view = globalThis.document ? $('view-studies') : null;
  if (!view || ST.bound) return;
  ST.bound = true;
  const redraw = () => renderStudies({ keepLists: true });
  for (const button of view.querySelectorAll('#study-tabs button[data-tab]')) {
    button.addEventListener('click', () => {
      ST.tab = button.dataset.tab;
      renderStudies();
    });
  }
  for (const id of ['st-dir', 'st-metric', 'st-lim-flux', 'to-metric']) $(id).addEventListener('change', redraw);
  for (const box of view.querySelectorAll('input[name="st-model"]')) box.addEventListener('change', redraw);
  $('st-goal-value').addEventListener('input', redraw);
  $('st-curve').addEventListener('input', redraw);
  $('st-curve-now').addEventListener('click', () => {
    $('st-curve').value = curveOfSteps(S.sim && S.sim.steps);
    redraw();
  });
  $('st-curve-load').addEventListener('click', () => $('st-curve-file').click());
  $('st-curve-file').addEventListener('change', () => loadCurveFile($('st-curve-file')));
  $('st-add-target').addEventListener('click', () => {
    ST.targets.push(newTargetRow(ST.targets));
    afterTargetEdit(true);
  });
  $('st-add-desig').addEventListener('click', addTargetFromClass);
  $('st-desig').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      addTargetFromClass();
    }
  });
  for (const id of ['cmp-kinds', 'st-curve', 'st-lim-flux', 'st-lim-p', 'st-lim-pt', 'vars-list', 'st-solve-wrap']) {
    for (const name of ['change', 'input']) $(id).addEventListener(name, () => refreshStudySteps());
  }
  if ($('study-stepbar')) {
    ST.steps = BkSteps.page({
      bar: 'study-stepbar',
      prefix: 'study-step',
      label: 'The five steps of a study',
      open: [1, 4, 5],
      read: () => StepWords.study(studyStepFacts()),
    });
  }
}

// The ranges and the "now" of each variable follow the design while the page is
// in view; out of view they are drawn when it comes back.
function redrawShownVars() {
  const view = studyDoc() ? $('view-studies') : null;
  if (view && !view.hidden) renderVars();
}

// A design load forgets the ticks and the result (study-results.js clears
// the result on the page); targets stay.
function forgetStudies() {
  ST.vars = {};
  ST.grainCount = -1;
  ST.result = null;
  ST.compare = null;
  ST.tradeoff = null;
  ST.last = null;
}

registerPart('studies', {
  view: 'studies',
  bind: bindStudies,
  shown: () => renderStudies(),
  render: () => renderStudies(),
  edited: () => {
    redrawShownVars();
    refreshStudySteps();
  },
  restored: redrawShownVars,
  simulated: redrawShownVars,
  loaded: forgetStudies,
});
