// The Erosive inputs checklist on the Burn page: for the chosen method and the
// design's propellant, every input the method needs, as the native readiness
// report (`erosive_inputs`) states it. The page decides only the grouping, the
// words for states and reasons, the buttons, and two things the native side
// cannot know: values entered here for this design only (local overrides) and
// the grain temperature at firing. Both are kept in the design as its
// `erosive_inputs` record and sent as `run` with every erosive command.
// Text that comes from the native side or from files is only ever set as text.
import { U, fromDisp, siFromShown, siShown, siTextShown, tempToDisp } from './units.js';
import { fmtList, fmtSig, inputNum } from './format.js';
import { $, el, invoke } from './base.js';
import { registerPart, tellParts } from './parts.js';
import { S, beforeChange, deepCopy, setDirty } from './design-state.js';
import { gotoBurnPart, openBurnPartOf, refreshBurnSteps } from './burn.js';
import { EB_CHECKING, EB_NO_PROPELLANT, EB_STATE_ICON, EB_STATE_WORD, EI } from './erosive-inputs.js';
import { P } from './prediction-state.js';
import { SIM_DELAY_MS, renderErosionNote } from './results.js';
import { lkAnswered, lkCanLink, lkCanSuggest } from './ombrant-state.js';
import { errorText, plainFileFault } from './file-faults.js';
import { TIMERS, cancelLater, later } from './timers.js';

const EI_ICON = EB_STATE_ICON;
const EI_WORD = EB_STATE_WORD;

const EI_GROUPS = [
  { role: 'base', title: 'Base (every model)' },
  { role: 'propellant', title: 'Propellant properties for this model' },
  { role: 'derived', title: 'Worked out from the above' },
  { role: 'constant', title: 'Model constants' },
  { role: 'run_condition', title: 'Run conditions for this prediction' },
  { role: 'computed_at_prediction', title: 'Computed at prediction time (nothing to do)' },
];

const EI_REASON = {
  absent: 'not recorded anywhere',
  estimated: 'estimated',
  default: 'a default, because nothing states it',
  literature_default: 'a published default, not calibrated for this propellant',
  fictitious: 'fictitious test data',
  synthetic: 'synthetic, from a simulation rather than a firing',
  outside_typical: 'outside the typical range for this propellant class',
  outside_plausible: 'outside the plausible range',
  outside_physical: 'physically impossible',
  plausible_override: 'outside the plausible range, overridden with a reason',
  uncalibrated: 'not calibrated for this propellant',
  not_fitted: 'not fitted from tests',
  fit_below_acceptance: 'the fit does not meet its acceptance criteria',
  cross_check_failed: 'it fails a cross-check against another value',
  blocked: 'waiting on other inputs',
  universal_constant: 'one value for every propellant, nothing to do',
  computed_at_prediction: 'Ketterly works it out at prediction time',
  supplied_at_prediction: 'you supply it when you predict',
  optional_default: 'left at the method\'s own default',
  local_override: 'entered here, not in Ombrant',
  provisional: 'the method itself is not verified',
};

const EI_MATH = {
  lambda_gas: 'λ = μ · cp / Pr',
  alpha: 'α = 0.0288 · cp · μ^0.2 · Pr^(-2/3) · (T_f − T_s) / (ρp · c_s · (T_s − T_i))',
  G: 'G_aft ≈ P / (c* · Ap/At)',
  D_h: 'D_h = 4 · Ap / perimeter',
  P: 'P = (Kn · ρp · a_SI · c*)^(1/(1−n))',
  Re: 'Re = G · D_h / μ',
};

const EI_PROVENANCES = [
  { value: 'measured', text: 'measured' },
  { value: 'literature', text: 'literature, with a citation' },
  { value: 'estimated', text: 'estimated' },
];

// A grain temperature outside this range (K) is a typing slip, not a firing.
const EI_T_MIN_K = 150;
const EI_T_MAX_K = 400;
const EI_FLASH_MS = 1200;

const EI_PREDICT_TIP = 'Run the coupled prediction: every station burns at its own rate, and the chamber pressure follows the burning area weighted by erosion. The standard simulation is left alone and drawn beside it.';

// ---------------------------------------------------------------- pure parts

// A row's SI value in the chosen unit system, with its unit.
function eiShownText(value, row) {
  const shown = siShown(value, row.unit, row.key);
  return fmtSig(shown.value) + (shown.unit ? ' ' + shown.unit : '');
}

// A native text about a row (its ready-made value, its note), in the page's
// words and with its SI quantities in the chosen units.
export function eiNoteText(text) {
  return eiWords(siTextShown(text, fmtSig));
}

// An estimate's button names the number it would use, in the chosen units.
// A label that states the number itself, in SI ("Use estimate: 1000 K (…)",
// "Use the default: smooth, 0"), has it shown in its place; one that names
// only the way it is worked out ("Compute: μ·cp/Pr") gets it after the colon.
function eiEstimateText(action, row) {
  const text = String(action.label || '');
  if (typeof action.value !== 'number' || !Number.isFinite(action.value)) return text;
  const m = /^([^:]+: )(.*)$/.exec(text);
  if (!m) return text;
  const shown = eiShownText(action.value, row);
  const unit = row.unit && row.unit !== '-' ? String(row.unit) : '';
  const number = /(^|[\s,(])(-?\d+(?:\.\d+)?(?:e[-+]?\d+)?)(?= |,|\)|$)/g;
  for (let hit = number.exec(m[2]); hit; hit = number.exec(m[2])) {
    const value = Number(hit[2]);
    if (Math.abs(value - action.value) > 1e-9 * Math.max(1, Math.abs(action.value))) continue;
    const start = hit.index + hit[1].length;
    let end = start + hit[2].length;
    if (unit && m[2].startsWith(' ' + unit, end)) end += unit.length + 1;
    return m[1] + m[2].slice(0, start) + shown + m[2].slice(end);
  }
  return m[1] + shown + ' (' + m[2] + ')';
}

// The row that names an input by its key: among `extra` rows first, then
// the checklist's reports; null when none does.
function eiKnownRow(key, extra = []) {
  const reports = [EI.data, ...(Array.isArray(EI.all) ? EI.all : [])].map((a) => a && a.readiness).filter(Boolean);
  for (const rows of [extra, ...reports.map((r) => r.rows)]) {
    const row = Array.isArray(rows) ? rows.find((r) => r && r.key === key && r.label) : null;
    if (row) return row;
  }
  return null;
}

// The label of an input the report names by its key, as its own row words it.
function eiLabelOf(key, extra = []) {
  const row = eiKnownRow(key, extra);
  return row ? row.label : String(key);
}

// A row's symbol when it says more than its key: "β" for beta; none for k_G,
// whose symbol is its key.
function eiSymbolOf(row) {
  return row.symbol && row.symbol !== row.key ? String(row.symbol) : null;
}

// An input as the checklist names it: its row's label, then its symbol when
// that says more than the key ("Blowing constant β"); the key when no row names it.
export function eiInputName(key, rows = []) {
  const row = eiKnownRow(key, rows);
  if (!row) return String(key);
  const symbol = eiSymbolOf(row);
  return row.label + (symbol ? ' ' + symbol : '');
}

// The keys of the model constants the checklist's reports (and `rows`) name,
// longest first so that one key inside another is not taken for it.
function eiConstantKeys(rows = []) {
  const reports = [EI.data, ...(Array.isArray(EI.all) ? EI.all : [])].map((a) => a && a.readiness).filter(Boolean);
  const keys = new Set();
  for (const list of [rows, ...reports.map((r) => r.rows)]) {
    for (const row of Array.isArray(list) ? list : []) {
      if (row && row.role === 'constant' && typeof row.key === 'string' && /^\w+$/.test(row.key) && row.label) keys.add(row.key);
    }
  }
  return [...keys].sort((a, b) => b.length - a.length);
}

// A native sentence in the page's words: a model constant it names by its key
// ("beta is at its published default of 53") is named as the checklist names
// it ("Blowing constant β is at …"), and a sentence joined on after a full
// stop starts with a capital. The text's own start is left as it is: a
// ready-made value such as "from the motor" is no sentence.
export function eiWords(text, rows = []) {
  const keys = eiConstantKeys(rows);
  let said = String(text);
  if (keys.length) {
    const pattern = new RegExp('(^|[^\\w])(' + keys.join('|') + ')(?!\\w)', 'g');
    said = said.replace(pattern, (all, before, key, at, whole) => {
      const opens = /(^|[.!?]\s+)$/.test(whole.slice(0, at + before.length));
      const name = eiInputName(key, rows);
      return before + (opens ? name : eiLabelInSentence(key, name));
    });
  }
  return said.replace(/([.!?]\s+)([a-z])/g, (all, before, letter) => before + letter.toUpperCase());
}

// An input's label inside a sentence: "gas viscosity", but "Prandtl number"
// and "M-MP" keep their capitals.
function eiLabelInSentence(key, known) {
  const label = known || eiLabelOf(key);
  return /^[A-Z][a-z]/.test(label) && !/^(Prandtl|Reynolds)\b/.test(label) ? label[0].toLowerCase() + label.slice(1) : label;
}

// A refusal from the native side as a sentence that names the inputs by
// their labels: the method's "M-MP: not recorded: mu_gas" and a reader's
// "missing field `result`" name inputs and fields by their keys, and a file's
// reading fault is said in plain words. `rows`: readiness rows of other
// methods, which name inputs the checklist's own do not.
export function eiSentence(text, rows = []) {
  const said = String(text);
  const missing = /^([A-Z][A-Z0-9]*-[A-Z0-9]+): not recorded: ([\w, ]+)$/.exec(said);
  if (missing) {
    const keys = missing[2].split(',').map((k) => k.trim()).filter(Boolean);
    const names = fmtList(keys.map((k) => eiLabelInSentence(k, eiLabelOf(k, rows))));
    const them = keys.length === 1 ? 'it' : 'them';
    // A model constant with no published value comes only from firings.
    const fitted = keys.every((k) => { const row = eiKnownRow(k, rows); return row && row.role === 'constant'; });
    return missing[1] + ' cannot run: the ' + names + (keys.length === 1 ? ' is' : ' are') + ' not recorded for this propellant. ' +
      (fitted ? 'Fit ' + them + ' from your own erosive firings with Calibrate from tests… on the Burn page, or predict with another method.'
        : 'Enter ' + them + ' in the Erosive inputs checklist, or in Ombrant, and predict again.');
  }
  return plainFileFault(said, (key) => eiLabelInSentence(key, eiLabelOf(key, rows)));
}

function eiReasonWord(code) {
  return Object.prototype.hasOwnProperty.call(EI_REASON, code) ? EI_REASON[code] : String(code).replace(/_/g, ' ');
}

function eiPlural(n, one, many) {
  return n === 1 ? one : many;
}

// The run record of a checklist state: what every erosive command takes as `run`.
function eiRunOf(state) {
  return {
    t_initial: state.tInitial,
    t_initial_measured: state.tInitialMeasured,
    overrides: Object.entries(state.overrides).map(([key, o]) => ({ key, value: o.value, provenance: o.provenance, note: o.note || null })),
  };
}

// What the design keeps: nothing when the run says nothing.
function eiRecordToKeep(run) {
  return run.overrides.length === 0 && run.t_initial == null && !run.t_initial_measured ? null : run;
}

// The checklist state held in a design's `erosive_inputs` record. The record
// comes from a file: anything malformed in it is left out.
function eiStateFromRecord(record) {
  const state = { overrides: {}, tInitial: null, tInitialMeasured: false };
  if (!record || typeof record !== 'object' || Array.isArray(record)) return state;
  if (typeof record.t_initial === 'number' && Number.isFinite(record.t_initial)) state.tInitial = record.t_initial;
  state.tInitialMeasured = record.t_initial_measured === true;
  for (const o of Array.isArray(record.overrides) ? record.overrides : []) {
    if (!o || typeof o.key !== 'string' || typeof o.value !== 'number' || !Number.isFinite(o.value)) continue;
    state.overrides[o.key] = {
      value: o.value,
      provenance: typeof o.provenance === 'string' && o.provenance ? o.provenance : 'estimated',
      note: typeof o.note === 'string' && o.note ? o.note : null,
    };
  }
  return state;
}

// The rows of a report by group, in the groups' order; empty groups left out.
function eiGroupRows(rows) {
  return EI_GROUPS.map((g) => ({ role: g.role, title: g.title, rows: rows.filter((r) => r.role === g.role) }))
    .filter((g) => g.rows.length > 0);
}

// The value cell's line: the value, its provenance, then what holds it back.
export function eiValueText(row, rows = []) {
  const parts = [];
  if (row.display != null && row.display !== '') parts.push(eiNoteText(row.display));
  else if (typeof row.value === 'number') parts.push(eiShownText(row.value, row));
  const provenance = row.provenance ? String(row.provenance).replace(/_/g, ' ') : '';
  if (provenance) parts.push(provenance);
  const blockedBy = Array.isArray(row.blocked_by) ? row.blocked_by : [];
  // A reason that only repeats what is already said, the provenance
  // ("estimated · estimated") or a clause of an earlier reason ("a published
  // default, not calibrated for this propellant; not calibrated …"), is said once.
  const said = provenance ? [provenance] : [];
  const reasons = [];
  for (const word of (Array.isArray(row.reasons) ? row.reasons : []).map(eiReasonWord)) {
    if (said.includes(word)) continue;
    reasons.push(word);
    said.push(word, ...word.split(/[,;] /));
  }
  if (row.state === 'blocked' && blockedBy.length) parts.push('blocked by ' + blockedBy.map((k) => eiLabelOf(k, rows)).join(', '));
  else if (row.state !== 'met' && reasons.length) parts.push(reasons.join('; '));
  return parts.join(' · ');
}

// The button an action of a row gets: { kind, text, tip, primary }, or null
// for an action that has none.
function eiActionButton(action, row, hasOverride) {
  const label = row.label || row.key;
  switch (action.action) {
    case 'open_in_ombrant':
      return { kind: 'open', text: 'Open in Ombrant', tip: 'Enter ' + label + ' in Ombrant, where the formulation is kept.' };
    case 'enter_here':
      return { kind: 'edit', text: hasOverride ? 'Change' : 'Enter here', primary: true, tip: 'Enter ' + label + ' here, for this design only. It is saved with the design and marked as not in Ombrant.' };
    case 'use_estimate':
      return typeof action.value === 'number' && Number.isFinite(action.value)
        ? { kind: 'estimate', text: eiEstimateText(action, row), tip: 'Use this estimate for ' + label + ', marked as estimated. Replace it with a measured value when you have one.' }
        : { kind: 'where', text: String(action.label || ''), tip: 'Where to get ' + label + '.' };
    case 'change':
      return { kind: 'edit', text: 'Change', tip: 'Change the value entered here for ' + label + '.' };
    case 'plan_test':
      return { kind: 'plan', text: action.purpose === 'base_rate' ? 'Plan base-rate campaign' : 'Plan erosive test', tip: 'Size the reference test motors for this propellant, in the next part of this page.' };
    case 'show_math':
      return { kind: 'math', text: 'Show math', tip: 'How ' + label + ' is worked out.' };
    case 'why_caveat':
      return { kind: 'why', text: 'Why ⚠?', tip: 'Why ' + label + ' is usable but not met.' };
    case 'how_do_i_get_this':
      return { kind: 'guide', text: row.state === 'met' || row.state === 'info' ? 'About this' : 'How do I get this?', tip: 'Open the guide at ' + label + ': what it is and how to measure or look it up.' };
    case 'push_to_ombrant':
      // A run condition or a worked-out value is no part of a formulation:
      // Ombrant would refuse it, so there is nothing to push.
      if (!eiBelongsInFormulation(row)) return null;
      return { kind: 'push', text: 'Push to Ombrant', tip: 'Offer the values entered here to the formulation in Ombrant, where you accept or decline each one.' };
    default:
      return null;
  }
}

// An estimate offered without a number ("Use estimate: …", "Compute: …")
// promises a value the native side could not work out; anything else names
// where the value is found.
function eiEstimateOffer(action) {
  return /^(Use |Compute\b|No )/.test(String(action.label || ''));
}

// The text of the row's button that opens its editor, or null when it has none:
// a message names only buttons that are there.
function eiEditButtonText(row) {
  const held = Object.prototype.hasOwnProperty.call(EI.overrides, row.key);
  for (const action of Array.isArray(row.actions) ? row.actions : []) {
    if (action.action !== 'enter_here' && action.action !== 'change') continue;
    return eiActionButton(action, row, held).text;
  }
  return null;
}

function eiNoEstimateText(action, row) {
  const label = row.label || row.key;
  // "No class default for …": the offer already says why and what to do.
  if (/^No /.test(action.label)) return String(action.label).replace(/([^.])$/, '$1.');
  const actions = Array.isArray(row.actions) ? row.actions : [];
  const open = actions.find((a) => a.action === 'open_in_ombrant');
  const where = (open && eiWhere(open)) || 'Ombrant';
  const edit = eiEditButtonText(row);
  const here = edit ? ' with ' + edit + ', or' : '';
  const blockers = Array.isArray(row.blocked_by) && row.blocked_by.length ? ' It waits on ' + row.blocked_by.map((k) => eiLabelOf(k)).join(', ') + '.' : '';
  return 'Ketterly cannot work out this estimate of ' + eiLabelInSentence(row.key, label) + ' (' + String(action.label).replace(/^[^:]+: /, '') +
    '): the propellant does not record all it is worked out from.' + blockers +
    ' Enter the value' + here + ' in ' + where + ', then publish the propellant again.';
}

function eiMathText(row) {
  const label = row.label || row.key;
  if (Object.prototype.hasOwnProperty.call(EI_MATH, row.key)) return label + ': ' + EI_MATH[row.key];
  const inputs = Array.isArray(row.blocked_by) && row.blocked_by.length ? fmtList(row.blocked_by.map((k) => eiLabelInSentence(k))) : 'the propellant\'s other values';
  return label + ' is worked out from ' + inputs + '.';
}

function eiWhyText(row) {
  const reasons = (Array.isArray(row.reasons) ? row.reasons : []).map(eiReasonWord).join('; ');
  return (row.label || row.key) + ': ' + reasons + '.' + (row.detail ? ' ' + eiNoteText(row.detail) : '');
}

function eiPlanText(action) {
  const designs = Array.isArray(action.designs) ? fmtList(action.designs) : '';
  return (action.purpose === 'base_rate' ? 'Base-rate' : 'Erosive') + ' campaign: ' + designs +
    '. Reference test motors, the next part of this page, sizes them for this propellant and checks them against your case.';
}

// Where in the propellant program an input is entered: "app › screen › field".
function eiWhere(action) {
  return [action.app, action.screen, action.field].filter((p) => typeof p === 'string' && p).join(' › ');
}

// The values a push offers: every override held, with the unit of this
// method's row of that key (empty for another method's field: the native side
// fills it in from the field registry).
// Base and propellant values belong to the formulation; a row of another
// method's field is not on the page, and Ombrant judges it itself.
function eiBelongsInFormulation(row) {
  return !row || row.role == null || row.role === 'base' || row.role === 'propellant';
}

// The overrides offered to Ombrant: every one that belongs in a formulation,
// so that one entered run condition cannot make Ombrant refuse them all.
function eiPushValues(overrides, rows) {
  return Object.entries(overrides).filter(([key]) => eiBelongsInFormulation(rows.find((r) => r.key === key))).map(([key, o]) => {
    const row = rows.find((r) => r.key === key);
    const provenance = o.provenance === 'literature' || o.provenance === 'measured' ? o.provenance : 'estimated';
    return {
      key,
      value: o.value,
      unit: row ? row.unit : '',
      provenance,
      citation: provenance === 'literature' ? o.note || null : null,
      note: provenance === 'literature' ? null : o.note || null,
    };
  });
}

// The Predict button for an answer: { text, mode, disabled, tip }. `busy`: a
// prediction or calibration runs; `code`: the selected method.
function eiPredictState(data, busy, code) {
  if (!data || data.error || !data.readiness) return { text: 'Predict', mode: 'predict', disabled: busy, tip: EI_PREDICT_TIP };
  if (data.computes === false) {
    const method = data.readiness.method || code || '';
    return { text: 'Predict', mode: 'none', disabled: true, tip: method + ' is provisional: Ketterly computes nothing for it, so there is nothing to predict.' };
  }
  const n = Number(data.readiness.missing_count) || 0;
  if (n > 0) {
    return { text: n + ' input' + eiPlural(n, '', 's') + ' needed — show me', mode: 'goto', disabled: busy,
      tip: 'Go to the first missing input in the checklist below. Every one of them has somewhere to enter it.' };
  }
  return { text: 'Predict', mode: 'predict', disabled: busy, tip: EI_PREDICT_TIP };
}

// The all-models matrix: methods with rows as columns, one line per input key
// in the order first met, each cell the state of that method's row or null.
function eiMatrixModel(all) {
  const methods = (Array.isArray(all) ? all : []).filter((m) => m && m.readiness && Array.isArray(m.readiness.rows) && m.readiness.rows.length > 0);
  const keys = [];
  const labels = {};
  for (const m of methods) {
    for (const row of m.readiness.rows) {
      if (!keys.includes(row.key)) keys.push(row.key);
      if (!(row.key in labels) && row.label) labels[row.key] = row.label;
    }
  }
  return {
    codes: methods.map((m) => m.readiness.method),
    lines: keys.map((key) => ({
      key,
      label: labels[key] || key,
      cells: methods.map((m) => {
        const row = m.readiness.rows.find((r) => r.key === key);
        return row ? row.state : null;
      }),
    })),
    status: methods.map((m) => (m.readiness.provisional ? '◌ ' : '') + (m.status_label || '')),
    missing: methods.map((m) => Number(m.readiness.missing_count) || 0),
  };
}

// A typed grain temperature: { kelvin } (null for the default), or { error }.
function eiTempFromShown(text) {
  const typed = String(text == null ? '' : text).trim();
  if (typed === '') return { kelvin: null };
  const kelvin = fromDisp('temp', Number(typed));
  if (!(kelvin > EI_T_MIN_K && kelvin < EI_T_MAX_K)) {
    return { error: 'That is ' + (Number.isFinite(kelvin) ? Math.round(kelvin) : typed) + ' K. Enter the grain temperature in ' + U('temp').u + '.' };
  }
  return { kelvin };
}

// What the inline editor would store: { value, provenance, note }, or { error }.
function eiOverrideFromEditor(label, valueText, provenance, noteText) {
  const typed = String(valueText == null ? '' : valueText).trim();
  const value = Number(typed);
  if (typed === '' || !Number.isFinite(value)) return { error: label + ' needs a number.' };
  const note = String(noteText == null ? '' : noteText).trim();
  if (provenance === 'literature' && note === '') return { error: 'A literature value needs its citation, or it is an estimate.' };
  return { value, provenance, note: note || null };
}

// ---------------------------------------------------------------- the run record

export function eiRun() {
  return eiRunOf(EI);
}

function eiMethod() {
  return P.method || null;
}

function eiRows() {
  const report = EI.data && EI.data.readiness;
  return report && Array.isArray(report.rows) ? report.rows : [];
}

// Writes the run record into the design when it differs from what it holds.
function eiToMotor() {
  eiFollowDesign();
  if (!S.motor) return;
  const keep = eiRecordToKeep(eiRun());
  const had = S.motor.erosive_inputs == null ? null : S.motor.erosive_inputs;
  if (JSON.stringify(keep) === JSON.stringify(had)) return;
  beforeChange('erosive-inputs');
  if (keep) S.motor.erosive_inputs = keep;
  else delete S.motor.erosive_inputs;
  setDirty(true);
}

// A design put on screen since the values were taken (opened, brought back
// by undo, or a study's design used) is read first: the other parts may ask
// for the checklist before they hear of it, and the last design's values must
// never be written into it.
function eiFollowDesign() {
  if (EI.motor !== S.motor) eiTakeDesign();
}

// Takes the values of the design on screen. The last answer stands when it
// was for the same propellant, method and values, which a design of other
// grains or another nozzle leaves as they were; true when it stands.
function eiTakeDesign() {
  const held = EI.key;
  eiFromMotor();
  const now = eiKey();
  if (held !== now) return false;
  EI.key = now;
  EI.asked = now;
  return true;
}

// Takes the overrides and the temperature from the design on screen, so that
// one design's values never follow into another.
export function eiFromMotor() {
  EI.motor = S.motor;
  const record = S.motor ? S.motor.erosive_inputs : null;
  Object.assign(EI, eiStateFromRecord(record));
  // The design keeps the record in the form this page writes, so that a
  // refresh of an unchanged design records no undo point.
  if (S.motor && record != null) {
    const keep = eiRecordToKeep(eiRun());
    if (keep) S.motor.erosive_inputs = keep;
    else delete S.motor.erosive_inputs;
  }
  EI.editing = null;
  EI.key = null;
  EI.asked = null;
  EI.token += 1;
  eiShowTemp();
}

function eiShowTemp() {
  const box = $('eb-t-initial');
  if (box) {
    box.value = EI.tInitial == null ? '' : String(Math.round(tempToDisp(EI.tInitial) * 10) / 10);
    box.setCustomValidity('');
  }
  const measured = $('eb-t-initial-measured');
  if (measured) measured.checked = EI.tInitialMeasured;
}

// ---------------------------------------------------------------- refreshing

function eiKey() {
  return JSON.stringify([eiMethod(), (S.motor && S.motor.propellant) || null, EI.overrides, EI.tInitial, EI.tInitialMeasured, EI.showAll]);
}

// Asks for the checklist again after the page's usual pause, so that typing
// elsewhere makes one request when it stops.
function eiSchedule() {
  cancelLater(EI.timer);
  EI.timer = later(() => {
    EI.timer = null;
    return eiRefresh(false);
  }, SIM_DELAY_MS);
}

export async function eiRefresh(force) {
  eiToMotor();
  if (EI.busy) {
    EI.again = true;
    return;
  }
  const method = eiMethod();
  const propellant = S.motor && S.motor.propellant;
  if (!method || !S.motor) return;
  const key = eiKey();
  if (!propellant) {
    // Nothing to ask about: another design's answer must not stay on screen.
    Object.assign(EI, { data: { error: EB_NO_PROPELLANT }, forProp: null, key: null, asked: key });
    eiRender();
    return;
  }
  if (key === EI.key && !force) return;
  EI.busy = true;
  const token = EI.token;
  const forProp = JSON.stringify(propellant);
  let data;
  let all = null;
  let ok = false;
  try {
    const run = eiRun();
    data = await invoke('erosive_inputs', { propellant: deepCopy(propellant), method, run });
    if (EI.showAll) all = await invoke('erosive_inputs_all', { propellant: deepCopy(propellant), run });
    ok = true;
  } catch (error) {
    data = { error: eiSentence(errorText(error)) };
  }
  EI.busy = false;
  // An answer overtaken by a change made meanwhile is never shown: the newest is asked for instead.
  if (EI.again || token !== EI.token) {
    EI.again = false;
    eiRefresh(true);
    return;
  }
  EI.data = data;
  EI.forProp = forProp;
  if (ok) EI.all = all;
  EI.key = ok ? key : null;
  EI.asked = key;
  eiRender();
  // Other parts write the constants the answer names by their keys.
  tellParts('checklistAnswered');
}

// Undo or redo puts an earlier design back: its values are taken again, and
// the last answer stands when it was for the same propellant, method and
// values (undoing a throat changes none of them); it is drawn again, as
// taking the values closes the editor, instead of being asked for again.
function eiRestored() {
  if (!eiTakeDesign()) {
    eiSchedule();
    return;
  }
  eiRender();
  tellParts('checklistAnswered');
}

// The checklist is wanted by a view that shows its count (the Design page's
// erosion line): asked for unless the last answer, or failure, is for this
// very state. Drawing that view again after a failure must not ask again.
function eiWanted() {
  eiFollowDesign();
  if (EI.busy || eiKey() === EI.asked) return;
  eiRefresh(false);
}

// ---------------------------------------------------------------- messages

// Says something about a row, under that row, next to the button that
// caused it. The page above may have moved while the answer was worked out
// (a part drawn late, a prediction redrawn), so the answer is brought into
// view. The message stays until the next one and is dropped when its row is
// no longer in the checklist.
function eiSay(text, key) {
  EI.msg = { key, text };
  eiPlaceMsg();
  const said = $('eb-inputs-msg');
  if (said && typeof said.scrollIntoView === 'function') said.scrollIntoView({ block: 'nearest' });
}

// The note that values were sent waits for Ombrant's answer: once the
// answer is read, and shown in the notice above the checklist, it goes.
function eiLinkRead() {
  if (!EI.msg || !EI.msg.awaits || !lkAnswered(EI.msg.awaits)) return;
  EI.msg = null;
  eiPlaceMsg();
}

function eiPlaceMsg() {
  const box = $('eb-inputs');
  if (!box) return;
  for (const old of box.querySelectorAll('tr.eb-msg-row')) old.remove();
  const row = EI.msg ? Array.from(box.querySelectorAll('tr[data-key]')).find((tr) => tr.dataset.key === EI.msg.key) : null;
  if (!row) return;
  const after = row.nextElementSibling && row.nextElementSibling.classList.contains('eb-editor-row') ? row.nextElementSibling : row;
  after.after(el('tr', { class: 'eb-msg-row' }, el('td', { colspan: '4' },
    el('p', { id: 'eb-inputs-msg', class: 'eb-inputs-msg', role: 'status', 'aria-live': 'polite' }, EI.msg.text))));
}

// ---------------------------------------------------------------- drawing

export function eiUpdatePredict() {
  const button = $('eb-predict');
  if (!button) return;
  const busy = Boolean(P.busy);
  const state = eiPredictState(EI.data, busy, eiMethod());
  button.textContent = state.text;
  button.dataset.mode = state.mode;
  button.disabled = state.disabled;
  button.title = state.tip;
}

function eiCaution(text) {
  return el('p', { class: 'warn eb-caution' }, text);
}

function eiRender() {
  eiUpdatePredict();
  if (S.sim && S.simError == null && S.sim.summary) renderErosionNote(S.sim.summary);
  const box = $('eb-inputs');
  if (box) {
    const draft = eiEditorDraft();
    box.replaceChildren(...eiBody());
    eiRestoreDraft(draft);
    eiPlaceMsg();
  }
  refreshBurnSteps();
}

function eiBody() {
  const data = EI.data;
  if (!data) return [el('p', { class: 'muted' }, EB_CHECKING)];
  if (data.error) return [el('p', { class: 'error eb-error', role: 'alert' }, data.error)];
  const report = data.readiness || {};
  const rows = Array.isArray(report.rows) ? report.rows : [];
  const missing = Number(report.missing_count) || 0;
  const held = Object.keys(EI.overrides).length;
  const nodes = [el('h3', { class: 'eb-inputs-head' }, 'Erosive burning (' + (data.method_name || '') + ') — ' + (data.headline || ''))];
  if (report.provisional) nodes.push(eiCaution('◌ Provisional — not verified. ' + (data.method_summary || '')));
  if (data.computes === false) {
    nodes.push(eiCaution('Ketterly cannot compute this method, whatever the checklist says. It is listed so that what it would need, and the fact that it is not verified, are visible.'));
  }
  if (report.class_note) nodes.push(eiCaution(report.class_note));
  for (const caution of Array.isArray(data.cautions) ? data.cautions : []) nodes.push(eiCaution(caution));
  const body = [];
  for (const group of eiGroupRows(rows)) {
    body.push(el('tr', { class: 'eb-group' }, el('th', { colspan: '4', scope: 'colgroup' }, group.title)));
    for (const row of group.rows) body.push(...eiRow(row));
  }
  nodes.push(el('table', { class: 'eb-table eb-inputs-table' }, el('tbody', null, body)));
  if (missing === 0 && data.computes !== false) {
    nodes.push(el('p', { class: 'eb-ready' }, (data.status_label || '') + '. Press Predict to run it. Having every input is not the same as the answer being right: see Method for what this one cannot tell you.'));
  }
  if (held > 0) {
    nodes.push(eiCaution(held + ' ' + eiPlural(held, 'value', 'values') + ' entered here and not in Ombrant. They are saved with this prediction. Push each one to Ombrant to make it part of the formulation.'));
  }
  if (report.notice) nodes.push(eiCaution(report.notice));
  nodes.push(el('p', { class: 'muted' }, 'The standard burn simulation above is unaffected.'));
  nodes.push(el('button', { type: 'button', class: 'small', id: 'eb-all-models', 'aria-pressed': String(EI.showAll),
    title: 'Show what every method needs for this propellant, side by side.',
    onclick: () => { EI.showAll = !EI.showAll; eiRefresh(true); } }, EI.showAll ? 'Hide the other models' : 'All models'));
  if (EI.showAll && EI.all) nodes.push(eiMatrix(EI.all));
  return [el('div', { class: 'eb-inputs-box' + (missing > 0 ? ' unavailable' : ''), role: 'group', 'aria-label': 'Erosive inputs' }, nodes)];
}

function eiRow(row) {
  const state = String(row.state);
  const word = EI_WORD[state] || state;
  const override = Object.prototype.hasOwnProperty.call(EI.overrides, row.key) ? EI.overrides[row.key] : null;
  const symbol = eiSymbolOf(row) ? el('span', { class: 'eb-symbol' }, ' ', eiSymbolOf(row)) : null;
  const buttons = [];
  for (const action of Array.isArray(row.actions) ? row.actions : []) {
    const spec = eiActionButton(action, row, Boolean(override));
    if (!spec) continue;
    buttons.push(el('button', { type: 'button', class: spec.primary ? 'small primary' : 'small', title: spec.tip,
      onclick: () => eiAct(spec.kind, action, row) }, spec.text));
  }
  const line = el('tr', { class: 'eb-r-' + state, 'data-key': row.key },
    el('td', { class: 'eb-mark' }, el('span', { title: word }, EI_ICON[state] || ''), ' ', word),
    el('td', { class: 'eb-name' }, row.label || row.key, symbol),
    el('td', { class: 'eb-value' }, eiValueText(row), row.detail ? el('div', { class: 'muted eb-detail' }, eiNoteText(row.detail)) : null),
    el('td', { class: 'eb-actions' }, buttons));
  return EI.editing === row.key ? [line, eiEditor(row, override)] : [line];
}

function eiAct(kind, action, row) {
  const label = row.label || row.key;
  switch (kind) {
    case 'open': eiOpenInOmbrant(row, eiWhere(action)); break;
    case 'where':
      if (eiEstimateOffer(action)) eiSay(eiNoEstimateText(action, row), row.key);
      else eiOpenInOmbrant(row, String(action.label || ''));
      break;
    case 'edit':
      EI.editing = row.key;
      eiRender();
      eiFocusEditor();
      break;
    case 'estimate': eiUseEstimate(action, row); break;
    case 'plan':
      eiSay(eiPlanText(action), row.key);
      gotoBurnPart('rm-card');
      break;
    case 'math': eiSay(eiMathText(row), row.key); break;
    case 'why': eiSay(eiWhyText(row), row.key); break;
    case 'guide': tellParts('openInputGuide', action.help_id); break;
    case 'push': eiPush(row); break;
    default: eiSay(label, row.key);
  }
}

// Applies an estimate and says what came of it: the value now used, or why
// the checklist would not take it.
async function eiUseEstimate(action, row) {
  const label = row.label || row.key;
  await eiSetOverride(row.key, action.value, 'estimated', String(action.label || '') || null);
  if (EI.busy) return;
  if (EI.data && EI.data.error) {
    eiSay('The estimate for ' + label + ' could not be checked: ' + EI.data.error, row.key);
    return;
  }
  const now = eiRows().find((r) => r.key === row.key);
  if (now && now.state === 'missing') {
    const reasons = (Array.isArray(now.reasons) ? now.reasons : []).map(eiReasonWord).join('; ');
    const edit = eiEditButtonText(now);
    const here = edit ? ' Enter a value with ' + edit + ' instead.' : '';
    eiSay('The estimate for ' + label + ' was not taken' + (reasons ? ': ' + reasons : '') + '.' + (now.detail ? ' ' + eiNoteText(now.detail) : '') + here, row.key);
    return;
  }
  eiSay('Using ' + eiShownText(action.value, row) + ' for ' + label + ', marked as estimated. Replace it with a measured value when you have one.', row.key);
}

function eiFocusEditor() {
  const box = $('eb-edit-value');
  if (box) box.focus();
}

function eiEditor(row, override) {
  const label = row.label || row.key;
  const start = override ? override.value : typeof row.value === 'number' ? row.value : null;
  const shownUnit = siShown(0, row.unit, row.key).unit;
  const shownStart = start == null ? null : siShown(start, row.unit, row.key).value;
  const value = el('input', { type: 'number', step: 'any', id: 'eb-edit-value', value: shownStart == null ? null : inputNum(shownStart, 3) });
  const provenance = el('select', { id: 'eb-edit-provenance' },
    EI_PROVENANCES.map((p) => el('option', { value: p.value }, p.text)));
  provenance.value = override ? override.provenance : 'estimated';
  const note = el('input', { type: 'text', id: 'eb-edit-note', placeholder: 'where it came from', value: override && override.note ? override.note : null });
  const save = () => {
    const taken = eiOverrideFromEditor(label, value.value, provenance.value, note.value);
    if (taken.error) {
      eiSay(taken.error, row.key);
      return;
    }
    // Typed in the chosen unit, kept in SI like every value of the design.
    eiSetOverride(row.key, siFromShown(taken.value, row.unit, row.key), taken.provenance, taken.note);
  };
  const unit = shownUnit ? ' (' + shownUnit + ')' : '';
  return el('tr', { class: 'eb-editor-row' }, el('td', { colspan: '4' },
    el('div', { class: 'eb-editor' },
      el('label', null, label + unit + ' ', value),
      el('label', null, 'came from ', provenance),
      el('label', null, 'note ', note),
      el('button', { type: 'button', class: 'small primary', onclick: save }, 'Save for this prediction'),
      el('button', { type: 'button', class: 'small', onclick: () => { EI.editing = null; eiRender(); } }, 'Cancel'),
      override ? el('button', { type: 'button', class: 'small', onclick: () => eiRemoveOverride(row.key) }, 'Remove override') : null)));
}

const EI_EDITOR_BOXES = ['eb-edit-value', 'eb-edit-provenance', 'eb-edit-note'];

// What is typed in the open editor, so that an answer arriving meanwhile
// redraws the checklist without taking it away.
function eiEditorDraft() {
  if (EI.editing == null || !$('eb-edit-value')) return null;
  const active = document.activeElement;
  return {
    key: EI.editing,
    values: EI_EDITOR_BOXES.map((id) => $(id).value),
    focus: active && EI_EDITOR_BOXES.includes(active.id) ? active.id : null,
    selection: active && active.id === 'eb-edit-note' ? [active.selectionStart, active.selectionEnd] : null,
  };
}

function eiRestoreDraft(draft) {
  if (!draft || draft.key !== EI.editing || !$('eb-edit-value')) return;
  EI_EDITOR_BOXES.forEach((id, k) => { $(id).value = draft.values[k]; });
  if (!draft.focus) return;
  const box = $(draft.focus);
  box.focus({ preventScroll: true });
  if (draft.selection) box.setSelectionRange(draft.selection[0], draft.selection[1]);
}

export function eiSetOverride(key, value, provenance, note) {
  EI.overrides[key] = { value, provenance, note: note || null };
  EI.editing = null;
  return eiRefresh(true);
}

function eiRemoveOverride(key) {
  delete EI.overrides[key];
  EI.editing = null;
  eiRefresh(true);
}

function eiMatrix(all) {
  const model = eiMatrixModel(all);
  const cell = (state) => (state == null
    ? el('td', { class: 'eb-none', title: 'not used by this model' }, '–')
    : el('td', { class: 'eb-r-' + state, title: EI_WORD[state] || state }, EI_ICON[state] || state));
  return el('table', { class: 'eb-table eb-matrix' },
    el('thead', null, el('tr', null, el('th', { scope: 'col' }, 'Input'), model.codes.map((c) => el('th', { scope: 'col' }, c)))),
    el('tbody', null,
      model.lines.map((line) => el('tr', null, el('th', { scope: 'row' }, line.label), line.cells.map(cell))),
      el('tr', { class: 'eb-group' }, el('th', { scope: 'row' }, 'Status'), model.status.map((s) => el('th', null, s))),
      el('tr', null, el('th', { scope: 'row' }, 'Inputs needed'), model.missing.map((n) => el('td', null, String(n))))));
}

// ---------------------------------------------------------------- the propellant program

function eiPropellantId() {
  const prop = S.motor && S.motor.propellant;
  return prop && typeof prop.id === 'string' && prop.id ? prop.id : null;
}

// Whether the propellant program takes links and suggestions; without the link
// tools on the page, the command itself answers whether it can.
function eiCanLink() {
  return lkCanLink();
}

function eiCanSuggest() {
  return lkCanSuggest();
}

async function eiOpenInOmbrant(row, where) {
  const label = row.label || row.key;
  const id = eiPropellantId();
  if (!eiCanLink() || !id) {
    eiSay('Enter ' + label + ' in ' + where + ', then publish the propellant again. Ketterly notices the new revision and offers to update this design.', row.key);
    return;
  }
  try {
    await invoke('open_in_ombrant', { id, field: row.key });
    eiSay('Asked Ombrant to open ' + label + '. Publish the propellant again when it is entered, and Ketterly picks it up.', row.key);
  } catch (error) {
    eiSay(errorText(error) + ' Enter ' + label + ' in ' + where + ', then publish the propellant again.', row.key);
  }
}

async function eiPush(row) {
  const override = Object.prototype.hasOwnProperty.call(EI.overrides, row.key) ? EI.overrides[row.key] : null;
  if (!override) return;
  const prop = S.motor && S.motor.propellant;
  const id = eiPropellantId();
  if (eiCanSuggest() && id) {
    const values = eiPushValues(EI.overrides, eiRows());
    const method = (EI.data && EI.data.readiness && EI.data.readiness.method) || eiMethod() || '';
    try {
      const sent = await invoke('push_to_ombrant', {
        propellant: { id, revision: typeof prop.revision === 'number' ? prop.revision : 0, name: prop.name || '' },
        values, known: null, recipe: deepCopy(prop), reason: 'Entered in Ketterly to run ' + method,
      });
      const n = values.length;
      eiSay(n === 1
        ? 'Sent 1 value to Ombrant, and waiting for its answer. Accept it there and publish the propellant again; it stays here until the library has it.'
        : 'Sent ' + n + ' values to Ombrant, and waiting for its answer. Accept them there and publish the propellant again; they stay here until the library has them.', row.key);
      if (typeof sent === 'string') EI.msg.awaits = sent;
      tellParts('linkChanged');
    } catch (error) {
      eiSay(errorText(error), row.key);
    }
    return;
  }
  eiSay('In Ombrant, pin ' + (row.label || row.key) + ' = ' + eiShownText(override.value, row) + ' with provenance "' + override.provenance +
    '", then publish the propellant again. This value stays here until the library has it.', row.key);
}

// ---------------------------------------------------------------- going to a missing input

export function eiGotoMissing() {
  const box = $('eb-inputs');
  const row = box && box.querySelector('tr.eb-r-missing');
  if (!row) return false;
  openBurnPartOf('eb-inputs');
  if (typeof row.scrollIntoView === 'function') row.scrollIntoView({ behavior: 'smooth', block: 'center' });
  const target = row.querySelector('input, button, select');
  if (target) target.focus({ preventScroll: true });
  row.classList.add('eb-flash');
  if (EI.flash != null) TIMERS.clock.clear(EI.flash);
  EI.flash = TIMERS.clock.set(() => {
    EI.flash = null;
    row.classList.remove('eb-flash');
  }, EI_FLASH_MS);
  return true;
}

// ---------------------------------------------------------------- binding

function bindErosiveInputs() {
  const box = $('eb-t-initial');
  if (!box || box.dataset.bound) return;
  box.dataset.bound = '1';
  box.addEventListener('change', () => {
    const taken = eiTempFromShown(box.value);
    if (taken.error) {
      box.setCustomValidity(taken.error);
      box.reportValidity();
      return;
    }
    box.setCustomValidity('');
    EI.tInitial = taken.kelvin;
    eiRefresh(true);
  });
  const measured = $('eb-t-initial-measured');
  if (measured) {
    measured.addEventListener('change', () => {
      EI.tInitialMeasured = measured.checked;
      eiRefresh(true);
    });
  }
  eiShowTemp();
}

registerPart('erosive', {
  view: 'burn',
  bind: bindErosiveInputs,
  loaded: () => { eiFromMotor(); eiSchedule(); },
  restored: eiRestored,
  edited: eiSchedule,
  linkRead: eiLinkRead,
  shown: () => eiRefresh(false),
  unitsChanged: () => { eiShowTemp(); eiRender(); },
  checkInputs: eiWanted,
  gotoMissingInput: eiGotoMissing,
});
