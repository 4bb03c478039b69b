// The Export page's thrust-curve card and the hand-off of the motor to the
// flight program (Skarrow): the boxes whose values are kept with the design
// (designation, delays, loaded mass, motor diameter and length, curve) and
// feed both the .eng file and the flight motor; each value's source as the
// engine resolves it; what Skarrow already has; writing the flight motor to a
// file or into Skarrow's folder; and sending it again after each save.
import { U, fromDisp, toDisp, unitSystem } from './units.js';
import { fmtDate } from './format.js';
import { $, el, invoke, say } from './base.js';
import { askParts, registerPart } from './parts.js';
import { S, beforeChange, changed, deepCopy } from './design-state.js';
import { StepWords } from './step-words.js';
import { showView } from './shell.js';
import { savePrediction } from './eb-prediction.js';
import { EXPORT_CURVE_RULE } from './results.js';
import { alertBox, save } from './files.js';
import { liveErosive, placeExportNote, refreshExportSteps, renderExport, showExportNote } from './export-files.js';
import { errorText, plainFileFault } from './file-faults.js';

// `accepts`: Skarrow's presence says it reads flight motors; `state`: the
// last flight_state answer for the design on screen; `seq`: only the newest
// answer is kept.
export const RF = { accepts: false, state: null, seq: 0, running: false };

// The typed numbers: box, record field, quantity and name in sentences.
const FX_FIELDS = [
  { id: 'eng-mass', key: 'loaded_mass', q: 'mass', name: 'loaded mass' },
  { id: 'eng-dia', key: 'diameter', q: 'len', name: 'motor diameter' },
  { id: 'eng-len', key: 'length', q: 'len', name: 'motor length' },
];

const FX_NOT_SAVED = 'Save the design first. Skarrow keeps track of a motor by the saved design\'s id and revision.';
const FX_DIRTY = 'Save your changes first, so the motor Skarrow gets is the saved revision.';
const FX_NO_SIM = 'Fix the design so it simulates first.';
const FX_BKMOTOR_TIP = 'Save a Skarrow flight motor (.bkmotor) anywhere, with the values above. In Skarrow, open it with Motors → Load motor file….';

function fxSettings() {
  return (S.motor && S.motor.flight_export) || {};
}

// A number with at most `places` decimals, trailing zeros dropped.
function fxNumberText(value, places) {
  return Number.isFinite(value) ? String(Number(value.toFixed(places))) : '';
}

// What a number box shows for a stored value: above zero in the display unit, else nothing.
function fxBoxText(q, value) {
  return typeof value === 'number' && value > 0 ? fxNumberText(toDisp(q, value), 4) : '';
}

function fxFocused(box) {
  return globalThis.document && document.activeElement === box;
}

// Fills the boxes from the design, leaving the one being typed in alone.
function fxFill() {
  if (!globalThis.document || !$('eng-name')) return;
  const fx = fxSettings();
  const set = (id, text) => {
    const box = $(id);
    if (box && !fxFocused(box)) box.value = text;
  };
  for (const f of FX_FIELDS) set(f.id, fxBoxText(f.q, fx[f.key]));
  set('eng-name', typeof fx.designation === 'string' ? fx.designation : '');
  set('eng-delays', typeof fx.delays === 'string' && fx.delays !== '' ? fx.delays : 'P');
  renderCurveChoice();
}

// Stores one setting; the record leaves the design once it holds nothing.
function fxSet(key, value) {
  if (!S.motor) return;
  const fx = { ...fxSettings() };
  if (value === undefined) delete fx[key];
  else fx[key] = value;
  if (Object.keys(fx).length) S.motor.flight_export = fx;
  else delete S.motor.flight_export;
}

// A box was changed: its value goes into the design's settings.
function fxTyped(id) {
  const box = $(id);
  if (!box || !S.motor) return;
  beforeChange(id);
  const text = String(box.value == null ? '' : box.value).trim();
  const field = FX_FIELDS.find((f) => f.id === id);
  if (field) {
    const shown = text === '' ? NaN : Number(text);
    fxSet(field.key, Number.isFinite(shown) ? fromDisp(field.q, shown) : undefined);
  } else if (id === 'eng-name') {
    fxSet('designation', text === '' ? undefined : text);
  } else if (id === 'eng-delays') {
    fxSet('delays', text === '' || text.toUpperCase() === 'P' ? undefined : text);
  } else if (id === 'eng-curve') {
    fxSet('curve', text === 'erosive' ? 'erosive' : 'standard');
  }
  changed();
  refreshFlight();
}

// ---------------------------------------------------------------------------
// What the engine says the flight motor would hold.

function simPropellantMass() {
  const summary = S.sim && !S.simError ? S.sim.summary : null;
  return summary && Number.isFinite(summary.propellant_mass) ? summary.propellant_mass : null;
}

async function refreshFlight() {
  const seq = ++RF.seq;
  const mass = simPropellantMass();
  if (!S.motor || mass == null) {
    RF.state = null;
    renderFlightState();
    return;
  }
  let state = null;
  try {
    state = await invoke('flight_state', { motor: deepCopy(S.motor), propellantMass: mass, erosive: liveErosive() });
  } catch (error) {
    state = null;
  }
  if (seq !== RF.seq) return;
  RF.state = state && typeof state === 'object' ? state : null;
  renderFlightState();
}

// "motor length 250 mm"
function fxValueWords(field, sourced) {
  return field.name + ' ' + fxNumberText(toDisp(field.q, sourced.value), 3) + ' ' + U(field.q).u;
}

// The line that says which values are not typed: from the linked case, or
// estimates, after why the linked case's file could not be read, when it could not.
function fxSourcesText(state) {
  if (!state) return '';
  const fromCase = [];
  const estimates = [];
  for (const f of FX_FIELDS) {
    const sourced = state[f.key];
    if (!sourced || typeof sourced.value !== 'number') continue;
    if (sourced.source === 'case') fromCase.push(fxValueWords(f, sourced));
    else if (sourced.source === 'estimate') estimates.push(fxValueWords(f, sourced));
  }
  const parts = [];
  if (typeof state.case_unread === 'string') parts.push(state.case_unread);
  if (fromCase.length) {
    const link = S.motor && S.motor.case;
    const name = link && link.name ? link.name : 'the linked case';
    parts.push('From ' + name + ': ' + StepWords.names(fromCase) + '.');
  }
  if (estimates.length === 1) {
    parts.push('Ketterly\'s estimate, not measured: ' + estimates[0] + '. Type the real value; until then the file says it is an estimate and Skarrow marks it.');
  } else if (estimates.length > 1) {
    parts.push('Ketterly\'s estimates, not measured: ' + StepWords.names(estimates) + '. Type the real values; until then the file says they are estimates and Skarrow marks them.');
  }
  return parts.join(' ');
}

function fxLiveDesignation() {
  const live = askParts('livePrediction');
  return live && live.summary && live.summary.designation ? String(live.summary.designation) : '';
}

function fxSimDesignation() {
  return S.sim && !S.simError && S.sim.summary && S.sim.summary.designation ? String(S.sim.summary.designation) : '';
}

// The curve a file carries: the design's choice, else the engine's, else the box's.
function fxCurve() {
  const fx = fxSettings();
  if (fx.curve === 'erosive' || fx.curve === 'standard') return fx.curve;
  if (RF.state && (RF.state.curve === 'erosive' || RF.state.curve === 'standard')) return RF.state.curve;
  const box = globalThis.document ? $('eng-curve') : null;
  return box && box.value ? box.value : 'standard';
}

function renderCurveChoice() {
  const box = globalThis.document ? $('eng-curve') : null;
  if (!box) return;
  const live = liveErosive();
  const remembered = RF.state && RF.state.erosive_method;
  const erosive = box.querySelector('option[value="erosive"]');
  const standard = box.querySelector('option[value="standard"]');
  if (erosive) {
    erosive.disabled = !live && !remembered;
    const liveDesignation = fxLiveDesignation();
    if (live) erosive.textContent = 'With erosive burning (' + live.method + (liveDesignation ? ', ' + liveDesignation : '') + ')';
    else if (remembered) erosive.textContent = 'With erosive burning (' + remembered + ', as last predicted)';
    else erosive.textContent = 'With erosive burning (run a prediction on the Burn page first)';
  }
  if (standard) {
    const designation = fxSimDesignation();
    standard.textContent = 'Without erosive burning' + (designation ? ' (' + designation + ')' : '');
  }
  if (!fxFocused(box)) box.value = fxCurve();
  const name = $('eng-name');
  if (name) {
    const designation = box.value === 'erosive' ? fxLiveDesignation() : fxSimDesignation();
    name.placeholder = designation || 'auto';
  }
}

function fxCurveWords(curve, method) {
  return curve === 'erosive' ? 'the erosive prediction' + (method ? ' (' + method + ')' : '') : 'the standard simulation';
}

// The version of Skarrow's copy when a newer Ketterly wrote it, which this
// one neither re-sends over after a save nor replaces by a send; else null.
function fxNewerCopy(state) {
  return state && state.last && typeof state.newer_version === 'number' ? state.newer_version : null;
}

function fxNewerWords(version) {
  return 'A newer Ketterly wrote that copy (flight motor version ' + version + '), so this one leaves it as it is:';
}

const FX_NEWER_WAY_OUT = 'Update Ketterly, or remove that file to send this motor again.';

// What Skarrow has of this motor, and what saving or sending now would change.
function fxLastText(state) {
  const last = state && state.last;
  if (!last) return RF.accepts && S.motor && S.motor.id ? 'Not sent to Skarrow yet.' : '';
  let text = 'Skarrow has revision ' + (last.revision == null ? '?' : last.revision) + ' of this motor, sent ' +
    fmtDate(last.written_utc) + ' with ' + fxCurveWords(last.curve, last.method) + '.';
  const newer = fxNewerCopy(state);
  if (newer != null) {
    const design = state.behind ? ' The design is now revision ' + S.motor.revision + '.' : '';
    return text + design + ' ' + fxNewerWords(newer) + ' saving the design does not send it again, and neither does sending it from here. ' + FX_NEWER_WAY_OUT;
  }
  if (state.behind) text += ' The design is now revision ' + S.motor.revision + ': saving it sends the motor again, with the same curve.';
  const chosen = fxCurve();
  if (chosen !== last.curve) text += ' Sending now replaces it with ' + fxCurveWords(chosen, state.erosive_method) + '.';
  return text;
}

// Why no flight motor can be written yet, or null.
function flightBlocked() {
  if (!S.motor || !S.motor.id) return FX_NOT_SAVED;
  if (S.dirty) return FX_DIRTY;
  if (!S.sim || S.simError) return FX_NO_SIM;
  return null;
}

function renderFlightState() {
  if (!globalThis.document || !$('eng-name')) return;
  const state = RF.state;
  for (const f of FX_FIELDS) {
    const box = $(f.id);
    const sourced = state && state[f.key];
    if (box) box.placeholder = sourced && typeof sourced.value === 'number' ? fxNumberText(toDisp(f.q, sourced.value), 3) : '';
  }
  const sources = $('eng-sources');
  if (sources) {
    sources.textContent = fxSourcesText(state);
    sources.hidden = !sources.textContent;
  }
  renderCurveChoice();
  const last = $('eng-last');
  if (last) {
    last.textContent = fxLastText(state);
    last.hidden = !last.textContent;
  }
  const button = $('bkmotor-save');
  if (button) {
    const reason = flightBlocked();
    button.disabled = Boolean(reason) || RF.running;
    button.title = reason || FX_BKMOTOR_TIP;
  }
  renderBrennockExports();
  refreshExportSteps();
}

// ---------------------------------------------------------------------------
// The hand-off line and the standing the page's parts tell.

function flightStanding() {
  const last = RF.accepts && RF.state && RF.state.last;
  return {
    flightRevision: last && last.revision != null ? last.revision : null,
    flightBehind: Boolean(last && RF.state.behind),
    flightKept: Boolean(last && fxNewerCopy(RF.state) != null),
  };
}

// One hand-off line: its button, and the state it says (the reason when blocked).
function bkLine({ id, label, title, blocked, state, ok, onclick }) {
  const button = el('button', { type: 'button', class: 'primary', disabled: Boolean(blocked), title: blocked || title, onclick }, label);
  return el('div', { class: 'bk-line', id }, button,
    el('span', { class: 'bk-state' + (blocked ? ' blocked' : '') + (ok ? ' ok' : '') }, blocked || state));
}

function skarrowLine() {
  const last = RF.state && RF.state.last;
  const newer = fxNewerCopy(RF.state);
  // A send would be refused: the line says so in place of a button that fails.
  const kept = newer != null
    ? 'Skarrow has revision ' + last.revision + (RF.state.behind ? '; the design is now revision ' + S.motor.revision : '') + '. ' +
      fxNewerWords(newer) + ' saving the design does not send it again. ' + FX_NEWER_WAY_OUT
    : null;
  const reason = kept || flightBlocked() || (RF.running ? 'A flight motor is being written.' : null);
  let state = 'Not sent to Skarrow yet.';
  let ok = false;
  if (last && RF.state.behind) state = 'Skarrow has revision ' + last.revision + '; the design is now revision ' + S.motor.revision + '. Saving the design sends it again.';
  else if (last) {
    state = 'Skarrow has revision ' + last.revision + '.';
    ok = true;
  }
  const line = bkLine({ id: 'bk-skarrow', label: 'Send to Skarrow', blocked: reason, state, ok,
    title: 'Write the flight motor into Skarrow\'s folder, where Skarrow lists the motors of your Brennock apps.',
    onclick: () => exportFlight('skarrow', line.querySelector('button')) });
  return line;
}

const OMBRANT_READY = 'A calibration or validation from your firings is ready to send.';
const OMBRANT_NOTHING = 'Calibrate or validate from your firings on the Burn page first. Needs Ombrant 0.66 or later, opened once.';

// The calibration or validation from the Burn page, offered to Ombrant.
function ombrantLine() {
  const offer = askParts('resultsHandOff');
  const blocked = offer ? offer.blocked : OMBRANT_NOTHING;
  const line = bkLine({ id: 'bk-ombrant', label: 'Send results to Ombrant', blocked, state: OMBRANT_READY,
    title: 'Offer the calibration or validation from your firings to the propellant in Ombrant. Nothing changes until you accept it there.',
    onclick: async () => {
      line.querySelector('button').disabled = true;
      await offer.send();
      renderBrennockExports();
      refreshExportSteps();
    } });
  return line;
}

// The hand-offs to the family's programs, each on one line that says where it stands.
function renderBrennockExports() {
  const box = globalThis.document ? $('bk-export-buttons') : null;
  if (!box) return;
  const m = S.motor || {};
  let saved = 'Not saved yet. Tamsel, Wendle and Skarrow know a design by its saved copy.';
  if (m.id && S.dirty) {
    saved = 'Changed since revision ' + m.revision + ' was saved. ' + (fxNewerCopy(RF.state) != null
      ? 'Saving sends the change on to Tamsel and Wendle; Skarrow\'s copy, from a newer Ketterly, stays as it is.'
      : 'Saving sends the change on to Tamsel, Wendle and Skarrow.');
  } else if (m.id) saved = 'Saved as revision ' + m.revision + '.';
  const predicted = Boolean(askParts('livePrediction'));
  const lines = [
    bkLine({ id: 'bk-library', label: 'Save to the design library…', state: saved, ok: Boolean(m.id && !S.dirty),
      title: 'Save this design to Documents/Brennock/Motors. Tamsel picks its motors from there, Wendle gets the case loads (pressure and liner exposure) from every save, and a motor already sent to Skarrow is sent again.',
      onclick: async () => {
        await save(false);
        renderExport();
      } }),
    bkLine({ id: 'bk-prediction', label: 'Save prediction for Tamsel…', state: 'The erosive prediction on the Burn page is ready to save.',
      blocked: predicted ? null : 'Run an erosive prediction on the Burn page first; this saves it for Tamsel.',
      onclick: () => savePrediction() }),
    bkLine({ id: 'bk-test-plans', label: 'Test plans for Tamsel…', state: 'Saved from the reference test motors on the Burn page: this goes there.',
      title: 'The reference test motors and their test plans are on the Burn page.',
      onclick: () => showView('burn') }),
    // The case part draws its own line; a redraw here keeps it in its place.
    $('cr-export-line'),
    RF.accepts ? skarrowLine() : null,
    ombrantLine(),
  ];
  box.replaceChildren(...lines.filter(Boolean));
}

async function refreshPresence() {
  try {
    const accepts = (await invoke('skarrow_accepts', {})) === true;
    if (accepts !== RF.accepts) {
      RF.accepts = accepts;
      renderFlightState();
    }
  } catch (error) {
    // The line stays as it was.
  }
}

// ---------------------------------------------------------------------------
// Writing the flight motor.

async function exportFlight(to, button) {
  if (!S.motor || RF.running) return;
  placeExportNote(button);
  showExportNote([]);
  RF.running = true;
  renderFlightState();
  let answer;
  try {
    answer = await invoke('export_skarrow', { motor: deepCopy(S.motor), curve: fxCurve(), erosive: liveErosive(), path: S.path || null, to, units: unitSystem() });
  } catch (error) {
    showExportNote([el('div', { class: 'error export-error', role: 'alert' }, errorText(error))]);
    return;
  } finally {
    RF.running = false;
    renderFlightState();
  }
  if (answer == null) return;
  const notes = (Array.isArray(answer.notes) ? answer.notes : []).map(String).filter(Boolean).map((n) => plainFileFault(n));
  const shared = answer.shared === true;
  showExportNote([
    el('div', { class: 'export-saved' }, el('b', null, 'Saved '), String(answer.path || ''),
      shared ? [' ', el('button', { type: 'button', class: 'small', title: 'Open the folder Skarrow lists your motors from.', onclick: openFlightFolder }, 'Open folder')] : null),
    el('div', { class: 'muted' }, shared
      ? ['Skarrow lists it on its Motors page, under Motors from your Brennock apps.', el('span', { class: 'fx-save-sends' }, ' From now on, saving this design sends it again.')]
      : 'In Skarrow, open it with Motors → Load motor file….'),
    notes.length ? el('div', { class: 'warn export-warn' }, notes.join(' ')) : null,
  ].filter(Boolean));
  refreshFlight();
}

async function openFlightFolder() {
  try {
    await invoke('open_flight_folder', {});
  } catch (error) {
    await alertBox('Could not open the folder', errorText(error));
  }
}

// After a save: a copy already in Skarrow's folder is brought up to date.
async function resendFlight() {
  if (!S.motor || !S.motor.id || S.dirty) return;
  let answer;
  try {
    answer = await invoke('resend_skarrow', { motor: deepCopy(S.motor), erosive: liveErosive(), path: S.path || null, units: unitSystem() });
  } catch (error) {
    answer = { updated: false, failed: true, message: 'Skarrow\'s copy of this motor could not be updated: ' + errorText(error), notes: [] };
  }
  if (!answer || typeof answer !== 'object') return;
  // Every answer is said, "already has" too: the user learns the save reached
  // Skarrow's copy, or that it did not need to.
  const status = globalThis.document ? $('status') : null;
  const notes = answer.updated || answer.failed ? (Array.isArray(answer.notes) ? answer.notes.map(String) : []) : [];
  say([status ? status.textContent : '', String(answer.message || ''), ...notes].filter(Boolean).map((t) => plainFileFault(t)).join(' '));
  const view = globalThis.document ? $('view-export') : null;
  if (view && !view.hidden) refreshFlight();
}

function renderFlightCard() {
  fxFill();
  renderFlightState();
  refreshFlight();
  refreshPresence();
}

function bindFlight() {
  if (!globalThis.document || !$('eng-name')) return;
  const rule = $('eng-curve-rule');
  if (rule) rule.textContent = EXPORT_CURVE_RULE;
  for (const id of ['eng-name', 'eng-delays', 'eng-curve', ...FX_FIELDS.map((f) => f.id)]) {
    const box = $(id);
    if (box) box.addEventListener('change', () => fxTyped(id));
  }
  const save = $('bkmotor-save');
  if (save) save.addEventListener('click', () => exportFlight('file', save));
}

registerPart('flight-export', {
  view: 'export',
  bind: bindFlight,
  // Drawn again in view, the card's render has drawn it: the flight state
  // follows the simulation that an undo brings, and Skarrow's side stands.
  shown: (again) => { if (!again) renderFlightCard(); },
  render: () => {
    fxFill();
    renderFlightState();
  },
  unitsChanged: () => {
    fxFill();
    renderFlightState();
  },
  restored: fxFill,
  simulated: () => {
    const view = globalThis.document ? $('view-export') : null;
    if (view && !view.hidden) refreshFlight();
  },
  loaded: () => {
    RF.state = null;
    RF.seq += 1;
    fxFill();
  },
  saved: () => {
    // The note of a send promised what this save has now done: the status says how it went.
    const note = globalThis.document ? $('export-note') : null;
    if (note) for (const said of note.querySelectorAll('.fx-save-sends')) said.remove();
    renderFlightState();
    resendFlight();
  },
  flightCurve: fxCurve,
  flightStanding,
});
