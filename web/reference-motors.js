// The reference test motors on the Burn page (its fourth part): the built-in
// reference designs sized by the native side for the propellant on screen and
// the user's hardware, with the hardware check, the grain, one row per nozzle,
// the build sheet, opening the motor as the design on screen, saving one test
// plan per nozzle for Tamsel, and "Compare models" for the design on screen.
// Texts that come from the native side are only ever set as text.
import { fromDisp, toDisp, unitSystem } from './units.js';
import { fmt, fmtList, fqText, fqu } from './format.js';
import { $, el, invoke } from './base.js';
import { registerPart } from './parts.js';
import { S, changed, deepCopy, replaceDesign } from './design-state.js';
import { renderAll } from './shell.js';
import { refreshBurnSteps } from './burn.js';
import { eiFromMotor, eiRun, eiSentence } from './eb-checklist.js';
import { settleUnsaved } from './files.js';
import { plainFileFault } from './file-faults.js';

export const RM = {
  designs: [],              // the reference designs, in their order
  design: 'REF-BATES-50',   // the selected design id
  hardware: null,           // the hardware profile in use
  typed: null,              // the profile with the values typed since, until it is sized
  instance: null,           // the sized motor
  sheet: null,              // its build sheet
  compare: null,            // the comparison of methods
  compareFor: null,         // JSON text of the design and run the comparison was made for
  compareRows: [],          // every method's readiness rows, to name the inputs a refusal names
  compareMsg: '',           // what Compare models last said, beside its button
  busy: false,
  again: false,             // asked to size while a sizing ran: size again when it ends
  key: null,                // JSON text of [design id, propellant, hardware, units] the instance belongs to
  msg: '',                  // the last message, shown in rm-msg
  kept: null,               // the last profile handed to the native side for keeping
  fallback: '',             // why a saved profile is not in use, while the placeholder stands in
};

// The hardware boxes: id, field, quantity (null: a plain number), label, tooltip.
const RM_HW = [
  ['rm-hw-od', 'grain_od_m', 'len', 'Grain OD', 'The casing bore less the liner: the outside diameter of the propellant you can cast.'],
  ['rm-hw-len', 'max_grain_len_m', 'len', 'Max grain length', 'The longest grain stack your case will take.'],
  ['rm-hw-rating', 'case_rating_pa', 'pressure', 'Case rating', 'The pressure your case is rated to. The hardware check divides this by the safety factor to get the allowable pressure.'],
  ['rm-hw-sf', 'safety_factor', null, 'Safety factor', 'The allowable pressure is the case rating divided by this. 1.5 is a common choice and is not advice.'],
  ['rm-hw-gap', 'segment_gap_m', 'len', 'Segment gap', 'The gap you leave between segments. Gas flows through it, so it is part of the port length even though it holds no propellant.'],
  ['rm-hw-drill', 'drill_increment_m', 'len', 'Drill increment', 'Throat diameters are rounded to this, because a drill you do not own is not a design.'],
];

const RM_SAVE_TIP = 'Write one test plan per nozzle into Documents/Brennock/Test plans, where Tamsel\'s test setup lists them: the build sheet, the transducer channels and the alarm limits. Nothing is asked; plans made earlier for this design are replaced.';
const RM_SAVE_BLOCKED_TIP = 'Fix the items above first. A plan sized to placeholder hardware looks checked and is not.';
const RM_PLAN_FOLDER = 'Documents/Brennock/Test plans';
const RM_PEAK_BELOW_TEXT = 'A peak below the no-erosion peak is not an error. Erosion spends the aft web first, so the aft end burns through while the head still holds propellant, and the late climb in burning area that a progressive motor depends on never happens. The early part of the burn is still above the baseline.';

// ---------------------------------------------------------------- pure parts

// The value a hardware box shows: the field in the chosen unit, to five
// significant figures.
function rmShown(quantity, value) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return '';
  const shown = quantity ? toDisp(quantity, value) : value;
  return String(Number(shown.toPrecision(5)));
}

// A copy of the profile with each box's value (given in the chosen unit, as
// text) in place of its field, when it is a number above zero that differs
// from the field by more than a millionth and is not the shown value itself. Any change
// makes the profile the user's own.
function rmHardwareFrom(hardware, typed) {
  const out = deepCopy(hardware);
  let changedAny = false;
  for (const [id, field, quantity] of RM_HW) {
    const text = typed[id];
    if (text == null || String(text).trim() === '') continue;
    const number = Number(text);
    if (!Number.isFinite(number) || !(number > 0)) continue;
    const si = quantity ? fromDisp(quantity, number) : number;
    if (!(si > 0) || !Number.isFinite(si)) continue;
    const old = Number(out[field]);
    if (Number.isFinite(old) && Math.abs(si - old) <= 1e-6 * Math.max(Math.abs(old), 1e-9)) continue;
    // The value the box shows, read back: in inches its five figures are
    // further from the field than a millionth, and are still no change.
    if (String(number) === rmShown(quantity, old)) continue;
    out[field] = si;
    changedAny = true;
  }
  if (changedAny) out.placeholder = false;
  return out;
}

// Whether a reference motor can be sized for the propellant: its first
// burn-rate range must have an exponent above zero.
function rmSizable(propellant) {
  const tabs = propellant && Array.isArray(propellant.tabs) ? propellant.tabs : [];
  return tabs.length > 0 && Number(tabs[0].n) > 0;
}

function rmConstantRateText(propellant) {
  const name = (propellant && propellant.name) || 'This propellant';
  return name + ' burns at a constant rate (n = 0), so a reference motor cannot be sized for a target pressure. Choose a propellant with a fitted a and n, such as Wimpy Red, with Change… on the Propellant card.';
}

// The estimate with the highest ignition pressure, the first of equals.
function rmWorst(ignition) {
  let worst = null;
  for (const e of ignition || []) if (!worst || Number(e.p_ign_pa) > Number(worst.p_ign_pa)) worst = e;
  return worst;
}

// The folder of the first saved path, or the shared folder's name.
function rmPlanFolder(paths) {
  const first = Array.isArray(paths) && paths.length ? String(paths[0]) : '';
  const cut = Math.max(first.lastIndexOf('/'), first.lastIndexOf('\\'));
  return cut > 0 ? first.slice(0, cut) : RM_PLAN_FOLDER;
}

function rmSavedText(paths, designId) {
  const n = Array.isArray(paths) ? paths.length : 0;
  return 'Saved ' + n + ' test plan' + (n === 1 ? '' : 's') + ' in ' + rmPlanFolder(paths) + '. Open Tamsel and pick ' + designId + ' on its test setup page.';
}

function rmRequest(hardware) {
  return { design: RM.design, hardware, targets: null, run: eiRun() };
}

// The arguments of the sizing commands; the native side words its sentences
// in the page's units.
function rmArgs(hardware) {
  return { propellant: S.motor.propellant, request: rmRequest(hardware), units: unitSystem() };
}

// `blocked`: what still stands before a test stand, which the design's notes list.
function rmLoadedText(designId, nozzleId, grains, blocked) {
  return 'Loaded ' + designId + ' ' + nozzleId + ' as the design on screen. The gaps between segments are not in Ketterly\'s motor model, so the stack is ' + grains + ' grains of propellant with no spacer.' +
    (blocked ? ' It is not ready for a test stand yet; the design\'s notes say why.' : '');
}

// A design's rule as the card shows it: its SI quantities ("the 700 kg/(m2 s)
// caution level") in the chosen units, with their usual decimals.
function rmRuleText(rule) {
  return fqText(rule || '');
}

// ---------------------------------------------------------------- the card

// Says `text` on the card's line `id`, kept in RM[field] for a redraw.
function rmSayOn(id, field, text) {
  RM[field] = text || '';
  const line = $(id);
  if (!line) return;
  line.textContent = RM[field];
  line.hidden = !RM[field];
}

function rmSay(text) {
  rmSayOn('rm-msg', 'msg', text);
}

// The profile to size: the one in use with every value typed since.
function rmReadHardware() {
  return RM.typed || RM.hardware;
}

// A box is read once, when the user commits a value, in the unit it was
// typed in; the boxes are never read back later, when the unit may differ.
function rmTakeBox(box) {
  box.dataset.shown = box.value;
  if (!RM.hardware) return;
  const hw = rmHardwareFrom(rmReadHardware(), { [box.id]: box.value });
  if (JSON.stringify(hw) !== JSON.stringify(rmReadHardware())) RM.typed = hw;
  rmRefresh(true);
}

function rmFillHardware() {
  const hw = rmReadHardware();
  for (const [id, field, quantity] of RM_HW) {
    const box = $(id);
    // A value still being typed is left alone; it is read when committed.
    if (!box || !hw || (box === document.activeElement && box.value !== box.dataset.shown)) continue;
    box.value = rmShown(quantity, hw[field]);
    box.dataset.shown = box.value;
  }
  const warning = $('rm-placeholder');
  if (warning) warning.hidden = !(hw && hw.placeholder === true);
  const fallback = $('rm-fallback');
  if (fallback) {
    fallback.textContent = hw && hw.placeholder === true ? RM.fallback : '';
    fallback.hidden = !fallback.textContent;
  }
}

async function rmInit() {
  try {
    RM.designs = await invoke('reference_designs');
    if (!Array.isArray(RM.designs)) RM.designs = [];
  } catch (e) {
    RM.designs = [];
  }
  let hardware = null;
  try {
    hardware = await invoke('reference_hardware');
  } catch (e) {
    try {
      hardware = await invoke('reference_hardware_default');
    } catch (e2) {
      RM.designs = [];
    }
  }
  if (hardware && typeof hardware === 'object') {
    // A saved profile that is not used says why; the reason is no field of the profile.
    RM.fallback = typeof hardware.fallback === 'string' ? plainFileFault(hardware.fallback) : '';
    delete hardware.fallback;
    RM.hardware = hardware;
    // The saved profile is kept already; it is written again only when changed.
    if (hardware.placeholder === false) RM.kept = hardware;
  }
  const select = $('rm-design');
  if (select) {
    select.replaceChildren(...RM.designs.map((d) => el('option', { value: d.id }, d.id + ' — ' + d.name)));
    select.value = RM.design;
  }
  rmFillHardware();
  rmRender();
  await rmRefresh(true);
}

async function rmRefresh(force) {
  if (RM.busy) {
    RM.again = true;
    return;
  }
  if (!S.motor || !S.motor.propellant || !RM.hardware) return;
  const hw = rmReadHardware();
  const propellant = S.motor.propellant;
  const key = JSON.stringify([RM.design, propellant, hw, unitSystem()]);
  if (!force && key === RM.key) return;
  if (!rmSizable(propellant)) {
    RM.instance = null;
    RM.sheet = null;
    RM.key = key;
    rmSay(rmConstantRateText(propellant));
    rmFillHardware();
    rmRender();
    return;
  }
  RM.busy = true;
  try {
    const args = rmArgs(hw);
    const instance = await invoke('reference_instance', args);
    const sheet = await invoke('reference_build_sheet', args);
    if (hw.placeholder === false && JSON.stringify(hw) !== JSON.stringify(RM.kept)) {
      RM.kept = hw;
      invoke('reference_hardware_save', { hardware: hw }).catch((e) => rmSay('The hardware profile could not be kept for next time: ' + e));
    }
    RM.instance = instance;
    RM.sheet = sheet;
    RM.hardware = hw;
    RM.key = key;
    rmSay('');
  } catch (e) {
    RM.instance = null;
    RM.sheet = null;
    RM.key = null;
    rmSay(String(e));
  } finally {
    RM.busy = false;
  }
  // Values typed while it ran stay typed; on a failure the boxes go back to the profile in use.
  if (RM.typed === hw) RM.typed = null;
  rmFillHardware();
  rmRender();
  if (RM.again) {
    RM.again = false;
    await rmRefresh(false);
  }
}

function rmRow(label, value) {
  return el('tr', null, el('th', { scope: 'row' }, label), el('td', null, value));
}

function rmNozzleRows(nz) {
  const rows = [el('tr', { class: Array.isArray(nz.blockers) && nz.blockers.length ? 'missing' : null },
    el('td', null, String(nz.id)),
    el('td', null, fqu('pressure', nz.target_pa)),
    el('td', null, fqu('len', nz.throat_d_m), el('br'), el('small', { class: 'muted' }, 'from ' + fqu('len', nz.throat_raw_m, 2))),
    el('td', null, fmt(nz.kn, 1) + ' · ' + fqu('pressure', nz.p0_pa)),
    el('td', null, fmt(nz.ap_over_at, 2)),
    el('td', { class: nz.above_caution ? 'eb-r-caveat' : null }, fqu('flux', nz.g_aft)))];
  if (Array.isArray(nz.blockers) && nz.blockers.length) {
    rows.push(el('tr', { class: 'rm-nozzle-blockers' }, el('td', { colspan: 6 }, el('ul', null, nz.blockers.map((b) => el('li', null, String(b)))))));
  }
  const ignition = Array.isArray(nz.ignition) ? nz.ignition : [];
  if (ignition.length) {
    const worst = rmWorst(ignition);
    rows.push(el('tr', { class: 'rm-ignition' }, el('td', { colspan: 6 },
      el('p', null, 'At ignition, every model: ', ignition.map((e) => String(e.method) + ' ' + fqu('pressure', e.p_ign_pa) + ' (×' + fmt(e.ratio, 3) + ')').join(' · ')),
      el('p', { class: 'small' }, 'The transducer must read at least ' + fqu('pressure', 1.5 * Number(worst.p_ign_pa)) + ' — 1.5 × the worst model, which is ' + String(worst.method) + ', not whichever model you have selected.'))));
  }
  return rows;
}

function rmSheetNode(sheet) {
  return el('details', { class: 'fold rm-sheet', id: 'rm-sheet' },
    el('summary', { title: 'Click to show or hide the build sheet.' }, 'Build sheet'),
    el('ol', null, (sheet.steps || []).map((s) => el('li', null, String(s)))),
    el('p', null, el('b', null, 'Inhibit: '), String(sheet.inhibit || '')),
    el('ul', null, (sheet.tap_positions || []).map((t) => el('li', null, String(t)))),
    el('p', { class: 'warn eb-caution' }, (sheet.safety || []).map(String).join(' ')));
}

function rmRender() {
  const body = $('rm-body');
  if (!body) return;
  const design = RM.designs.find((d) => d.id === RM.design) || null;
  const nodes = [];
  if (design) {
    nodes.push(el('p', { class: 'small muted' }, String(design.why || '')));
    nodes.push(el('p', { class: 'small muted' }, el('b', null, 'Design rule: '), rmRuleText(design.rule)));
  }
  const inst = RM.instance;
  if (!inst) {
    if (!RM.msg) nodes.push(el('p', { class: 'muted' }, 'Pick a design.'));
    body.replaceChildren(...nodes);
    refreshBurnSteps();
    return;
  }
  const blockers = Array.isArray(inst.blockers) ? inst.blockers : [];
  if (blockers.length) {
    nodes.push(el('div', { class: 'eb-status-box unavailable rm-check', id: 'rm-check' },
      el('p', null, el('b', null, 'This design cannot be sent to a test stand yet — ' + blockers.length + ' thing' + (blockers.length === 1 ? '' : 's') + ' to fix.')),
      el('ul', null, blockers.map((b) => el('li', null, String(b))))));
  } else {
    nodes.push(el('p', { class: 'rm-check', id: 'rm-check' }, 'Hardware check passes: the worst model is ' + String(inst.worst_method) + ' at ' + fqu('pressure', inst.worst_p_pa) + ' against an allowable of ' + fqu('pressure', inst.allowable_pa) + '.'));
  }
  nodes.push(el('table', { class: 'eb-table rm-grain' }, el('tbody', null,
    rmRow('Segments', inst.segments + ' × ' + fqu('len', inst.seg_len_m) + ', (3D + d)/2'),
    rmRow('Grain OD · core', fqu('len', inst.grain_od_m) + ' · ' + fqu('len', inst.core_d_m)),
    rmRow('Total port length', fqu('len', inst.total_grain_len_m) + ', including the gaps'),
    rmRow('Propellant mass', fqu('mass', inst.grain_mass_kg)),
    rmRow('Pressure taps', fmtList(inst.taps)))));
  const nozzles = Array.isArray(inst.nozzles) ? inst.nozzles : [];
  nodes.push(el('table', { class: 'eb-table rm-nozzles', id: 'rm-nozzles' },
    el('thead', null,
      el('tr', null, el('th', { colspan: 6 }, 'Throats, one firing each')),
      el('tr', null, ['Nozzle', 'Target', 'Throat', 'Kn · P₀', 'Ap/At', 'Aft flux'].map((h) => el('th', null, h)))),
    el('tbody', null, nozzles.map(rmNozzleRows))));
  for (const c of inst.cautions || []) nodes.push(el('p', { class: 'warn eb-caution' }, String(c)));
  const blocked = blockers.length > 0;
  nodes.push(el('div', { class: 'rm-actions' },
    el('button', { type: 'button', id: 'rm-sheet-btn', title: 'The dimensions to cast and machine this motor to.', onclick: () => rmShowSheet() }, 'Build sheet'),
    el('button', { type: 'button', id: 'rm-open-btn', title: 'Replace the design on screen with this reference motor, to simulate and export it. It asks first if you have unsaved changes; Undo takes it back.', onclick: () => rmLoadAsMotor() }, 'Open as a design'),
    el('button', { type: 'button', id: 'rm-save-btn', class: 'primary', disabled: blocked, title: blocked ? RM_SAVE_BLOCKED_TIP : RM_SAVE_TIP, onclick: () => rmSendPlan() }, 'Save test plans for Tamsel')));
  if (RM.sheet) nodes.push(rmSheetNode(RM.sheet));
  body.replaceChildren(...nodes);
  refreshBurnSteps();
}

function rmShowSheet() {
  const sheet = $('rm-sheet');
  if (!sheet) return;
  sheet.open = true;
  if (typeof sheet.scrollIntoView === 'function') sheet.scrollIntoView({ behavior: 'smooth', block: 'start' });
}

async function rmLoadAsMotor() {
  const inst = RM.instance;
  if (!inst || !Array.isArray(inst.nozzles) || !inst.nozzles.length || !S.motor) return;
  if (!(await settleUnsaved())) return;
  const nozzle = inst.nozzles[0].id;
  try {
    const motor = await invoke('reference_as_motor', { ...rmArgs(RM.hardware), nozzle, exitRatio: 8.0 });
    // The values entered for this propellant come with it.
    if (S.motor.erosive_inputs) motor.erosive_inputs = deepCopy(S.motor.erosive_inputs);
    // A new design, not the next revision of the one on screen: Save asks
    // where it goes, and Undo brings the design it replaced back with its file.
    replaceDesign(motor);
    eiFromMotor();
    changed({ structure: true });
    rmSay(rmLoadedText(inst.design_id, nozzle, (motor.grains || []).length, Array.isArray(inst.blockers) && inst.blockers.length > 0));
    renderAll();
  } catch (e) {
    rmSay(String(e));
  }
}

async function rmSendPlan() {
  const inst = RM.instance;
  if (!inst || !Array.isArray(inst.nozzles) || !inst.nozzles.length || !S.motor) return;
  try {
    const paths = await invoke('save_test_plans', { ...rmArgs(RM.hardware), campaign: 'CAMP-' + inst.design_id });
    rmSay(rmSavedText(paths, inst.design_id));
  } catch (e) {
    rmSay(String(e));
  }
}

// What a comparison describes: the design on screen and the erosive inputs
// it runs with. A comparison made for other ones is stale.
export function rmCompareKey() {
  return JSON.stringify([S.motor, eiRun()]);
}

function rmCompareSay(text) {
  rmSayOn('rm-compare-msg', 'compareMsg', text);
}

// A refusal in words: a method that lacks inputs names them as the
// checklist does; any other reason follows "{code} did not run:".
function rmRefusalText(code, reason, rows) {
  const said = eiSentence(String(reason), rows);
  return said !== String(reason) ? said : String(code) + ' did not run: ' + String(reason);
}

async function rmCompare() {
  if (!S.motor) return;
  const key = rmCompareKey();
  const run = eiRun();
  rmCompareSay('Predicting with every method that can run…');
  try {
    const propellant = deepCopy(S.motor.propellant);
    const answer = await invoke('compare_models', { motor: deepCopy(S.motor), run });
    // The inputs a refusal names are named as each method's checklist names them.
    let rows = [];
    if (propellant && (answer.refused || []).some((r) => /: not recorded: /.test(String(r[1])))) {
      const all = await invoke('erosive_inputs_all', { propellant, run }).catch(() => []);
      rows = (Array.isArray(all) ? all : []).flatMap((m) => (m && m.readiness && Array.isArray(m.readiness.rows) ? m.readiness.rows : []));
    }
    Object.assign(RM, { compare: answer, compareFor: key, compareRows: rows });
    rmCompareSay('');
  } catch (e) {
    RM.compare = null;
    rmCompareSay(String(e));
  }
  rmRenderCompare();
}

function rmRenderCompare() {
  const box = $('rm-compare');
  if (!box) return;
  const c = RM.compare;
  if (!c) {
    box.replaceChildren();
    return;
  }
  const models = Array.isArray(c.models) ? c.models : [];
  const rows = [
    el('tr', { class: 'rm-baseline' }, el('th', { scope: 'row' }, 'No erosive model'), el('td', null, fqu('pressure', c.baseline_p_ignition_pa)), el('td', null, '1.000'),
      el('td', null, fqu('pressure', c.baseline_peak_pressure_pa)), el('td', null, '1.000'), el('td', null, '1.000'), el('td', null, '—')),
    ...models.map((m) => el('tr', null,
      el('th', { scope: 'row' }, String(m.method), el('br'), el('small', { class: 'muted' }, String(m.method_name || ''))),
      el('td', null, fqu('pressure', m.p_ignition_pa)),
      el('td', null, fmt(m.p_ignition_ratio, 3)),
      el('td', null, fqu('pressure', m.peak_pressure_pa)),
      el('td', { class: Number(m.peak_pressure_ratio) < 1 ? 'eb-r-caveat' : null }, fmt(m.peak_pressure_ratio, 3)),
      el('td', null, fmt(m.peak_eps, 3)),
      el('td', null, fmt(m.burn_time_s, 3) + ' s'))),
  ];
  const below = models.some((m) => Number(m.peak_pressure_ratio) < 1);
  const stale = RM.compareFor !== rmCompareKey();
  box.replaceChildren(el('div', { class: 'eb-status-box rm-compare-box' + (stale ? ' rm-stale' : '') },
    stale ? el('p', { class: 'warn rm-stale-note' }, 'The design has changed since these were predicted, so they describe the earlier design. ',
      el('button', { type: 'button', class: 'small', id: 'rm-compare-again', title: 'Predict the design on screen with every method again.', onclick: () => rmCompare() }, 'Compare again')) : null,
    el('h3', null, 'The models disagree by ' + fmt(c.spread_pc, 1) + ' percentage points on the ignition pressure.'),
    el('p', null, 'That spread is the reason to fire an erosive test. Until you have, the honest answer is the range, not one model\'s number.'),
    el('table', { class: 'eb-table' },
      el('thead', null, el('tr', null, ['Method', 'Ignition', '× no erosion', 'Peak', '× no erosion', 'Peak ε', 'Burn'].map((h) => el('th', null, h)))),
      el('tbody', null, rows)),
    below ? el('p', { class: 'small' }, RM_PEAK_BELOW_TEXT) : null,
    (c.refused || []).map((r) => el('p', { class: 'small muted' }, rmRefusalText(r[0], r[1], RM.compareRows)))));
}

// ---------------------------------------------------------------- wiring

function bindRefMotors() {
  const select = $('rm-design');
  if (!select || select.dataset.bound) return;
  select.dataset.bound = '1';
  select.addEventListener('change', () => {
    RM.design = select.value;
    rmRefresh(true);
  });
  for (const [id, , , , tip] of RM_HW) {
    const box = $(id);
    if (!box) continue;
    box.title = tip;
    box.addEventListener('change', () => rmTakeBox(box));
  }
  const compare = $('rm-compare-btn');
  if (compare) compare.addEventListener('click', () => rmCompare());
  rmInit();
}

// What the Burn page's step words say of the user's hardware and the chosen design.
function referenceStanding() {
  return {
    hardwareYours: Boolean(RM.hardware) && RM.hardware.placeholder === false,
    refDesign: RM.design || '',
    refBlockers: RM.instance && Array.isArray(RM.instance.blockers) ? RM.instance.blockers.length : null,
  };
}

registerPart('reference-motors', {
  view: 'burn',
  bind: bindRefMotors,
  burnDrawing: () => { rmRefresh(false); rmRenderCompare(); },
  // The sized motor's sentences come worded in the units they were asked in.
  unitsChanged: () => { rmFillHardware(); rmRender(); rmRenderCompare(); rmRefresh(true); },
  // A comparison is marked stale as soon as the design it describes is gone.
  edited: () => rmRenderCompare(),
  loaded: () => rmRenderCompare(),
  restored: () => rmRenderCompare(),
  referenceStanding,
});
