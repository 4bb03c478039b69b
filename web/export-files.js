// The Export page's files for outside programs: the buttons that write the
// design as an openMotor or BurnSim motor, a RASP thrust curve, STL or STEP
// models of the grains or the casting mandrel, and CSV tables; the choices of
// the 3D model with the plan of how each mandrel comes out of its grain; the
// note under the page with the path written, its warnings or the error; and
// the words of the page's five parts. The native side writes every file.
import { fromDisp, toDisp, unitSystem } from './units.js';
import { fq, fqu } from './format.js';
import { $, el, invoke } from './base.js';
import { askParts, registerPart } from './parts.js';
import { S, deepCopy } from './design-state.js';
import { BkSteps } from './steps.js';
import { StepWords } from './step-words.js';
import { mandrelNoteText } from './model-view.js';
import { P } from './prediction-state.js';
import { eiRun } from './eb-checklist.js';
import { errorText } from './file-faults.js';
import { LK } from './ombrant-state.js';
import { CR } from './wendle-state.js';

// A new handle box offers 25 mm, rounded up to a step of the unit system.
const HANDLE_DEFAULT_M = 0.025;
const HANDLE_STEP = { imperial: 0.25, si: 5 };

// `running`: an export is under way (its save dialog may be up), so the file
// buttons wait; `plan`: the mandrel plans of the design's grains as last
// asked, keyed by the grains' JSON text, with a counter so that only the
// newest answer is drawn.
const EXPORT = {
  running: false,
  steps: null,
  plan: { key: null, seq: 0, pending: false, groups: [] },
};

// ---------------------------------------------------------------------------
// The options sent with a file.

// The handle box's text for a new box: "1" in inches, "25" in millimetres.
function handleDefaultText() {
  const step = HANDLE_STEP[unitSystem()];
  const steps = Math.ceil(toDisp('len', HANDLE_DEFAULT_M) / step - 1e-9);
  return String(Number((steps * step).toFixed(6)));
}

// The handle length (m) a box's text stands for; 0 when it is not a number.
function handleFromText(text) {
  const t = String(text == null ? '' : text).trim();
  const v = t === '' ? NaN : Number(t);
  return Number.isFinite(v) ? fromDisp('len', v) : 0;
}

function selectValue(id, fallback) {
  const box = globalThis.document ? $(id) : null;
  return box && box.value ? box.value : fallback;
}

function selectText(id) {
  const box = globalThis.document ? $(id) : null;
  const option = box && box.selectedOptions && box.selectedOptions[0];
  return option ? option.textContent : '';
}

// The thrust curve a file carries: the design's choice, else the engine's,
// else the card's (flight-export.js); the standard curve without the card.
function exportCurve() {
  return askParts('flightCurve') || 'standard';
}

// While the Burn page shows an erosive prediction, the request it was asked
// with: its method, the fitted overrides and the checklist's run, exactly as
// the Burn page sends predict_erosive. The engine runs that prediction again
// for the file, so the file carries the curve on screen; without a
// prediction on screen there is nothing to send.
export function liveErosive() {
  if (!P.method) return null;
  if (!P.prediction && !askParts('livePrediction')) return null;
  return { method: P.method, overrides: P.overrides || null, run: eiRun() };
}

// What the 3D model holds: "mandrel" (the default) or "grain".
function cadWhat() {
  return selectValue('cad-what', 'mandrel');
}

function exportOptions() {
  return {
    curve: exportCurve(),
    erosive: liveErosive(),
    what: cadWhat(),
    unit: selectValue('cad-unit', 'mm'),
    handle: handleFromText(selectValue('cad-handle', '')),
  };
}

// ---------------------------------------------------------------------------
// Writing a file.

export function showExportNote(nodes) {
  const note = $('export-note');
  if (note) note.replaceChildren(...nodes);
}

// The note goes under the buttons of the part whose button was used, where
// the user is looking, rather than at the foot of a long page.
export function placeExportNote(button) {
  const note = $('export-note');
  const row = button && button.closest ? button.closest('.export-buttons') : null;
  if (note && row && row.nextElementSibling !== note) row.after(note);
}

// What the note says after a file was written: the path, then the warnings.
function savedNote(answer) {
  const warnings = (answer && Array.isArray(answer.warnings) ? answer.warnings : []).map(String).filter(Boolean);
  return [
    el('div', { class: 'export-saved' }, el('b', null, 'Saved '), String((answer && answer.path) || '')),
    warnings.length ? el('div', { class: 'warn export-warn' }, warnings.join(' ')) : null,
  ].filter(Boolean);
}

function setExportBusy(busy) {
  for (const button of document.querySelectorAll('#view-export button[data-export]')) button.disabled = busy;
}

// Asks the native side to write the design as a file of this kind. One at a
// time: a second press while the save dialog is up would ask twice.
async function doExport(kind, button) {
  if (!S.motor || EXPORT.running) return;
  placeExportNote(button);
  showExportNote([]);
  EXPORT.running = true;
  setExportBusy(true);
  let answer;
  try {
    answer = await invoke('export_file', { motor: deepCopy(S.motor), kind, options: exportOptions(), units: unitSystem() });
  } catch (error) {
    showExportNote([el('div', { class: 'error export-error', role: 'alert' }, errorText(error))]);
    return;
  } finally {
    EXPORT.running = false;
    setExportBusy(false);
  }
  if (answer != null) showExportNote(savedNote(answer));
}

// ---------------------------------------------------------------------------
// The mandrel plan.

// Grains that are the same share one plan: [{ first, indices }], in stack order.
function distinctGrains(grains) {
  const groups = new Map();
  (grains || []).forEach((grain, index) => {
    const key = JSON.stringify(grain);
    if (!groups.has(key)) groups.set(key, { first: index, indices: [] });
    groups.get(key).indices.push(index);
  });
  return [...groups.values()];
}

function planGrainsLabel(indices) {
  const numbers = indices.map((i) => String(i + 1));
  return (numbers.length === 1 ? 'Grain ' : 'Grains ') + StepWords.names(numbers);
}

// One piece in words: its extent from the grain's head-end face and the end it leaves by.
function planPieceText(piece, n) {
  const [from, to, end] = Array.isArray(piece) ? piece : [];
  const num = (v) => (typeof v === 'number' ? v : NaN);
  return 'Piece ' + n + ': ' + fq('len', num(from)) + ' to ' + fqu('len', num(to)) + ', out the ' + (end === 'aft' ? 'nozzle' : 'head') + ' end';
}

function planGroupNode(group) {
  const label = el('b', null, planGrainsLabel(group.indices) + ': ');
  if (group.error != null) return el('div', { class: 'plan-grain error' }, label, group.error);
  const plan = group.plan || {};
  const pieces = Array.isArray(plan.pieces) ? plan.pieces : [];
  return el('div', { class: 'plan-grain' + (plan.extractable === false ? ' warn' : '') },
    label, mandrelNoteText([plan.note || '']),
    pieces.length ? el('ul', { class: 'plan-pieces' }, pieces.map((piece, i) => el('li', null, planPieceText(piece, i + 1)))) : null);
}

function drawMandrelPlan() {
  const box = globalThis.document ? $('cad-plan') : null;
  if (!box) return;
  const shown = cadWhat() === 'mandrel';
  box.hidden = !shown;
  if (!shown) return;
  const plan = EXPORT.plan;
  if (plan.pending && !plan.groups.length) {
    box.replaceChildren(el('p', { class: 'muted' }, 'Working out how each mandrel comes out of its grain…'));
    return;
  }
  box.replaceChildren(el('p', { class: 'muted plan-lead' }, 'How each mandrel comes out of its cast grain, measured from the grain\'s head-end face:'),
    ...plan.groups.map(planGroupNode));
}

// Asks how each distinct grain's mandrel comes out, when the mandrel is
// chosen and the grains changed since the plan was last asked for.
async function refreshMandrelPlan() {
  const plan = EXPORT.plan;
  if (!S.motor || cadWhat() !== 'mandrel') {
    drawMandrelPlan();
    return;
  }
  const key = JSON.stringify(S.motor.grains || []);
  if (key === plan.key) {
    drawMandrelPlan();
    return;
  }
  plan.key = key;
  const seq = ++plan.seq;
  plan.pending = true;
  plan.groups = [];
  drawMandrelPlan();
  const motor = deepCopy(S.motor);
  const groups = distinctGrains(motor.grains);
  const answers = await Promise.all(groups.map((group) => invoke('mandrel_plan', { motor, grain: group.first }).then(
    (answer) => ({ plan: answer }),
    (error) => ({ error: errorText(error) }))));
  if (seq !== plan.seq) return;
  plan.pending = false;
  plan.groups = groups.map((group, i) => ({ ...group, ...answers[i] }));
  drawMandrelPlan();
}

function forgetMandrelPlan() {
  const plan = EXPORT.plan;
  plan.key = null;
  plan.seq += 1;
  plan.pending = false;
  plan.groups = [];
}

// ---------------------------------------------------------------------------
// The page's parts.

// Where the design stands for the other programs. The case and the flight
// motor are told by their own parts of the page, when they are there.
export function exportStanding() {
  const m = S.motor || {};
  return {
    saved: Boolean(m.id),
    dirty: Boolean(S.dirty),
    revision: m.revision == null ? null : m.revision,
    // The request still waiting in Wendle's inbox, as the case part last read it.
    caseWaiting: CR.waiting ? CR.waiting.created_utc || null : null,
    caseName: m.case ? (m.case.name || m.case.id || null) : null,
    ...askParts('flightStanding'),
    // What was sent to Ombrant and has no answer yet, as the link last read it.
    ombrantWaiting: LK.waiting.length,
  };
}

function exportStepFacts() {
  const fx = (S.motor && S.motor.flight_export) || {};
  return {
    ...exportStanding(),
    curve: exportCurve(),
    designation: String(fx.designation || '').trim(),
    cadWhat: selectText('cad-what'),
    cadUnit: selectText('cad-unit'),
  };
}

export function refreshExportSteps() {
  if (EXPORT.steps) EXPORT.steps.refresh();
}

// Draws the page when it is shown or the design is drawn again.
export function renderExport() {
  if (!globalThis.document || !$('view-export')) return;
  const handle = $('cad-handle');
  if (handle && handle.value.trim() === '' && document.activeElement !== handle) handle.value = handleDefaultText();
  if (handle) handle.disabled = cadWhat() !== 'mandrel';
  refreshMandrelPlan();
  refreshExportSteps();
}

function bindExport() {
  const view = globalThis.document ? $('view-export') : null;
  if (!view || view.dataset.exportBound) return;
  view.dataset.exportBound = '1';
  view.addEventListener('click', (event) => {
    const button = event.target.closest && event.target.closest('button[data-export]');
    if (button && !button.disabled) doExport(button.dataset.export, button);
  });
  for (const id of ['cad-what', 'cad-unit']) {
    const box = $(id);
    if (box) box.addEventListener('change', renderExport);
  }
  if ($('export-stepbar')) {
    EXPORT.steps = BkSteps.page({
      bar: 'export-stepbar',
      prefix: 'export-step',
      label: 'The five parts of the Export page',
      open: [1, 2],
      read: () => StepWords.exportPage(exportStepFacts()),
    });
  }
}

registerPart('export', {
  view: 'export',
  bind: bindExport,
  shown: renderExport,
  render: () => {
    drawMandrelPlan();
    refreshExportSteps();
  },
  edited: refreshExportSteps,
  saved: refreshExportSteps,
  // The first part names a request still waiting in Wendle's inbox.
  caseRead: refreshExportSteps,
  loaded: () => {
    forgetMandrelPlan();
    if (globalThis.document) showExportNote([]);
  },
});
