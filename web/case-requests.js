// The case program's side of the Case card and the case request dialog: what
// Wendle suggested for this design, answered value by value; files it left
// that Ketterly cannot read, filed away; the request still waiting in Wendle's
// inbox; and the dialog that asks Wendle to design a case, with its line on
// the Export page. Every check and refusal is the engine's; the page words
// them in the chosen units and applies only what the engine accepted.
import { U, fromDisp, siQuantity, unitSystem } from './units.js';
import { fmtDate, fqu } from './format.js';
import { $, el, invoke } from './base.js';
import { registerPart } from './parts.js';
import { S, beforeChange, changed, deepCopy } from './design-state.js';
import { renderAll } from './shell.js';
import { alertBox, closeDialog, confirmBox, openDialog } from './files.js';
import { CS, csLook, csLost, csRefresh, csSetCaseLimits, csSyncMemory, csTakeMemory } from './case-card.js';
import { CR } from './wendle-state.js';
import { errorText, plainFileFault } from './file-faults.js';

// ---------------------------------------------------------------------------
// Words.

// A count with its noun: "1 grain is", "2 grains are".
function crGrains(n) {
  return n === 1 ? '1 grain is' : n + ' grains are';
}

function crGauge(pa) {
  return fqu('pressure', pa) + ' gauge';
}

function crAbsolute(pa) {
  return fqu('pressure', pa) + ' absolute';
}

function crAmbient() {
  const limits = (S.motor && S.motor.limits) || {};
  return Number.isFinite(limits.ambient_pressure) ? limits.ambient_pressure : 101325;
}

// A value as Wendle sent it: in the chosen units when it came in an SI unit
// the page knows, else exactly as it came ("90 mm" stays 90 mm, whatever the
// value's key wants).
function crSentValue(check) {
  const unit = check.unit == null ? '' : String(check.unit);
  const q = siQuantity(unit);
  if (q) return fqu(q, Number(check.value));
  return String(check.value) + (unit && unit !== '-' ? ' ' + unit : '');
}

// How one checked value reads on the card; a key Ketterly has no name for
// reads as words ("nozzle_throat": "Nozzle throat").
function crValueWords(check) {
  const sent = crSentValue(check);
  switch (check.key) {
    case 'grain_od': return 'Grain OD at most ' + sent;
    case 'grain_length': return 'Grain stack at most ' + sent;
    case 'max_pressure': return 'Pressure limit from its rating, ' + sent + ' gauge';
    default: {
      const words = String(check.key).replace(/_/g, ' ');
      return words.charAt(0).toUpperCase() + words.slice(1) + ' ' + sent;
    }
  }
}

// Why a value cannot be applied, in the card's words; the engine's own
// sentence (which names the value by its key, in SI) for any other reason.
function crRefusalWords(check) {
  switch (check.code) {
    case 'unknown_key': return 'Ketterly has no value of this kind to apply.';
    case 'wrong_unit': return 'Wendle sent it in ' + String(check.unit) + ', a unit Ketterly does not take for it.';
    case 'outside_physical': return 'It is not a size or pressure a motor case can have.';
    default: return String(check.refusal || '');
  }
}

// ---------------------------------------------------------------------------
// Reading what Wendle has.

// The Case card's one refresh reads Wendle's side too (crRead), so that the
// card and the Export page's line are drawn from one reading.
export function crRefresh() {
  return csRefresh();
}

// ---------------------------------------------------------------------------
// The card's part.

function crRender() {
  const box = globalThis.document ? $('case-requests') : null;
  if (box) box.replaceChildren(...crCardNodes());
  crRenderExportLine();
}

function crCardNodes() {
  const nodes = [];
  const m = S.motor || {};
  const w = CR.waiting;
  if (m.id && w) {
    let text = 'Sent to Wendle on ' + fmtDate(w.created_utc) + ', not yet answered';
    if (w.revision != null && m.revision != null && w.revision !== m.revision) {
      text += ' (for revision ' + w.revision + '; the design is now revision ' + m.revision + ', so send it again from the Export page)';
    }
    nodes.push(el('p', { class: 'notice cr-waiting' }, text + '. Open Wendle to design the case.'));
  }
  for (const view of CR.suggestions.waiting) nodes.push(crSuggestion(view));
  for (const file of CR.suggestions.unreadable) {
    nodes.push(el('p', { class: 'notice problem cr-unreadable' },
      plainFileFault('Wendle sent something Ketterly cannot read (' + file.file + '). ' + file.reason) + ' ',
      el('button', { type: 'button', class: 'small', title: 'Move this file out of the inbox, into Ketterly\'s own done folder, so it stops being listed. Nothing is sent to Wendle.',
        onclick: () => crFile(file.file) }, 'File it')));
  }
  if (CR.suggestions.error) {
    nodes.push(el('p', { class: 'notice problem' }, 'Ketterly could not read Wendle\'s suggestions: ' + CR.suggestions.error));
  }
  return nodes;
}

// Why a suggestion cannot be accepted here, or null. Another design is named
// as the library names it, when the engine knows its name.
function crBlocked(view) {
  if (!view.for_this) {
    return view.motor_name
      ? 'This suggestion is for ' + view.motor_name + ', another design; open that design to accept it.'
      : 'This suggestion is for another design; open that design to accept it.';
  }
  return view.superseded || null;
}

// The user's ticks belong to one version of the suggestion: a version Wendle
// puts in its place starts from the engine's checks again.
function crPickKey(view) {
  return view.id + ' ' + view.digest;
}

// The tick of each value: as the user set it, else ticked for every value the
// engine can take for the design the suggestion was judged for. Only the
// user's own ticks are kept, so a reading for the design on screen is never
// held to the refusals of one made for another.
function crTicks(view) {
  const set = CR.picks[crPickKey(view)] || {};
  return (view.checks || []).map((check, i) => (i in set ? set[i] : !check.code));
}

function crSetTick(view, i, ticked) {
  const key = crPickKey(view);
  (CR.picks[key] || (CR.picks[key] = {}))[i] = ticked;
}

function crSuggestion(view) {
  const blocked = crBlocked(view);
  const ticks = crTicks(view);
  const name = (view.case && (view.case.name || view.case.id)) || '';
  const rows = (view.checks || []).map((check, i) => {
    const box = el('input', { type: 'checkbox', 'data-key': check.key, disabled: Boolean(check.code || blocked) });
    box.checked = !blocked && !check.code && ticks[i];
    box.addEventListener('change', () => {
      crSetTick(view, i, box.checked);
      crRender();
    });
    // A suggestion for another design says so once, below its values.
    const refusal = check.code && check.code !== 'not_this_motor' ? crRefusalWords(check) : null;
    const label = el('label', { class: 'check', title: refusal }, box, ' ', crValueWords(check));
    const extra = [];
    if (refusal) extra.push(el('span', { class: 'problem', title: refusal }, ' Cannot be applied: ' + refusal));
    if (!check.code && check.shrinks > 0) {
      extra.push(el('span', { class: 'muted' }, ' ' + crGrains(check.shrinks) + ' wider than this. Ketterly asks before making ' +
        (check.shrinks === 1 ? 'it' : 'them') + ' smaller.'));
    }
    return el('div', { class: 'cr-value' }, label, extra);
  });
  const ticked = (view.checks || []).some((check, i) => !check.code && ticks[i]);
  const acceptTitle = blocked || (ticked
    ? 'Apply the ticked values to this design and link it to this case. The others are declined. Undo takes it back.'
    : 'Tick at least one value to accept.');
  return el('div', { class: 'notice cr-suggestion', 'data-id': view.id },
    el('b', null, 'Wendle suggests, from ' + name + ' (revision ' + (view.case ? view.case.revision : '?') + '):'),
    rows,
    blocked ? el('p', { class: 'problem' }, blocked) : null,
    view.reason ? el('p', { class: 'muted' }, view.reason) : null,
    view.revision_note ? el('p', { class: 'muted' }, view.revision_note) : null,
    el('div', { class: 'buttons' },
      el('button', { type: 'button', class: 'primary', title: acceptTitle, disabled: Boolean(blocked) || !ticked,
        onclick: () => crAnswer(view, true) }, 'Accept the ticked values'),
      el('button', { type: 'button', title: 'Decline every value in this suggestion. Wendle is told, and nothing changes here.',
        onclick: () => crAnswer(view, false) }, 'Decline all')));
}

// The decisions sent: every checked value, accepted only when accepting,
// without a refusal, and ticked; `declineOd` leaves the grain OD out.
function crDecisions(view, accepting, declineOd = false) {
  const ticks = crTicks(view);
  return (view.checks || []).map((check, i) => ({
    key: check.key,
    accept: Boolean(accepting && !check.code && ticks[i] && !(declineOd && check.key === 'grain_od')),
  }));
}

// How many grains are wider than a grain OD, by more than one part in a billion.
function crWider(od) {
  return ((S.motor && S.motor.grains) || []).filter((g) => Number.isFinite(g.od) && g.od > od * (1 + 1e-9)).length;
}

async function crAnswer(view, accepting) {
  let declineOd = false;
  if (accepting) {
    const ticks = crTicks(view);
    const od = (view.checks || []).find((check, i) => check.key === 'grain_od' && !check.code && ticks[i]);
    const wider = od ? crWider(od.value) : 0;
    if (wider > 0) {
      const size = fqu('len', od.value);
      const choice = await confirmBox('Make the grains smaller?',
        crGrains(wider) + ' wider than the ' + size + ' this case takes. Make ' + (wider === 1 ? 'it' : 'them') + ' ' + size +
        ' across? The cores stay as they are, so the web gets thinner. Undo takes it back.',
        [['Cancel', 'cancel', false, 'Answer nothing yet.'],
          ['Leave the grains', 'leave', false, 'Decline the grain OD and accept the other ticked values.'],
          ['Make them fit', 'fit', true, 'Accept the grain OD and make the wider grains this size.']]);
      if (choice !== 'fit' && choice !== 'leave') return;
      declineOd = choice === 'leave';
    }
  }
  let answer;
  try {
    answer = await invoke('answer_case_suggestion', {
      id: view.id, digest: view.digest, motor: deepCopy(S.motor), decisions: crDecisions(view, accepting, declineOd),
    });
  } catch (error) {
    await alertBox('Could not answer Wendle', errorText(error));
    crRefresh();
    return;
  }
  delete CR.picks[crPickKey(view)];
  if (answer && Array.isArray(answer.accepted) && answer.accepted.length > 0) crApply(answer);
  crRefresh();
}

// Applies exactly what the engine accepted, as one undo point.
function crApply(answer) {
  const m = S.motor;
  if (!m) return;
  beforeChange(null);
  let rating = null;
  let stack = null;
  for (const value of answer.accepted) {
    if (value.key === 'grain_od') {
      for (const grain of m.grains || []) if (grain.od > value.value * (1 + 1e-9)) grain.od = value.value;
    } else if (value.key === 'max_pressure') {
      rating = value.value + crAmbient();
    } else if (value.key === 'grain_length') {
      stack = value.value;
    }
  }
  m.case = { id: answer.case.id, revision: answer.case.revision, name: answer.case.name };
  csSetCaseLimits(m, answer.case.id, rating, stack);
  changed({ structure: true });
  renderAll();
}

async function crFile(file) {
  try {
    await invoke('file_case_suggestion', { file });
  } catch (error) {
    await alertBox('Could not file it', errorText(error));
  }
  crRefresh();
}

// ---------------------------------------------------------------------------
// The case request.

// Why a case cannot be asked for yet, or null.
function caseRequestBlocked() {
  const state = CR.state;
  if (state && state.newer) return state.newer;
  if (!state || !state.installed) return 'Wendle has not been run on this computer. Install it and open it once.';
  if (!state.takes_requests) {
    return 'Wendle ' + state.version + ' cannot take a motor from Ketterly yet. Update Wendle, or use Fit to a Ketterly motor in Wendle.';
  }
  if (!S.motor || !S.motor.id) return 'Save the design first. Wendle links the case to the saved design.';
  if (S.dirty) return 'Save your changes first, so Wendle designs for the saved revision.';
  if (!S.sim || S.simError || !(S.sim.steps && S.sim.steps.length)) return 'Fix the design so it simulates first.';
  return null;
}

function crField(label, control, tip) {
  return el('label', { class: 'field', title: tip || null }, el('span', { class: 'field-name' }, label), control);
}

function crSelect(id, options, value) {
  const box = el('select', { id }, options.map(([v, text]) => el('option', { value: v }, text)));
  box.value = value;
  return box;
}

// Fills the dialog's form.
function crDialogBody() {
  const hardware = CR.touched && CR.hardware ? CR.hardware : (unitSystem() === 'imperial' ? 'imperial' : 'metric');
  const hardwareBox = crSelect('cr-hardware', [['imperial', 'Inch'], ['metric', 'Metric']], hardware);
  hardwareBox.addEventListener('change', () => {
    CR.touched = true;
    CR.hardware = hardwareBox.value;
  });
  const material = crSelect('cr-material', [['6061-T6', '6061-T6 aluminium']], '6061-T6');
  material.disabled = true;
  const rate = crSelect('cr-rate', [['limit', 'The pressure limit'], ['peak', 'The predicted peak']], CR.rateChoice || 'limit');
  rate.disabled = true;
  rate.addEventListener('change', () => {
    CR.rateTouched = true;
    CR.rateChoice = rate.value;
  });
  const send = el('button', { type: 'button', id: 'cr-send', class: 'primary', disabled: true, onclick: sendCaseRequest }, 'Send to Wendle');
  return [
    crField('Closures', crSelect('cr-retention', [['compare', 'Design both and let me choose'], ['snap_ring', 'Snap rings'], ['screws', 'Bolted (radial screws)']], CR.retention || 'compare')),
    crField('Tube material', material),
    crField('Hardware', hardwareBox),
    crField('Room for spacers (' + U('len').u + ')', el('input', { id: 'cr-spacer', type: 'number', step: 'any', min: '0', value: '0' })),
    crField('Rate the case for', rate),
    el('div', { id: 'cr-runs', class: 'cr-runs', 'aria-live': 'polite' }, 'Working out what Wendle will get…'),
    el('div', { class: 'dialog-buttons' }, send),
  ];
}

async function openCaseRequest() {
  const dialog = $('cr-dialog');
  if (!dialog || !S.motor) return;
  if (CR.rateDesign !== S.motor.id) {
    CR.rateTouched = false;
    CR.rateChoice = null;
    CR.rateDesign = S.motor.id;
  }
  CR.preview = null;
  $('cr-body').replaceChildren(...crDialogBody());
  openDialog(dialog);
  csSyncMemory();
  let preview;
  try {
    preview = await invoke('case_request_preview', { motor: deepCopy(S.motor) });
  } catch (error) {
    $('cr-runs').replaceChildren(el('p', { class: 'problem' }, errorText(error)));
    return;
  }
  crShowPreview(preview);
}

// The note on a limit that is a linked case's rating, pressures gauge.
function crRateNote(p) {
  if (p.rate_note == null) return null;
  const a = p.ambient_pa;
  if (p.own_limit_unknown) {
    return 'The pressure limit on this design (' + crGauge(p.limit_in_force - a) + ') is the linked case\'s rating, not a limit of your own, so the new case is rated for the predicted peak unless you choose otherwise.';
  }
  return 'The limit in force (' + crGauge(p.limit_in_force - a) + ') is the linked case\'s rating; Wendle is asked for your own limit (' +
    crGauge(p.limit_own - a) + '), so a new case is not simply rated to the last one.';
}

function crRunsText(p) {
  const a = p.ambient_pa;
  const status = p.erosive_status || {};
  if (status.state === 'current') {
    return ['Wendle gets the erosive prediction (' + status.method + ', peak ' + crGauge(p.peak_erosive - a) + ') and the standard burn (peak ' +
      crGauge(p.peak_standard - a) + '). The case is rated for the higher of the two.', false];
  }
  if (status.state === 'failed' || status.state === 'stale') {
    return ['The erosive prediction (' + status.method + ') could not be run, so Wendle would get the standard burn only (peak ' +
      crGauge(p.peak_standard - a) + '). ' + (status.reason || ''), true];
  }
  return ['There is no erosive prediction for this design, so Wendle gets the standard burn only (peak ' + crGauge(p.peak_standard - a) +
    '). Run one on the Burn page first if erosion matters here: it often raises the peak, and exposes the liner at the nozzle end much sooner.', false];
}

function crShowPreview(p) {
  CR.preview = p;
  const rate = $('cr-rate');
  const send = $('cr-send');
  if (!rate || !send) return;
  rate.options[0].textContent = (p.own_limit_unknown ? 'The linked case\'s rating (' : 'My pressure limit (') + crGauge(p.target_limit) + ')';
  rate.options[1].textContent = 'The predicted peak (' + crGauge(p.target_peak) + ')';
  if (!CR.rateTouched) rate.value = p.rate_for;
  rate.disabled = false;
  send.disabled = false;
  const [runs, problem] = crRunsText(p);
  const lines = [el('p', { class: problem ? 'problem' : null }, runs.trim())];
  const note = crRateNote(p);
  if (note) lines.push(el('p', { class: 'cr-rate-note' }, note));
  if (CR.waiting) {
    lines.push(el('p', { class: 'muted' }, 'A request sent on ' + fmtDate(CR.waiting.created_utc) + ' is still waiting in Wendle. Sending again adds a newer one, which Wendle lists first.'));
  }
  $('cr-runs').replaceChildren(...lines);
}

// What the dialog sends: the spacer room in metres, 0 when not a number and
// never below 0.
function crWants() {
  const spacer = Number(String($('cr-spacer').value).trim() || 'x');
  const metres = Number.isFinite(spacer) ? Math.max(0, fromDisp('len', spacer)) : 0;
  CR.retention = $('cr-retention').value;
  return {
    retention: $('cr-retention').value,
    material: $('cr-material').value,
    hardware: $('cr-hardware').value,
    spacer_allowance: metres,
    rate_for: $('cr-rate').value,
  };
}

async function sendCaseRequest() {
  if (!S.motor || !CR.preview) return;
  const wants = crWants();
  closeDialog($('cr-dialog'), 'send');
  csSyncMemory();
  const id = S.motor.id;
  let answer;
  try {
    answer = await invoke('send_case_request', { motor: deepCopy(S.motor), path: S.path, wants });
  } catch (error) {
    crExportNote([el('div', { class: 'error export-error', role: 'alert' }, errorText(error))]);
    crRefresh();
    return;
  }
  // The loads went with the request, as after a save.
  if (answer) {
    CS.loads = { id, status: answer.erosive_status || null };
    csTakeMemory(id, answer.erosive_run);
  }
  const target = answer && Number.isFinite(answer.meop_target) && answer.meop_target > 0
    ? ', to be rated for ' + crGauge(answer.meop_target) + '. ' : '. ';
  const nodes = [el('div', { class: 'export-saved' }, el('b', null, 'Sent to Wendle'), target +
    (answer && answer.opened ? 'Wendle is opening on it.' : 'Open Wendle: it offers to design the case for this motor.'))];
  const lost = csLost(answer && answer.erosive_status);
  if (lost) nodes.push(el('div', { class: 'error export-error' }, lost));
  crExportNote(nodes);
  crRefresh();
}

function crExportNote(nodes) {
  const note = globalThis.document ? $('export-note') : null;
  if (note) note.replaceChildren(...nodes);
}

// The Export page's line for Wendle, in the hand-offs of its first part.
function crRenderExportLine() {
  const host = globalThis.document ? $('bk-export-buttons') : null;
  if (!host) return;
  let line = $('cr-export-line');
  if (!line) {
    line = el('div', { id: 'cr-export-line', class: 'bk-line' });
    // Before the lines for Skarrow and Ombrant, in the order of the family's hand-offs.
    host.insertBefore(line, $('bk-skarrow') || $('bk-ombrant'));
  }
  const blocked = caseRequestBlocked();
  const caseName = S.motor && S.motor.case ? (S.motor.case.name || S.motor.case.id) : null;
  let state = blocked;
  let ok = false;
  if (!blocked) {
    if (CR.waiting) state = 'Asked on ' + fmtDate(CR.waiting.created_utc) + ', not answered yet. The answer comes to the Case card on the Design page.';
    else if (caseName) {
      state = 'Linked to ' + caseName + '. Wendle\'s suggestions come to the Case card on the Design page.';
      ok = true;
    } else state = 'Not asked yet. The answer comes to the Case card on the Design page.';
  }
  line.replaceChildren(
    el('button', { type: 'button', id: 'cr-open', class: 'primary', disabled: Boolean(blocked), title: blocked || null, onclick: openCaseRequest }, 'Design a case in Wendle…'),
    el('span', { class: 'bk-state' + (blocked ? ' blocked' : ok ? ' ok' : '') }, ' ' + state));
}

// The Case card reads Wendle's side with the case list (after a save, for
// another design, when the window comes back); this part draws it when the
// reading is in, and again after each simulation and save, which the Export
// page's line follows.
registerPart('case-requests', {
  view: 'export',
  simulated: crRender,
  saved: crRender,
  // What Wendle's side said was judged for the last design.
  loaded: () => {
    CR.picks = {};
    CR.suggestions = { waiting: [], unreadable: [], error: null };
    CR.waiting = null;
    CR.preview = null;
  },
  // The folder is looked at as the page opens; drawn again in view (undo, a
  // unit change), the Case card reads it only when the design's link moved.
  shown: (again) => { if (!again) csLook(); },
  render: crRender,
  unitsChanged: crRender,
  caseRead: crRender,
});
