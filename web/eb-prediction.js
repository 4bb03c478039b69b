// The erosive prediction on the Burn page: the method list from
// `erosive_methods`, the method chosen to predict with, the prediction of the
// design on screen beside the standard simulation, and keeping it live while
// the design changes. The prediction is never kept with the design: it is
// worked out again from the motor, so it never disagrees with the screen.
// The Design page, the Burn page's charts and 3D views, the guide drawer and
// the step words read its state (prediction-state.js), or the live prediction
// through askParts.
import { fmt, fqText, fqu, ft } from './format.js';
import { $, el, invoke, say } from './base.js';
import { registerPart, tellParts } from './parts.js';
import { S, deepCopy } from './design-state.js';
import { currentView } from './shell.js';
import { CONTROL_METHOD, P, predictionShowsErosion } from './prediction-state.js';
import { refreshBurnSteps, renderBurn, renderBurnChartsFirst } from './burn.js';
import { EB, ebRefresh } from './eb-guide.js';
import { renderAlongCore } from './along-core.js';
import { eiGotoMissing, eiRefresh, eiRun, eiSentence, eiUpdatePredict } from './eb-checklist.js';
import { refreshResearch, rrRender, syncResearchModel } from './research-results.js';
import { errorText } from './file-faults.js';
import { renderResults } from './results.js';
import { cancelLater, later } from './timers.js';
import { alertBox } from './files.js';

// A live prediction runs again this long after the last change, so typing
// makes one prediction rather than one per keystroke.
const PREDICTION_DELAY_MS = 250;

const PREDICTION_IDLE_TEXT = 'No prediction. Pick a method and press Predict to run it beside the standard simulation.';
const PREDICTION_FITTED_TEXT = 'Using parameters fitted from your test traces, not the propellant\'s own.';
const PREDICTION_LOWER_TEXT = 'The predicted peak pressure is below the standard simulation\'s. That is not a mistake: erosion is worst near the nozzle, so that end of the grain burns through first and the late rise in burning area never happens. The motor is in worse shape, not better.';
const PREDICTION_SAVE_TIP = 'Save this prediction, with the no-erosion baseline beside it, as a document Tamsel reads.';

// ---------------------------------------------------------------- pure parts

// The part of a design a prediction depends on, with the method and its
// fitted parameters, as JSON text. Name, notes and research results are left
// out: changing them keeps the prediction.
function motorKey(motor, method, overrides) {
  if (!motor) return null;
  return JSON.stringify([motor.grains, motor.nozzle, motor.propellant, motor.limits,
    motor.erosive_inputs == null ? null : motor.erosive_inputs, method == null ? null : method, overrides == null ? null : overrides]);
}

// The method chosen first: M-MP when the list has it, else the first.
function firstMethod(methods) {
  if (methods.some((m) => m.code === 'M-MP')) return 'M-MP';
  return methods.length ? methods[0].code : null;
}

export function methodEntry(methods, code) {
  return (methods || []).find((m) => m.code === code) || null;
}

// What the summary of a prediction says, as texts: { notice, fitted,
// heading, line, rows: [[label, value]], lower }. name: the method's name.
function predictionSummary(pred, name, overridden) {
  const s = pred.summary || {};
  const b = pred.baseline || {};
  const out = {
    notice: typeof pred.notice === 'string' && pred.notice ? pred.notice : null,
    fitted: overridden ? PREDICTION_FITTED_TEXT : null,
    heading: '', line: '', rows: [], lower: null,
  };
  if (!predictionShowsErosion(pred)) {
    out.heading = name + ': no erosive burning anywhere in this motor.';
    out.line = pred.method === CONTROL_METHOD
      ? 'The control applies no erosive augmentation: the burn rate is the propellant\'s own law everywhere, so this prediction is the standard simulation.'
      : 'Every station stayed below the method\'s threshold for the whole burn, so this prediction is the standard simulation.';
    return out;
  }
  out.heading = name + ': the burn rate reaches ' + fmt(s.peak_eps, 3) + ' times the propellant\'s own law.';
  out.line = 'Worst at ' + fqu('len', s.peak_eps_z) + ' from the head end, ' + ft(s.peak_eps_t) + ' s in, where the flux is highest.';
  out.rows = [
    ['Peak pressure', fqu('pressure', s.peak_pressure) + ' against ' + fqu('pressure', b.peak_pressure) + ' with no erosion'],
    ['Peak mass flux', fqu('flux', s.peak_flux) + ' against ' + fqu('flux', b.peak_flux)],
    ['Burn time', fmt(s.burn_time, 2) + ' s against ' + fmt(b.burn_time, 2) + ' s'],
    ['Total impulse', fmt(s.total_impulse, 0) + ' N·s against ' + fmt(b.total_impulse, 0) + ' N·s'],
  ];
  if (s.peak_pressure < b.peak_pressure) out.lower = PREDICTION_LOWER_TEXT;
  return out;
}

// ---------------------------------------------------------------- state

export function currentMotorKey() {
  return motorKey(S.motor, P.method, P.overrides);
}

// The prediction when it was made for the design on screen, else null.
export function livePrediction() {
  if (!P.prediction || P.forKey === null) return null;
  return P.forKey === currentMotorKey() ? P.prediction : null;
}

// Asks for a re-run of a live prediction once the design has rested.
function schedulePrediction() {
  if (!P.live || !P.method) return;
  const entry = methodEntry(P.methods, P.method);
  if (entry && entry.computes === false) return;  // a provisional method computes nothing
  cancelLater(P.timer);
  P.timer = later(() => {
    P.timer = null;
    return P.forKey !== currentMotorKey() ? runPrediction() : null;
  }, PREDICTION_DELAY_MS);
}

export function burnShown() {
  const view = globalThis.document ? $('view-burn') : null;
  return Boolean(view && !view.hidden);
}

// Every view that shows the prediction, drawn again: the Burn page's charts
// at once, its panels and strips below them just after they are painted.
function redrawPrediction() {
  if (S.sim) renderResults();
  if (burnShown()) renderBurnChartsFirst();
  renderPrediction();
}

export function predictButtonBusy() {
  const button = $('eb-predict');
  if (button) button.disabled = true;
}

export async function runPrediction() {
  if (P.busy || !S.motor || !P.method) return;
  P.busy = true;
  P.error = null;
  predictButtonBusy();
  renderPrediction();
  if (S.sim) renderResults();
  const key = currentMotorKey();
  try {
    const answer = await invoke('predict_erosive', { motor: deepCopy(S.motor), method: P.method, overrides: P.overrides, run: eiRun() });
    P.prediction = answer;
    P.forKey = key;
    P.live = true;
  } catch (error) {
    P.prediction = null;
    P.error = eiSentence(errorText(error));
    P.forKey = currentMotorKey();
  }
  P.busy = false;
  eiUpdatePredict();
  redrawPrediction();
  tellParts('predicted');
  // The design moved while the prediction ran: it is caught up with.
  if (P.live && P.forKey !== currentMotorKey()) schedulePrediction();
}

export function clearPrediction() {
  cancelLater(P.timer);
  Object.assign(P, { prediction: null, error: null, forKey: null, live: false, timer: null });
  redrawPrediction();
  tellParts('predicted');
}

// A prediction for another state of the design goes, unless it is live:
// then it stays drawn until its re-run replaces it.
function dropStalePrediction() {
  if (P.prediction && !P.live && P.forKey !== currentMotorKey()) Object.assign(P, { prediction: null, error: null, forKey: null });
}

export async function savePrediction() {
  if (!S.motor || !P.method) return;
  let path;
  try {
    path = await invoke('save_prediction', { motor: deepCopy(S.motor), method: P.method, overrides: P.overrides, run: eiRun() });
  } catch (error) {
    await alertBox('Could not save the prediction', eiSentence(errorText(error)));
    return;
  }
  if (path == null) return;  // the dialog was cancelled
  say('Saved the prediction to ' + String(path) + '.');
}

// ---------------------------------------------------------------- the method list

// Asks for the method list until it arrives; true when it arrived just now.
async function loadErosiveMethods() {
  if (P.methods.length || P.loading) return false;
  P.loading = true;
  let list;
  try {
    list = await invoke('erosive_methods');
  } catch (_) {
    return false;  // the next drawing asks again
  } finally {
    P.loading = false;
  }
  const methods = (Array.isArray(list) ? list : []).filter((m) => m && typeof m.code === 'string');
  if (!methods.length) return false;
  P.methods = methods;
  const select = $('eb-method');
  if (select) {
    select.replaceChildren(...P.methods.map((m) => el('option', { value: m.code }, m.code + ' — ' + (m.name || ''))));
  }
  P.method = firstMethod(P.methods);
  if (select && P.method) select.value = P.method;
  methodChanged();
  return true;
}

// After the method changes: the drawer's checklist and any fit are for the
// old one; a live prediction runs again with the new one, an idle one stays idle.
function methodChanged() {
  syncResearchModel();
  EB.key = null;
  Object.assign(P, { fit: null, validation: null, fitError: null, fitStopped: null, dropped: null, overrides: null });
  Object.assign(P, { prediction: null, error: null, forKey: null });
  eiRefresh(false);
  ebRefresh();
  tellParts('methodChosen');
  redrawPrediction();
  refreshBurnSteps();
  schedulePrediction();
}

// ---------------------------------------------------------------- drawing

export function renderPrediction() {
  const box = $('eb-prediction');
  refreshBurnSteps();
  const clear = $('eb-clear');
  if (clear) clear.hidden = !P.prediction;
  if (!box) return;
  if (P.busy) {
    box.replaceChildren(el('p', { class: 'muted' }, 'Predicting…'));
    return;
  }
  if (P.error) {
    box.replaceChildren(el('p', { class: 'error eb-error', role: 'alert' }, P.error));
    return;
  }
  const pred = P.prediction;
  if (!pred) {
    box.replaceChildren(el('p', { class: 'muted' }, PREDICTION_IDLE_TEXT));
    return;
  }
  const entry = methodEntry(P.methods, pred.method);
  const name = (entry && entry.name) || String(pred.method || '');
  const said = predictionSummary(pred, name, P.overrides != null);
  const summary = el('div', { class: 'eb-summary' },
    said.notice ? el('p', { class: 'warn eb-banner' }, said.notice) : null,
    said.fitted ? el('p', { class: 'eb-fitted' }, said.fitted) : null,
    el('h3', null, said.heading),
    el('p', null, said.line),
    said.rows.length ? el('table', { class: 'eb-table eb-summary-table' },
      el('tbody', null, said.rows.map(([label, value]) => el('tr', null, el('th', { scope: 'row' }, label), el('td', null, value))))) : null,
    said.lower ? el('p', { class: 'eb-lower' }, said.lower) : null,
    el('button', { type: 'button', id: 'eb-save', class: 'small primary', title: PREDICTION_SAVE_TIP, onclick: () => savePrediction() }, 'Save for Tamsel…'));
  const cautions = (Array.isArray(pred.cautions) ? pred.cautions : []).map((c) => el('p', { class: 'warn eb-caution' }, fqText(c)));
  box.replaceChildren(summary, ...cautions);
}

// Every research panel, in the order they stand; at the end of every drawing
// of the Burn page.
function renderResearch() {
  renderPrediction();
  ebRefresh();
  eiRefresh(false);
  rrRender();
  renderAlongCore();
  // The research results are asked for after the method list, since their
  // checks follow the chosen method; either arriving redraws the page once.
  loadErosiveMethods().then(async (arrived) => {
    const changed = await refreshResearch();
    if ((arrived || changed) && currentView() === 'burn') renderBurn();
  });
}

// ---------------------------------------------------------------- wiring

function bindErosiveMethod() {
  const select = $('eb-method');
  if (!select || select.dataset.bound) return;
  select.dataset.bound = '1';
  select.addEventListener('change', () => {
    P.method = select.value || null;
    methodChanged();
  });
  const predict = $('eb-predict');
  if (predict) {
    predict.addEventListener('click', () => {
      if (predict.dataset.mode === 'goto' && eiGotoMissing()) return;
      runPrediction();
    });
  }
  const clear = $('eb-clear');
  if (clear) clear.addEventListener('click', () => clearPrediction());
  loadErosiveMethods();
}

registerPart('erosive-method', {
  view: 'burn',
  bind: bindErosiveMethod,
  shown: () => { loadErosiveMethods(); },
  // A successful standard simulation is what a live prediction follows.
  simulated: () => { if (S.sim) schedulePrediction(); },
  burnDrawing: () => { dropStalePrediction(); renderResearch(); },
  livePrediction,
  runPrediction,
  stopPrediction: clearPrediction,
});
