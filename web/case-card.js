// The Case card on the Design page: the Wendle case the design is built for,
// picked from the cases Wendle saved in the shared Cases folder; the case's
// interface; the engine's check of the motor against it; the case's rating
// taken as the pressure limit while the user's own limit is kept aside; and
// the loads (pressure, liner exposure, the remembered erosive run) shared with
// Wendle after every save. Every check and refusal is the engine's: the card
// words them in the chosen units and applies what the engine accepted.
//
// Pressures in a case file are gauge; the simulation and the design's limit
// are absolute. A case's rating is applied as its MEOP plus the design's
// ambient pressure, and every label says which kind a pressure is.
import { fmtDate, fqu } from './format.js';
import { $, el, invoke, say } from './base.js';
import { askParts, registerPart, tellParts } from './parts.js';
import { S, beforeChange, changed, deepCopy } from './design-state.js';
import { P } from './prediction-state.js';
import { confirmBox } from './files.js';
import { CR, crRead, crReadSuggestions } from './wendle-state.js';
import { errorText, plainFileFault } from './file-faults.js';

export const CS = {
  list: null,       // the last cases_list answer, with `error` when it failed
  check: null,      // the last check_case answer for the linked case
  loads: null,      // { id, status } or { id, error }: what became of the last loads sent
  busy: false,      // a pass runs
  reading: false,   // and it reads the shared folder
  owed: null,       // what was asked for meanwhile: a pass of CS_PASSES, the widest asked
  readFor: null,    // what of the design the last reading was for (csReadBasis)
};

// What one pass does, narrowest first: check the design against the case read
// last; read Wendle's suggestions again for the design as it is now, and
// check; read the shared folder again (cases, Wendle's side), and check.
const CS_PASSES = ['check', 'suggestions', 'read'];

// ---------------------------------------------------------------- pure parts

function csIsAssumed(iface) {
  return Boolean(iface) && typeof iface.meop_provenance === 'string' && iface.meop_provenance.toLowerCase() === 'assumed';
}

// The case's rating in force here: MEOP plus ambient (absolute Pa), or null
// when the rating is assumed or not above zero.
function csRatingAbsolute(iface, ambient) {
  if (!iface || csIsAssumed(iface) || !(iface.meop > 0)) return null;
  return iface.meop + (Number.isFinite(ambient) ? ambient : 0);
}

function csRatingText(iface) {
  if (!iface || !(iface.meop > 0)) return 'no rating';
  return fqu('pressure', iface.meop) + ' gauge' + (csIsAssumed(iface) ? ' (assumed)' : '');
}

function csCaseName(ref) {
  return (ref && (ref.name || ref.id)) || '';
}

// One option of the case list.
function csOptionText(entry) {
  const c = entry.case;
  return csCaseName(c) + ' · revision ' + c.revision + ' · ' + csRatingText(entry.interface) + ' · …' + String(c.id).slice(-4);
}

function csPlural(n, one, many) {
  return n + ' ' + (n === 1 ? one : many);
}

// Setting the limits a case decides (on a copy of the design's record).
// rating: absolute Pa or null; stack: m or null.
export function csSetCaseLimits(motor, caseId, rating, stack) {
  const limits = motor.limits || (motor.limits = {});
  const kept = motor.case_limits || null;
  const own = kept && kept.own_max_pressure > 0 ? kept.own_max_pressure : limits.max_pressure;
  const sameCase = Boolean(kept) && kept.case_id === caseId;
  let keepOwn = false;
  if (rating > 0) {
    keepOwn = true;
    limits.max_pressure = rating;
  } else if (sameCase && kept.own_max_pressure > 0) {
    keepOwn = true;
  } else if (own > 0) {
    limits.max_pressure = own;
  }
  if (stack > 0) limits.max_stack_length = stack;
  else if (!sameCase) delete limits.max_stack_length;
  const next = Object.assign({}, kept || {}, { case_id: caseId });
  if (keepOwn && own > 0) next.own_max_pressure = own;
  else delete next.own_max_pressure;
  motor.case_limits = next;
}

function csReleaseLimits(motor) {
  const kept = motor.case_limits;
  if (kept && kept.own_max_pressure > 0) (motor.limits || (motor.limits = {})).max_pressure = kept.own_max_pressure;
  if (motor.limits) delete motor.limits.max_stack_length;
  delete motor.case_limits;
}

// Why Wendle gets the standard burn only, or null.
export function csLost(status) {
  if (!status || (status.state !== 'failed' && status.state !== 'stale')) return null;
  return 'Wendle is getting the standard burn only: the erosive prediction (' + (status.method || '') + ') could not be run' +
    (status.state === 'stale' ? ' for this revision' : '') + '. ' + String(status.reason || '').trim();
}

// A finding as the card says it, in the chosen units (pressures gauge).
function csFindingText(f) {
  const len = (v) => fqu('len', v);
  const erosive = f.source === 'erosive' && f.method;
  switch (f.code) {
    case 'bore':
      return 'A grain is ' + len(f.have) + ' across, and the case\'s bore (inside the liner) is ' + len(f.allowed) + ': it does not fit.';
    case 'length':
      return 'The grains stack to ' + len(f.have) + ', and the case holds ' + len(f.allowed) + ' between its closures.';
    case 'throat':
      return 'The throat is ' + len(f.have) + ', and the case\'s nozzle carrier takes at most ' + len(f.allowed) + '.';
    case 'throat_end':
      return (erosive ? 'With erosive burning (' + f.method + ') the throat' : 'The throat') + ' opens to ' + len(f.have) +
        ' by burnout, and the case\'s nozzle carrier takes at most ' + len(f.allowed) + '.';
    case 'pressure':
      return (erosive ? 'With erosive burning (' + f.method + ') the peak chamber pressure' : 'The peak chamber pressure') +
        ' is ' + fqu('pressure', f.have) + ' gauge, over the case\'s rating of ' + fqu('pressure', f.allowed) + ' gauge.';
    default:
      return f.text;
  }
}

// What the check says when nothing is wrong, or null while there is a problem.
function csFitsText(check, iface) {
  if (!check || (check.findings || []).some((f) => f.level === 'problem')) return null;
  const real = iface && iface.meop > 0 && !csIsAssumed(iface);
  if (!real || check.peak_gauge == null) return 'The motor fits this case.';
  const peak = fqu('pressure', check.peak_gauge);
  const where = check.peak_source === 'erosive'
    ? ' The highest peak is ' + peak + ' gauge, with erosive burning (' + check.peak_method + (check.peak_remembered ? ', as last predicted' : '') + ').'
    : ' The highest peak is ' + peak + ' gauge, from the standard burn.';
  return 'The motor fits this case and stays inside its rating.' + where;
}

// The erosive peak the check gets: the live prediction, never M-SRV.
function csErosivePeak(live) {
  if (!live || live.method === 'M-SRV' || !live.summary || !(live.summary.peak_pressure > 0)) return null;
  const end = live.summary.throat_d_end;
  return { peak: live.summary.peak_pressure, method: live.method, remembered: false, throat_d_end: Number.isFinite(end) ? end : null };
}

// The arguments of check_case for the design, the linked entry, the
// standard simulation (or null) and the live prediction (or null).
function csCheckArgs(motor, entry, sim, live) {
  const s = sim && sim.summary;
  const num = (v) => (Number.isFinite(v) ? v : null);
  return {
    motor,
    interface: entry.interface,
    unread: entry.unread || [],
    peakPressure: s ? num(s.peak_pressure) : null,
    erosive: csErosivePeak(live),
    throatD: s ? num(s.throat_d) : null,
    throatDEnd: s ? num(s.throat_d_end) : null,
  };
}

function csLinkedEntry(list, motor) {
  const id = motor && motor.case && motor.case.id;
  if (!id || !list || !list.cases) return null;
  return list.cases.find((c) => c.case.id === id) || null;
}

// ---------------------------------------------------------------- the page

function csLivePrediction() {
  return askParts('livePrediction');
}

function csOverrides() {
  return P.overrides ? P.overrides : null;
}

function csSameParams(a, b) {
  return JSON.stringify(a == null ? null : a) === JSON.stringify(b == null ? null : b);
}

// The live prediction becomes the run the design remembers for the loads.
// No undo point and no change: it is what the loads carry, not the design.
export function csSyncMemory() {
  const m = S.motor;
  const live = csLivePrediction();
  if (!m || !live || !live.method || live.method === 'M-SRV') return;
  const params = csOverrides();
  const run = m.erosive_run;
  if (run && run.method === live.method && csSameParams(run.params, params)) return;
  m.erosive_run = { method: live.method };
  if (params && Object.keys(params).length) m.erosive_run.params = deepCopy(params);
}

// The engine's fresh run replaces the remembered one when the design on
// screen is still the one the loads were sent for, remembering the same run.
export function csTakeMemory(id, run) {
  const m = S.motor;
  if (!m || !run || m.id !== id || !m.erosive_run) return;
  if (m.erosive_run.method !== run.method || !csSameParams(m.erosive_run.params, run.params)) return;
  m.erosive_run = deepCopy(run);
}

async function csShareLoads() {
  const m = S.motor;
  if (!m || !m.id) return;
  csSyncMemory();
  const id = m.id;
  try {
    const answer = await invoke('write_case_loads', { motor: deepCopy(m), path: S.dirty ? null : (S.path || null) });
    if (answer != null) {
      CS.loads = { id, status: answer.erosive_status || null };
      csTakeMemory(id, answer.erosive_run);
      const lost = csLost(answer.erosive_status);
      if (lost) say(lost);
      else if (answer.memory_error) say('The loads went to Wendle, but the design file could not be given the erosive method to use next time: ' + answer.memory_error);
    }
  } catch (error) {
    CS.loads = { id, error: errorText(error) };
    say('Could not share the loads with Wendle: ' + CS.loads.error);
  }
  await csRefresh();
}

// The shared folder read again (the case list and Wendle's side), then the
// check and the card, for when the folder may have changed or another design
// or case is on screen.
export function csRefresh() {
  return csPass('read');
}

// Another look at the folder, which a reading under way already takes.
export function csLook() {
  return CS.reading ? Promise.resolve() : csRefresh();
}

// After the design changed in place: only what depends on what changed is
// read again, else the design is checked against the case read last and the
// card drawn again.
export function csDesignChanged() {
  return csPass(csPassOwed());
}

// One pass at a time; what is asked for meanwhile makes one more pass after
// it, the widest of the asks.
async function csPass(what) {
  CS.owed = CS_PASSES[Math.max(CS_PASSES.indexOf(CS.owed), CS_PASSES.indexOf(what))];
  if (CS.busy) return;
  CS.busy = true;
  try {
    while (CS.owed) {
      const pass = CS.owed;
      CS.owed = null;
      CS.reading = pass === 'read';
      if (pass === 'read') await csRefreshOnce();
      else if (pass === 'suggestions') await csSuggestionsOnce();
      else await csCheckOnce();
    }
  } finally {
    CS.busy = false;
    CS.reading = false;
  }
}

// What the folder's answers depend on of the design: its identity and case
// link, and the grains' diameters, which the checks of a waiting suggestion
// count against its grain OD.
function csReadBasis(m) {
  return {
    design: JSON.stringify(m ? [m.id || null, m.revision == null ? null : m.revision, m.case || null] : null),
    ods: JSON.stringify(m ? (m.grains || []).map((g) => g.od) : null),
  };
}

// The pass the design on screen needs: the folder read again for another
// identity or case link; the suggestions alone when a grain's diameter moved
// while one waits; else only the check.
function csPassOwed() {
  const was = CS.readFor;
  const now = csReadBasis(S.motor);
  if (!was || was.design !== now.design) return 'read';
  return CR.suggestions.waiting.length > 0 && was.ods !== now.ods ? 'suggestions' : 'check';
}

async function csCheckOnce() {
  await csCheck();
  csRender();
}

// Wendle's suggestions judged again for the grains as they are now; the
// cases and the rest of Wendle's side stay as read.
async function csSuggestionsOnce() {
  CS.readFor = Object.assign({}, CS.readFor, { ods: csReadBasis(S.motor).ods });
  await crReadSuggestions();
  await csCheck();
  csRender();
  tellParts('caseRead');
}

// The case list, Wendle's side (its state, the suggestions, the waiting
// request), then the check; then the card and the Export page's line.
async function csRefreshOnce() {
  CS.readFor = csReadBasis(S.motor);
  try {
    CS.list = await invoke('cases_list');
  } catch (error) {
    CS.list = { folder: '', cases: [], unreadable: [], shadowed: [], error: errorText(error) };
  }
  await crRead();
  await csCheck();
  csRender();
  tellParts('caseRead');
}

async function csCheck() {
  const m = S.motor;
  const entry = csLinkedEntry(CS.list, m);
  if (!entry) {
    CS.check = null;
    return;
  }
  const sim = S.simError == null ? S.sim : null;
  try {
    CS.check = await invoke('check_case', csCheckArgs(deepCopy(m), entry, sim, csLivePrediction()));
  } catch (error) {
    CS.check = { findings: [{ level: 'problem', code: 'error', text: errorText(error) }] };
  }
}

function csRedrawLimits() {
  tellParts('render');
}

function csTakeRatingInto(motor, entry) {
  const iface = entry.interface || {};
  const ambient = motor.limits ? motor.limits.ambient_pressure : 0;
  csSetCaseLimits(motor, entry.case.id, csRatingAbsolute(iface, ambient), iface.grain_length > 0 ? iface.grain_length : null);
}

function csLink(entry) {
  if (!S.motor) return;
  beforeChange(null);
  S.motor.case = { id: entry.case.id, revision: entry.case.revision, name: entry.case.name || '' };
  csTakeRatingInto(S.motor, entry);
  csRedrawLimits();
  changed();
  csRefresh();
}

function csUnlink() {
  if (!S.motor) return;
  beforeChange(null);
  delete S.motor.case;
  csReleaseLimits(S.motor);
  csRedrawLimits();
  changed();
  csRefresh();
}

function csTakeRating(entry) {
  beforeChange(null);
  csTakeRatingInto(S.motor, entry);
  csRedrawLimits();
  changed();
  csDesignChanged();
}

function csUseOwnLimit() {
  const kept = S.motor && S.motor.case_limits;
  if (!kept || !(kept.own_max_pressure > 0)) return;
  beforeChange(null);
  S.motor.limits.max_pressure = kept.own_max_pressure;
  delete kept.own_max_pressure;
  csRedrawLimits();
  changed();
  csDesignChanged();
}

// Typing the pressure limit makes it the user's own again.
function csLimitTyped() {
  const kept = S.motor && S.motor.case_limits;
  if (kept) delete kept.own_max_pressure;
}

async function csFitBore(bore) {
  const wide = S.motor.grains.filter((g) => g.od > bore * (1 + 1e-6));
  if (!wide.length) return;
  const n = wide.length;
  const answer = await confirmBox('Fit the grains to the case?',
    n + (n === 1 ? ' grain is' : ' grains are') + ' wider than the case\'s bore of ' + fqu('len', bore) + '. Make ' +
    (n === 1 ? 'it' : 'them') + ' ' + fqu('len', bore) + ' across? The cores stay as they are, so the web gets thinner. Undo takes it back.',
    [['Fit them', 'fit', true], ['Cancel', 'cancel', false]]);
  if (answer !== 'fit') return;
  beforeChange(null);
  for (const g of S.motor.grains) if (g.od > bore * (1 + 1e-6)) g.od = bore;
  changed({ structure: true });
  tellParts('render');
  csDesignChanged();
}

function csForgetErosive() {
  if (!S.motor || !S.motor.erosive_run) return;
  beforeChange(null);
  delete S.motor.erosive_run;
  tellParts('stopPrediction');
  changed();
  csDesignChanged();
}

function csNotice(kind, ...children) {
  return el('p', { class: 'cs-notice' + (kind ? ' ' + kind : '') }, ...children);
}

function csSmallButton(label, title, onclick, primary) {
  return el('button', { type: 'button', class: 'small' + (primary ? ' primary' : ''), title, onclick }, label);
}

function csRender() {
  const body = $('case-body');
  if (!body) return;
  const m = S.motor;
  const list = CS.list || { cases: [], unreadable: [], shadowed: [] };
  const parts = [];
  if (list.error) parts.push(csNotice('problem', 'Ketterly could not list Wendle\'s cases: ' + list.error));

  // The list of cases.
  const cases = list.cases || [];
  const linked = csLinkedEntry(list, m);
  const select = el('select', { id: 'case-pick', title: 'The Wendle case this motor is built for. Wendle saves its cases to Documents/Brennock/Cases.', disabled: cases.length === 0 && !linked },
    el('option', { value: '' }, cases.length ? 'No case linked' : 'No Wendle cases on this computer yet'),
    cases.map((entry, i) => el('option', { value: String(i), selected: entry === linked }, csOptionText(entry))));
  select.addEventListener('change', () => {
    if (select.value === '') csUnlink();
    else csLink(cases[Number(select.value)]);
  });
  parts.push(el('label', { class: 'field' }, el('span', { class: 'field-name' }, 'Case'), select));

  // Cases Wendle made for this design, other than the linked one.
  const mine = m && m.id ? cases.filter((c) => c.motor && c.motor.id === m.id && c !== linked) : [];
  mine.sort((a, b) => String(b.saved_utc || '').localeCompare(String(a.saved_utc || '')) || b.case.revision - a.case.revision);
  mine.slice(0, 3).forEach((entry, i) => {
    const name = csCaseName(entry.case);
    const checked = entry.motor.revision != null && m.revision != null && entry.motor.revision !== m.revision
      ? 'It was checked against revision ' + entry.motor.revision + ' of this design, which is now revision ' + m.revision + '. ' : '';
    parts.push(csNotice('', el('b', null, 'Wendle designed ' + name + ' for this motor'),
      ' (revision ' + entry.case.revision + ', ' + csRatingText(entry.interface) + (entry.saved_utc ? ', saved ' + fmtDate(entry.saved_utc) : '') + '). ',
      checked,
      csSmallButton(linked ? 'Link this one instead' : 'Link it',
        'Link this design to ' + name + ': Ketterly checks the motor against its bore, length, throat and rating, and takes its rating as the pressure limit. Undo takes it back.',
        () => csLink(entry), !linked && i === 0)));
  });
  if (mine.length > 3) {
    const k = mine.length - 3;
    parts.push(csNotice('', k + (k === 1 ? ' more case made for this motor is' : ' more cases made for this motor are') + ' in the list above.'));
  }

  // A linked case that is not in the folder.
  if (m && m.case && !linked && CS.list && !list.error) {
    const bad = (list.unreadable || []).find((u) => u.id === m.case.id);
    const who = csCaseName(m.case) + ' (revision ' + m.case.revision + ')';
    parts.push(csNotice('problem', bad
      ? plainFileFault('This design was built for ' + who + ', but Ketterly could not read its file ' + bad.file + '. ' + bad.reason)
      : 'This design was built for ' + who + ', which is not in Wendle\'s folder on this computer.'));
  }

  if (linked) parts.push(...csLinkedParts(m, linked));

  // The loads and the remembered erosive run.
  if (m && m.id) {
    const loads = CS.loads && CS.loads.id === m.id ? CS.loads : null;
    if (loads && loads.error) parts.push(csNotice('problem', 'Could not share the loads with Wendle: ' + loads.error));
    else if (loads && csLost(loads.status)) parts.push(csNotice('problem', csLost(loads.status)));
    const run = m.erosive_run;
    if (run && run.method && run.method !== 'M-SRV') {
      parts.push(csNotice('', 'Wendle gets the erosive prediction (' + run.method + ') with the standard burn every time this design is saved. ',
        csSmallButton('Stop sharing it', 'Leave the erosive run out of the loads Wendle gets, and clear the prediction. Press Predict on the Burn page to share it again.', csForgetErosive)));
    }
  }

  // Files Wendle's folder holds that are not listed.
  for (const u of list.unreadable || []) {
    if (m && m.case && u.id === m.case.id && !linked) continue;
    parts.push(csNotice('problem', plainFileFault('Ketterly could not read the case file ' + u.file + (u.name ? ' (' + u.name + ')' : '') + '. ' + u.reason)));
  }
  const shadowed = list.shadowed || [];
  if (shadowed.length) {
    const n = shadowed.length;
    parts.push(csNotice('', n + (n === 1 ? ' older or duplicate copy of a case was' : ' older or duplicate copies of a case were') +
      ' left out (' + shadowed.join(', ') + '): the newest revision of each case is the one listed.'));
  }
  body.replaceChildren(...parts);
}

function csLinkedParts(m, entry) {
  const parts = [];
  const iface = entry.interface || {};
  const newer = (CS.list.cases || []).find((c) => c.case.id === entry.case.id && c.case.revision > m.case.revision);
  if (entry.case.revision > m.case.revision || newer) {
    const fresh = newer || entry;
    parts.push(csNotice('', 'Wendle has revision ' + fresh.case.revision + ' of this case; the design was built for revision ' + m.case.revision + '. ',
      csSmallButton('Use revision ' + fresh.case.revision, 'Use the new revision\'s bore, length and rating.', () => csLink(fresh), true)));
  }
  const material = [];
  if (typeof iface.construction === 'string' && /filament/i.test(iface.construction)) material.push('filament-wound');
  if (iface.material) material.push(iface.material);
  if (iface.retention) material.push(String(iface.retention).replace(/_/g, ' ') + ' closures');
  const assumed = csIsAssumed(iface);
  const rows = [
    ['Material', material.length ? material.join(', ') : 'not stated', null],
    ['Bore (largest grain)', iface.bore_d > 0 ? fqu('len', iface.bore_d) : 'not stated', null],
    ['Grain stack up to', iface.grain_length > 0 ? fqu('len', iface.grain_length) : 'not stated', null],
    ['Rated to', iface.meop > 0 ? fqu('pressure', iface.meop) + ' gauge' + (assumed ? ' (assumed, not a limit)' : '') : 'not stated', iface.meop_basis || null],
    ['Proof test', iface.proof_tested ? 'passed (measured)' : 'not proof tested', null],
  ];
  parts.push(el('table', { class: 'cs-interface' }, rows.map(([k, v, title]) => el('tr', { title }, el('th', null, k), el('td', null, v)))));

  const check = CS.check;
  for (const f of (check && check.findings) || []) {
    parts.push(csNotice(f.level === 'problem' ? 'problem' : 'note', el('span', { title: f.code === 'pressure' ? iface.meop_basis || null : null, 'data-code': f.code }, csFindingText(f))));
  }
  const fits = csFitsText(check, iface);
  if (fits) parts.push(csNotice('good', fits));

  const limits = m.limits || {};
  const rating = csRatingAbsolute(iface, limits.ambient_pressure);
  if (rating != null && Math.abs(rating - (limits.max_pressure || 0)) > 1) {
    parts.push(csSmallButton('Use the case\'s rating as the limit',
      'Set the pressure limit to the case\'s rating, ' + fqu('pressure', iface.meop) + ' gauge (' + fqu('pressure', rating) +
      ' absolute here). Your own limit is kept, and is what the next case request asks for. ' + (iface.meop_basis || ''),
      () => csTakeRating(entry)));
  }
  const own = m.case_limits && m.case_limits.own_max_pressure;
  if (own > 0 && Math.abs(own - (limits.max_pressure || 0)) > 1) {
    parts.push(csNotice('', 'The pressure limit in force is this case\'s rating. Your own limit is ' + fqu('pressure', own) + ' absolute. ',
      csSmallButton('Use my own limit', 'Set the pressure limit back to your own, ' + fqu('pressure', own) + ' absolute. The case stays linked and is still checked.', csUseOwnLimit)));
  }
  if (iface.bore_d > 0 && (m.grains || []).some((g) => g.od > iface.bore_d * (1 + 1e-6))) {
    parts.push(csSmallButton('Fit the grains to the bore', 'Make every grain that is too wide fit the bore. Asks first.', () => csFitBore(iface.bore_d)));
  }
  if (!m.id) parts.push(csNotice('', 'Save this design and Ketterly shares its pressure and liner exposure with Wendle.'));
  return parts;
}

// The card reads the shared folder for the case requests' part too, which
// draws its share when it hears caseRead.
registerPart('case-card', {
  bind: () => {
    window.addEventListener('focus', () => csRefresh());
  },
  loaded: () => {
    CS.check = null;
    csRefresh();
  },
  simulated: () => csDesignChanged(),
  // A prediction of a saved, unchanged design goes to Wendle with the loads.
  predicted: () => {
    csSyncMemory();
    return S.motor && S.motor.id && S.path && !S.dirty ? csShareLoads() : csDesignChanged();
  },
  unitsChanged: csRender,
  limitTyped: csLimitTyped,
  saving: csSyncMemory,
  // Drawn at once for the saved design; the folder is read once the loads are in it.
  saved: () => {
    csRender();
    return csShareLoads();
  },
  linkShown: () => csLook(),
  // Undo or redo may put another case link back; the check waits for the simulation.
  restored: () => {
    if (csPassOwed() === 'read') csRefresh();
    else csRender();
  },
});
