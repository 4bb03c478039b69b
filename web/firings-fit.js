// Calibrating or validating the chosen erosive method against the user's own
// static firings, from the erosive card's fit button, with the result under
// the prediction and the row that offers it to Ombrant. A result holds only
// for the design and propellant numbers it was worked out for: it is dropped,
// with a note, as soon as either changes. The state lives in P (eb-prediction.js).
import { siShown, unitSystem } from './units.js';
import { fqu } from './format.js';
import { $, el, invoke, listen } from './base.js';
import { registerPart } from './parts.js';
import { S, deepCopy } from './design-state.js';
import { renderBurn } from './burn.js';
import { P } from './prediction-state.js';
import { burnShown, clearPrediction, livePrediction, methodEntry, predictButtonBusy, renderPrediction, runPrediction } from './eb-prediction.js';
import { eiInputName, eiNoteText, eiRun, eiUpdatePredict, eiWords } from './eb-checklist.js';
import { RM } from './reference-motors.js';
import { errorText } from './file-faults.js';
import { alertBox } from './files.js';
import { LK, lkCanSendResults } from './ombrant-state.js';
import { lkRefresh } from './ombrant-link.js';
import { chooseFirings } from './firings-choose.js';

const FIT_NOTHING_TEXT = 'Nothing to calibrate';
const FIT_CONTROL_TIP = 'The control applies no erosion, so there is nothing to calibrate or validate.';
const FIT_MATCH_TEXT = 'The predicted curve matches the measurement to about the noise in the trace, which is as well as the data allows.';
const FIT_MISMATCH_TEXT = 'The predicted curve does not follow the measurement closely. Check that the design on screen is the motor that was fired, and that this method suits this propellant: a fit that matches badly is worse than no fit.';
const FIT_EXHAUSTED_TEXT = 'The search ran out of attempts before settling, so these are the best parameters it reached rather than the best there are.';
const FIT_SENT_REASON = 'Already sent; waiting for Ombrant. Accept or decline it there.';
const FIT_APPLY_TIP = 'Predict with these parameters instead of the propellant\'s own.';
const FIT_FAILED_VALIDATION_TEXT = 'A failed validation is a useful result: it tells you this method should not be trusted for this propellant without more evidence. Try another method, or calibrate Lenoir–Robillard from the same firings.';

// ---------------------------------------------------------------- pure parts

// What the fit button does for a method entry of erosive_methods (or null):
// { command, text, tip }, command null when there is nothing to do.
function fitRoute(entry) {
  if (!entry || entry.code === 'M-SRV') return { command: null, text: FIT_NOTHING_TEXT, tip: FIT_CONTROL_TIP };
  const code = String(entry.code);
  if (entry.computes === false) {
    return { command: null, text: FIT_NOTHING_TEXT, tip: code + ' is provisional and Ketterly computes nothing for it.' };
  }
  if (entry.characterized_requires === 'calibration') {
    return {
      command: 'calibrate_erosive', text: 'Calibrate from tests…',
      tip: 'Fit ' + code + '\'s constants to your own erosive firings — at least two, at different mass fluxes, from one batch. One firing fixes a point; two fix a slope.',
    };
  }
  return {
    command: 'validate_erosive', text: 'Validate against tests…',
    tip: code + ' has nothing to fit, so this compares its prediction with your erosive firings and says whether it agrees within 10% — the only way to find out whether it is right for this propellant.',
  };
}

// The design token with the propellant, its name and notes left out: a
// result is kept through a rename, dropped by any other change.
function fitKey(token, motor) {
  const propellant = motor && motor.propellant ? { ...motor.propellant, name: null, notes: null } : null;
  return JSON.stringify([token, propellant]);
}

// A fitted value to five significant figures: 2.5000e-4, 900.00, 0.0000.
function fitValueText(v) {
  if (typeof v !== 'number' || !Number.isFinite(v)) return String(v);
  const mag = Math.abs(v);
  if (v !== 0 && (mag < 0.01 || mag >= 1e5)) return v.toExponential(4);
  const decimals = v === 0 ? 4 : Math.max(0, 5 - Math.floor(Math.log10(mag)) - 1);
  return v.toFixed(decimals);
}

// The line that follows a running calibration or validation, from the last
// "study-progress" report (or none yet).
function fitProgressText(purpose, payload) {
  const count = payload && Number.isFinite(Number(payload.evaluations)) ? Number(payload.evaluations) : 0;
  const stages = payload ? Number(payload.stages) || 0 : 0;
  if (purpose === 'validation') {
    if (!count) return 'Validating: predicting the first firing…';
    // Each method validated is a stage, and the count is its own firings.
    const firings = count + ' firing' + (count === 1 ? '' : 's');
    if (stages < 2) return 'Validating: ' + firings + ' compared with the prediction so far.';
    return 'Validating: method ' + (Number(payload.stage) + 1) + ' of ' + stages + ' · ' + firings + ' compared with its prediction so far.';
  }
  if (!count) return 'Calibrating: predicting the firings at the first constants…';
  const step = stages ? 'Step ' + (Number(payload.stage) + 1) + ' of ' + stages + ' · ' : '';
  const rms = payload.best && typeof payload.best.curve_error === 'number' ? payload.best.curve_error : null;
  const best = rms === null ? '' : ' · best so far ' + (rms * 100).toFixed(2) + '% in pressure';
  return 'Calibrating: ' + step + count + ' evaluation' + (count === 1 ? '' : 's') + best + '.';
}

// A percentage with one decimal and its sign: +10.0%, -2.5%.
function signedPercent(v) {
  if (typeof v !== 'number' || !Number.isFinite(v)) return String(v) + '%';
  return (v >= 0 ? '+' : '') + v.toFixed(1) + '%';
}

// A fitted constant in the chosen units, five significant figures.
function fitConstantText(fit, name) {
  const shown = siShown((fit.params || {})[name], (fit.units || {})[name], name);
  return fitValueText(shown.value) + (shown.unit ? ' ' + shown.unit : '');
}

// What the native side found of the fit's constants and said of them
// ({ units, constants, no_erosion, …_text, refusal }): the page judges
// nothing of a fit itself.
function fitDeterminacy(fit) {
  const found = fit && fit.determinacy;
  return found && typeof found === 'object' ? found : {};
}

// The fitted constants the firings did not determine, in the fit's order.
function fitOpenNames(fit) {
  const constants = fitDeterminacy(fit).constants;
  if (!constants || typeof constants !== 'object') return [];
  return Object.keys(fit.params || {}).filter((name) => typeof constants[name] === 'string' && constants[name] !== 'determined');
}

// One of the fit's sentences in the page's words, or null.
function fitSaid(fit, key) {
  const text = fitDeterminacy(fit)[key];
  return typeof text === 'string' && text ? eiWords(text) : null;
}

// Why the fit is no calibration to send, or null.
function fitUndeterminedReason(fit) {
  return fitSaid(fit, 'refusal');
}

// The tooltip of "Predict with these", with the caution when the firings left a constant open.
function fitApplyTip(fit) {
  const caution = fitSaid(fit, 'prediction_text');
  return caution ? FIT_APPLY_TIP + ' ' + caution : FIT_APPLY_TIP;
}

// The texts of a calibration: { heading, rows: [[label, value]], judgement, noErosion, bound, aboveFlux, exhausted, provenance }.
function fitSummary(fit) {
  const tests = Array.isArray(fit.tests) ? fit.tests : [];
  const rows = Object.keys(fit.params || {}).map((name) => [eiInputName(name), fitConstantText(fit, name)]);
  const samples = (Array.isArray(fit.per_test) ? fit.per_test : []).reduce((sum, row) => sum + (Number(row && row.samples) || 0), 0);
  rows.push(['Residual', (Number(fit.rms_rel) * 100).toFixed(2) + '% in pressure, over the early erosive window of ' + samples + ' samples']);
  const g = Array.isArray(fit.valid_g) ? fit.valid_g[1] : null;
  const p = Array.isArray(fit.valid_p_pa) ? fit.valid_p_pa[1] : null;
  rows.push(['Fitted over', fqu('flux', g) + ' and up to ' + fqu('pressure', p)]);
  return {
    heading: 'Calibrated ' + fit.method + ' to ' + tests.length + ' firing' + (tests.length === 1 ? '' : 's') + ': ' + tests.join(', ') + '.',
    rows,
    judgement: Number(fit.rms_rel) < 0.02 ? FIT_MATCH_TEXT : FIT_MISMATCH_TEXT,
    noErosion: fitSaid(fit, 'no_erosion_text'),
    bound: fitSaid(fit, 'bound_text'),
    aboveFlux: fitSaid(fit, 'above_flux_text'),
    exhausted: fit.exhausted ? FIT_EXHAUSTED_TEXT : null,
    provenance: 'Provenance: ' + String(fit.provenance || 'unknown').replace(/_/g, ' ') + '. A fit to synthetic or fictitious traces is make-believe however well it fits, and fit quality is not provenance.',
  };
}

// The heading of one validation report.
function validationHeading(report) {
  const tolerance = Number(report.tolerance_pc).toFixed(0);
  const worst = Number(report.worst_error_pc).toFixed(1);
  if (report.validated) return report.method + ' agrees with your firings: every test within ±' + tolerance + '%, worst ' + worst + '%.';
  return report.method + ' does not agree with your firings: worst error ' + worst + '%, outside ±' + tolerance + '%.';
}

// ---------------------------------------------------------------- state

function fitEntry() {
  return methodEntry(P.methods, P.method);
}

export function currentFitKey() {
  return fitKey(S.designToken, S.motor);
}

export function updateFitButton() {
  const button = globalThis.document ? $('eb-fit') : null;
  if (!button) return;
  const route = fitRoute(P.method ? fitEntry() : null);
  button.textContent = route.text;
  button.title = route.tip;
  button.disabled = !route.command || P.busy;
}

// The loaded traces the user chose, or null when the choice was cancelled.
async function chooseFitTraces(route) {
  const preselected = (P.traces || []).map((t) => t && t.path).filter(Boolean);
  const traces = await chooseFirings(route, preselected);
  return Array.isArray(traces) && traces.length ? traces : null;
}

// What the Burn page's charts, strips and 3D view draw of the erosive
// prediction: the live one, and a live one the design has moved away from.
function drawnPrediction() {
  return [livePrediction(), P.live ? P.prediction : null];
}

// Draws this box again, and the whole Burn page when what it draws of the
// prediction is no longer what it was at `drawn` (fitted constants set
// aside, or a prediction dropped with its fit). Drawing the page again for
// nothing rebuilds the 3D view and holds the page up for about a second.
function redrawFit(drawn) {
  renderFit();
  const now = drawnPrediction();
  if (burnShown() && (now[0] !== drawn[0] || now[1] !== drawn[1])) renderBurn();
}

// A progress report of the running calibration or validation.
function onFitProgress(payload) {
  if (!P.fitRun) return;
  P.fitRun.payload = payload;
  const line = globalThis.document ? $('fit-progress-text') : null;
  if (line) line.textContent = fitProgressText(P.fitRun.purpose, payload);
}

// Stop asks the run to end; it answers by itself, with no result.
function stopFit() {
  if (!P.fitRun || P.fitRun.stopping) return;
  P.fitRun.stopping = true;
  const button = globalThis.document ? $('fit-stop') : null;
  if (button) {
    button.disabled = true;
    button.textContent = 'Stopping…';
  }
  invoke('study_cancel').catch(() => {});
}

async function runFit() {
  if (P.busy) return;
  const route = fitRoute(P.method ? fitEntry() : null);
  if (!route.command || !S.motor) return;
  const drawn = drawnPrediction();
  P.busy = true;
  P.fitError = null;
  P.fitStopped = null;
  updateFitButton();
  // The prediction waits for the calibration, and says so.
  predictButtonBusy();
  renderPrediction();
  try {
    const traces = await chooseFitTraces(route);
    if (Array.isArray(traces) && traces.length) {
      P.traces = traces;
      P.sent = null;
      P.dropped = null;
      const hardware = RM.hardware ? RM.hardware : null;
      const args = { motor: deepCopy(S.motor), traces, run: eiRun(), hardware };
      P.fitRun = { purpose: route.command === 'calibrate_erosive' ? 'calibration' : 'validation', payload: null, stopping: false };
      // Starting changes this box alone; a whole page drawn again here would
      // hold up the run's first progress reports and its Stop by a second.
      renderFit();
      if (route.command === 'calibrate_erosive') {
        P.fit = await invoke('calibrate_erosive', { ...args, method: P.method, units: unitSystem() });
        P.validation = null;
      } else {
        P.validation = await invoke('validate_erosive', { ...args, tolerancePc: null });
        P.fit = null;
      }
      P.fitFor = currentFitKey();
      P.overrides = null;
    }
  } catch (error) {
    P.fit = null;
    P.validation = null;
    // A run the user stopped ended as asked: a note, not an error.
    if (P.fitRun && P.fitRun.stopping) P.fitStopped = errorText(error);
    else P.fitError = errorText(error);
  }
  P.fitRun = null;
  P.busy = false;
  eiUpdatePredict();
  renderPrediction();
  redrawFit(drawn);
  // The units may have changed while it ran.
  fitInChosenUnits();
}

// Has the native side word the held fit again when the units it was worded
// in are no longer the chosen ones; its sentences carry numbers.
async function fitInChosenUnits() {
  const fit = P.fit;
  const units = unitSystem();
  if (!fit || fitDeterminacy(fit).units === units) return;
  let determinacy;
  try {
    determinacy = await invoke('fit_determinacy', { fit, units });
  } catch (_) {
    return;  // the sentences stay as they were worded
  }
  if (P.fit !== fit || unitSystem() !== units || !determinacy || typeof determinacy !== 'object') return;
  P.fit = { ...fit, determinacy };
  renderFit();
}

// Predicts with the fitted constants in place of the propellant's own.
function applyFit() {
  if (!P.fit) return;
  P.overrides = { ...(P.fit.params || {}) };
  runPrediction();
}

function discardFit() {
  const drawn = drawnPrediction();
  Object.assign(P, { fit: null, overrides: null, sent: null, dropped: null });
  clearPrediction();
  redrawFit(drawn);
}

// Drops a result worked out for another design or propellant; true when it did.
function dropStaleFit() {
  const held = P.fit || (Array.isArray(P.validation) && P.validation.length);
  if (!held || P.fitFor === currentFitKey()) return false;
  const what = P.fit ? 'The ' + P.fit.method + ' calibration' : 'The validation';
  Object.assign(P, { fit: null, validation: null, sent: null, fitFor: null });
  P.dropped = what + ' was dropped: it was worked out for another design or another revision of the propellant, not the one now on screen. Run it again from your firings.';
  if (P.overrides) {
    // That prediction was made with the dropped constants.
    Object.assign(P, { overrides: null, prediction: null, error: null, forKey: null });
  }
  return true;
}

// ---------------------------------------------------------------- drawing

// Why the result cannot be offered to Ombrant, as the native side put it
// (an edited copy, or no published law to be relative to), or null.
function fitMissingBasis() {
  if (P.fit) return typeof P.fit.basis_missing === 'string' && P.fit.basis_missing ? P.fit.basis_missing : null;
  return (P.validation || []).map((r) => r && r.basis_missing).find((m) => typeof m === 'string' && m) || null;
}

// What the Export page's Ombrant line offers: null when there is nothing
// Ombrant can take, { blocked } when the result cannot go, else { send }.
function resultsHandOff() {
  dropStaleFit();
  const held = P.fit || (Array.isArray(P.validation) && P.validation.length);
  if (!held) return null;
  if (P.sent) return { blocked: FIT_SENT_REASON };
  const missing = fitMissingBasis();
  if (missing) return { blocked: missing };
  const open = P.fit ? fitUndeterminedReason(P.fit) : null;
  if (open) return { blocked: open };
  if (!lkCanSendResults()) return null;
  return { blocked: null, send: sendResults };
}

function sendRow(what) {
  const name = (S.motor && S.motor.propellant && S.motor.propellant.name) || 'the propellant';
  if (P.sent) {
    const replies = Array.isArray(LK.replies) ? LK.replies : [];
    const answered = replies.some((r) => r && r.reply && r.reply.id === P.sent);
    return answered
      ? el('p', { class: 'fit-send' }, el('b', null, 'Ombrant has answered. '), 'Its answer is in the notice at the top of this part.')
      : el('p', { class: 'fit-send' }, el('b', null, 'Waiting for Ombrant. '), 'Open ' + name + ' there and press Review to accept or decline it; this panel shows the answer when it comes.');
  }
  const missing = fitMissingBasis();
  if (missing) return el('p', { class: 'fit-send' }, el('b', null, 'Not sent to Ombrant. '), String(missing));
  const open = P.fit ? fitUndeterminedReason(P.fit) : null;
  if (open) return el('p', { class: 'fit-send' }, el('b', null, 'Not sent to Ombrant. '), open);
  if (!lkCanSendResults()) {
    return el('p', { class: 'fit-send' }, 'Ombrant keeps what a formulation carries. With Ombrant 0.66 or later installed and opened once, ' + what + ' can be sent there to accept with one click; until then, enter them on Ombrant\'s Erosive Burning page.');
  }
  return el('p', { class: 'fit-send' },
    el('button', { type: 'button', id: 'fit-send', class: 'small primary', title: 'Offer ' + what + ' to ' + name + ' in Ombrant. Nothing changes until you accept it there.', onclick: () => sendResults() }, 'Send to Ombrant'),
    el('span', { class: 'muted' }, ' Ombrant checks it against the recipe\'s current burn-rate law before you accept.'));
}

const fitCautions = (report) => (Array.isArray(report.cautions) ? report.cautions : []).map(String);

// The cautions every report carries, said once after the reports rather than
// once for each method; none when there is a single report.
function sharedCautions(reports) {
  if (reports.length < 2) return [];
  const [first, ...rest] = reports.map(fitCautions);
  return first.filter((c, i) => first.indexOf(c) === i && rest.every((own) => own.includes(c)));
}

const cautionLine = (text) => el('p', { class: 'warn eb-caution' }, eiNoteText(text));

function renderValidation(reports) {
  const shared = sharedCautions(reports);
  const blocks = reports.map((report) => {
    const rows = (Array.isArray(report.per_test) ? report.per_test : []).map((row) => el('tr', { class: row.pass ? null : 'eb-r-caveat' },
      el('td', null, String(row.test_id)),
      el('td', null, fqu('pressure', row.predicted_peak_pa) + ' / ' + fqu('pressure', row.measured_peak_pa)),
      el('td', null, signedPercent(row.peak_error_pc)),
      el('td', null, signedPercent(row.integral_error_pc))));
    return el('div', { class: 'fit-report' },
      el('h3', null, validationHeading(report)),
      el('table', { class: 'eb-table fit-table' },
        el('thead', null, el('tr', null, ['Firing', 'Peak, predicted / measured', 'Peak error', 'Integral error'].map((h) => el('th', { scope: 'col' }, h)))),
        el('tbody', null, rows)),
      fitCautions(report).filter((c) => !shared.includes(c)).map(cautionLine),
      report.validated ? null : el('p', null, FIT_FAILED_VALIDATION_TEXT));
  });
  return el('div', { class: 'eb-status-box fit-validation', role: 'status' }, blocks,
    shared.length ? el('div', { class: 'fit-shared' }, shared.map(cautionLine)) : null,
    sendRow('this validation'));
}

function renderCalibration(fit) {
  const said = fitSummary(fit);
  const open = new Set(fitOpenNames(fit));
  const names = Object.keys(fit.params || {});  // the first rows, in order
  return el('div', { class: 'eb-status-box fit-calibration', role: 'status' },
    el('h3', null, said.heading),
    el('table', { class: 'eb-table fit-table' },
      el('tbody', null, said.rows.map(([label, value], i) => el('tr', { class: open.has(names[i]) ? 'eb-r-caveat' : null },
        el('th', { scope: 'row' }, label), el('td', null, value))))),
    el('p', null, said.judgement),
    said.noErosion ? el('p', { class: 'warn eb-caution fit-bound' }, said.noErosion) : null,
    said.bound ? el('p', { class: 'warn eb-caution fit-bound' }, said.bound) : null,
    said.aboveFlux ? el('p', { class: 'warn eb-caution fit-bound' }, said.aboveFlux) : null,
    said.exhausted ? el('p', { class: 'warn eb-caution' }, said.exhausted) : null,
    (Array.isArray(fit.notes) ? fit.notes : []).map((n) => el('p', { class: 'muted small' }, eiNoteText(String(n)))),
    el('p', { class: 'warn eb-caution' }, said.provenance),
    el('p', null,
      el('button', { type: 'button', id: 'fit-apply', class: 'small primary', title: fitApplyTip(fit), onclick: () => applyFit() }, 'Predict with these'),
      ' ',
      el('button', { type: 'button', id: 'fit-discard', class: 'small', title: 'Discard the fit and go back to the propellant\'s own parameters.', onclick: () => discardFit() }, 'Discard')),
    sendRow('these constants'));
}

// The running calibration or validation: how far it has come, and Stop.
function renderFitRun(run) {
  return el('div', { class: 'eb-status-box fit-running' },
    el('p', { id: 'fit-progress-text', role: 'status' }, fitProgressText(run.purpose, run.payload)),
    el('progress', { id: 'fit-progress' }),
    ' ',
    el('button', {
      type: 'button', id: 'fit-stop', class: 'small', disabled: Boolean(run.stopping),
      title: 'Stop the ' + run.purpose + '. Nothing is kept of a stopped run.', onclick: () => stopFit(),
    }, run.stopping ? 'Stopping…' : 'Stop'));
}

function renderFit() {
  const box = globalThis.document ? $('eb-fit-result') : null;
  dropStaleFit();
  updateFitButton();
  if (!box) return;
  if (P.fitRun) {
    box.replaceChildren(renderFitRun(P.fitRun));
    return;
  }
  const validation = Array.isArray(P.validation) && P.validation.length ? P.validation : null;
  if (P.dropped && !P.fit && !validation && !P.fitError) {
    box.replaceChildren(el('p', { class: 'warn', role: 'status' }, P.dropped));
    return;
  }
  if (P.fitError) {
    box.replaceChildren(el('p', { class: 'error eb-error', role: 'alert' }, P.fitError));
    return;
  }
  if (P.fitStopped) {
    box.replaceChildren(el('p', { id: 'fit-stopped', class: 'warn', role: 'status' }, el('b', null, 'Stopped. '), P.fitStopped));
    return;
  }
  if (validation) {
    box.replaceChildren(renderValidation(validation));
    return;
  }
  box.replaceChildren(...(P.fit ? [renderCalibration(P.fit)] : []));
}

async function sendResults() {
  const drawn = drawnPrediction();
  if (dropStaleFit()) {
    redrawFit(drawn);
    return;
  }
  try {
    P.sent = await invoke('send_results_to_ombrant', {
      motor: deepCopy(S.motor), method: P.method, fit: P.fit || null, validation: P.validation || null, traces: P.traces || [],
    });
    lkRefresh();
  } catch (error) {
    await alertBox('Could not send it to Ombrant', eiNoteText(errorText(error)));
  }
  redrawFit(drawn);
}

// ---------------------------------------------------------------- wiring

function bindFit() {
  const button = globalThis.document ? $('eb-fit') : null;
  if (!button || button.dataset.bound) return;
  button.dataset.bound = '1';
  button.addEventListener('click', () => runFit());
  listen('study-progress', ({ payload }) => onFitProgress(payload));
  updateFitButton();
}

registerPart('firings-fit', {
  view: 'burn',
  bind: bindFit,
  shown: () => updateFitButton(),
  // After the erosive card's own drawing, which this result stands under.
  burnDrawing: () => renderFit(),
  methodChosen: updateFitButton,
  // The fitted constants are named as the checklist's answer names them.
  checklistAnswered: () => renderFit(),
  // Ombrant may have been installed or opened, or have answered, meanwhile.
  linkRead: () => renderFit(),
  unitsChanged: fitInChosenUnits,
  resultsHandOff,
});
