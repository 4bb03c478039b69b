// The Choose firings dialog: the firings Tamsel published in the shared
// Firings folder, listed by campaign with each firing's motor, batch and
// whether its campaign counts it, the sensible ones ticked to start with. A
// calibration or a validation asks it which firings to use; it answers the
// chosen samples.csv paths in the order they were ticked, or null.
import { U, toDisp } from './units.js';
import { fmtDate } from './format.js';
import { $, el, invoke, setTextOf } from './base.js';
import { registerPart } from './parts.js';
import { S } from './design-state.js';
import { renderBurn } from './burn.js';
import { P } from './prediction-state.js';
import { closeDialog, openDialog } from './files.js';
import { plainFileFault } from './file-faults.js';

// Why a campaign does not count a firing, by the campaign's reason code.
const FD_REASON = {
  erosive_flag: 'flagged erosive, so it is left out of a burn-law fit',
  wrong_test_type: 'the wrong kind of firing for this campaign',
  mixed_batches: 'from a different batch than the rest of the campaign',
};

const FD_ONE_FIRING_TIP = 'One firing fixes a point, not a slope: a calibration needs two, at different mass fluxes.';
const FD_SYNTHETIC_TIP = 'Generated, not fired: good for checking the pipeline, not the propellant.';
const FD_BASE_RATE_TIP = 'A base-rate firing is for fitting the burn law in Tamsel, not erosive constants: it was kept at low mass flux on purpose.';

// list: the firings list on screen; chosen: samples paths in the order they
// were ticked; resolve: the pending answer; route: the fit button's route
// ({ command, text, tip }, see fitRoute) the dialog was opened for.
const FD = { list: null, chosen: [], resolve: null, route: null };

function fdEmptyList(root) {
  return { root, campaigns: [], loose: [], unreadable: [], warnings: [] };
}

// The design's propellant as the dialog compares firings with it.
function fdScreenPropellant() {
  const prop = (S.motor && S.motor.propellant) || {};
  const edited = prop.edited_from && typeof prop.edited_from === 'object' ? prop.edited_from : null;
  return {
    id: prop.id || null,
    editedFrom: edited && edited.id ? edited.id : null,
    revision: prop.revision == null ? null : prop.revision,
    name: prop.name || 'the propellant on screen',
    ownName: typeof prop.name === 'string' ? prop.name : '',
  };
}

// The id a firing's propellant is compared with: the design's own, else the
// one it was edited from.
function fdScreenId(screen) {
  return screen.id || screen.editedFrom;
}

function fdOtherPropellant(f, screen) {
  const fired = f.formulation && f.formulation.id;
  const own = fdScreenId(screen);
  return Boolean(fired && own && fired !== own);
}

const fdNameKey = (name) => name.trim().replace(/\s+/g, ' ').toLowerCase();

// A record naming another propellant by name where no shared id can settle
// it: the design's propellant or the record's carries none. It may still be
// the same propellant under another name, so it can be ticked by hand.
function fdNamesOther(f, screen) {
  const form = f.formulation;
  const named = form && typeof form.name === 'string' && form.name.trim() ? form.name : '';
  if (!named || !screen.ownName.trim()) return false;
  if (form.id && fdScreenId(screen)) return false;  // the ids decide
  return fdNameKey(named) !== fdNameKey(screen.ownName);
}

const fdBaseRate = (f) => f.test_type === 'base_rate';
const fdTooSlow = (f) => f.too_slow_for != null;
const fdDimmed = (f, screen) => fdBaseRate(f) || fdTooSlow(f) || fdOtherPropellant(f, screen);

function fdCandidate(f, screen) {
  return f.test_type === 'erosive_characterization' && f.usable !== false && !fdTooSlow(f) && !f.excluded
    && !fdOtherPropellant(f, screen) && !fdNamesOther(f, screen);
}

// The firings ticked at the start: the candidates of the newest campaign (the
// last in the list) that has any, else the candidate loose firings.
function fdDefaultChoice(list, screen) {
  const campaigns = (list && list.campaigns) || [];
  for (let i = campaigns.length - 1; i >= 0; i--) {
    const picked = (campaigns[i].firings || []).filter((f) => fdCandidate(f, screen)).map((f) => f.samples);
    if (picked.length) return picked;
  }
  return ((list && list.loose) || []).filter((f) => fdCandidate(f, screen)).map((f) => f.samples);
}

// Every firing on screen, by its samples path.
function fdFirings(list) {
  const all = [];
  for (const c of (list && list.campaigns) || []) all.push(...(c.firings || []));
  all.push(...((list && list.loose) || []));
  return all;
}

function fdSelectable(f, screen) {
  return !fdBaseRate(f) && !fdTooSlow(f) && !fdOtherPropellant(f, screen);
}

const fdWords = (code) => String(code).replace(/_/g, ' ');

function fdFacts(f) {
  const parts = [fmtDate(f.fired_on, ''), f.design || ''];
  if (f.batch && f.batch.id) parts.push('batch ' + String(f.batch.id).slice(0, 12) + '…');
  if (typeof f.t_grain_k === 'number' && Number.isFinite(f.t_grain_k)) {
    parts.push('grain at ' + toDisp('temp', f.t_grain_k).toFixed(1) + ' ' + U('temp').u);
  }
  return parts.filter((p) => p).join(' · ');
}

function fdTag(text, kind, tip) {
  return el('span', { class: 'tag' + (kind ? ' ' + kind : ''), title: tip || null }, text);
}

function fdStatusTag(f) {
  if (fdTooSlow(f)) {
    const rate = Math.round(Number(f.sample_rate_hz) || 0);
    return fdTag(rate + ' S/s, too slow', 'warn', 'Recorded at ' + rate + ' samples a second; erosive calibration and validation need at least ' + f.too_slow_for + ', because the early erosive part of the burn lasts only a few tenths of a second.');
  }
  if (fdBaseRate(f)) return fdTag('base rate', 'muted', FD_BASE_RATE_TIP);
  if (f.usable === false) {
    return fdTag('not usable', 'warn', FD_REASON[f.reason_code] || f.notes || 'The campaign does not count this firing.');
  }
  if (f.usable === true) return fdTag('usable', null, null);
  return null;
}

function fdPropellantTag(f, screen) {
  const form = f.formulation;
  if (!form) return null;
  if (fdOtherPropellant(f, screen)) {
    const shown = form.name || 'another propellant';
    return fdTag('fired with ' + shown, 'warn', 'Fired with ' + (form.name || form.id) + ', not ' + screen.name
      + '. A result from it cannot be credited to ' + screen.name + ': open a design that uses ' + (form.name || 'that propellant') + '.');
  }
  if (fdNamesOther(f, screen)) {
    return fdTag('fired with ' + form.name, 'warn', 'Its record names ' + form.name + ', not ' + screen.name
      + ', and no Ombrant id on both can tell whether they are the same propellant. It is not chosen unless you tick it; '
      + 'ticked, it is predicted with ' + screen.name + '.');
  }
  if (screen.id && form.id === screen.id && form.revision != null && screen.revision != null && form.revision !== screen.revision) {
    return fdTag('propellant revision ' + form.revision, 'muted', 'Fired with revision ' + form.revision + ' of '
      + (form.name || screen.name) + '; the design uses revision ' + screen.revision + '. It can be used, and the result will say so.');
  }
  return null;
}

function fdAdvisoryTag(f) {
  const matter = (f.advisories || []).filter((a) => a && a.matters);
  if (!matter.length) return null;
  const text = matter.length > 1 ? matter.length + ' notes' : fdWords(matter[0].code);
  return fdTag(text, 'warn', matter.map((a) => fdWords(a.code) + ': ' + (a.detail || '')).join('\n'));
}

function fdRowTip(f, screen) {
  if (fdTooSlow(f)) return 'Recorded too slowly for an erosive calibration or validation.';
  if (fdBaseRate(f)) return 'Base-rate firings are not used here.';
  if (fdOtherPropellant(f, screen)) return 'Fired with another propellant than the one on screen.';
  return f.folder || '';
}

function fdRow(f, screen) {
  const selectable = fdSelectable(f, screen);
  if (!selectable) FD.chosen = FD.chosen.filter((p) => p !== f.samples);
  const box = el('input', { type: 'checkbox', disabled: !selectable, 'data-samples': f.samples });
  box.checked = selectable && FD.chosen.includes(f.samples);
  box.addEventListener('change', () => {
    FD.chosen = FD.chosen.filter((p) => p !== f.samples);
    if (box.checked) FD.chosen.push(f.samples);
    fdUpdateGo();
  });
  return el('label', { class: 'fd-row' + (fdDimmed(f, screen) ? ' fd-off' : ''), title: fdRowTip(f, screen) },
    box,
    el('b', null, f.test_number || '?'),
    el('span', { class: 'muted fd-facts' }, fdFacts(f)),
    fdStatusTag(f),
    f.excluded ? fdTag('excluded in Tamsel', 'warn', 'Set aside in Tamsel: ' + f.excluded + '. It is not chosen unless you tick it.') : null,
    fdPropellantTag(f, screen),
    fdAdvisoryTag(f),
    f.provenance === 'synthetic' || f.provenance === 'fictitious' ? fdTag(f.provenance, 'muted', FD_SYNTHETIC_TIP) : null);
}

function fdCampaignHead(c) {
  const planned = c.planned || c.fired || 0;
  let text = ' · ' + fdWords(c.purpose || '') + ' · ' + (c.fired || 0) + ' of ' + planned + ' fired, ' + (c.usable || 0) + ' usable';
  if (c.state) text += ' · ' + fdWords(c.state);
  return el('div', { class: 'fd-head' }, el('b', null, c.name || '?'), el('span', { class: 'muted' }, text));
}

// True when the dialog chooses firings for a validation rather than a calibration.
function fdValidating() {
  return Boolean(FD.route && FD.route.command === 'validate_erosive');
}

function fdRender() {
  const list = FD.list || fdEmptyList('');
  const screen = fdScreenPropellant();
  setTextOf('firings-title', fdValidating() ? 'Validate against which firings?' : 'Calibrate from which firings?');
  setTextOf('firings-why', (FD.route && FD.route.tip) || '');
  const cancel = $('firings-dialog').querySelector('button[value="cancel"]');
  if (cancel) cancel.title = fdValidating() ? 'Close without validating.' : 'Close without calibrating.';
  const campaigns = list.campaigns || [];
  const loose = list.loose || [];
  const anyHere = campaigns.some((c) => (c.firings || []).length) || loose.length > 0;
  $('firings-empty').hidden = anyHere;

  const sections = [];
  for (const c of campaigns) {
    const here = c.firings || [];
    const elsewhere = c.not_here || [];
    // Firings that are on this computer, or may be, but were not read: the
    // listing's own sentences say which and why.
    const unread = c.not_read || [];
    if (!here.length && !elsewhere.length && !unread.length) continue;
    const n = elsewhere.length;
    sections.push(el('section', { class: 'fd-campaign' },
      fdCampaignHead(c),
      here.map((f) => fdRow(f, screen)),
      unread.map((s) => el('p', { class: 'muted' }, plainFileFault(String(s)))),
      n ? el('p', { class: 'muted' }, n + ' more firing' + (n === 1 ? ' is' : 's are') + ' in this campaign but not on this computer yet.') : null,
      (c.blocking || []).map((s) => el('p', { class: 'muted' }, 'Tamsel: ' + s))));
  }
  if (loose.length) {
    sections.push(el('section', { class: 'fd-campaign' }, el('div', { class: 'fd-head' }, el('b', null, 'Not in a campaign')),
      loose.map((f) => fdRow(f, screen))));
  }
  $('firings-list').replaceChildren(...sections);

  const trouble = [...(list.warnings || []), ...(list.unreadable || []).map((t) => 'Could not be read: ' + t)];
  const box = $('firings-trouble');
  box.replaceChildren(...trouble.map((t) => el('div', null, plainFileFault(t))));
  box.hidden = trouble.length === 0;
  setTextOf('firings-folder', 'Folder: ' + (list.root || ''));
  fdUpdateGo();
}

function fdUpdateGo() {
  const go = $('firings-go');
  if (!go) return;
  const n = FD.chosen.length;
  const validate = fdValidating();
  go.disabled = n === 0;
  if (n === 0) go.textContent = 'Choose at least one firing';
  else go.textContent = (validate ? 'Validate against ' : 'Calibrate from ') + n + ' firing' + (n === 1 ? '' : 's');
  if (!validate && n === 1) go.title = FD_ONE_FIRING_TIP;
  else go.removeAttribute('title');
}

// Gives the dialog's answer once; closing the dialog afterwards adds nothing.
function fdFinish(answer) {
  const resolve = FD.resolve;
  FD.resolve = null;
  closeDialog($('firings-dialog'), 'done');
  if (resolve) resolve(answer);
}

// A failed command ends the dialog; its text becomes the calibration's error.
function fdFail(error) {
  P.fitError = plainFileFault(error);
  fdFinish(null);
  renderBurn();
}

// Opens the dialog for the fit button's route: its command says whether the
// firings are for a validation or a calibration, its tip is the line under
// the title. preselected: samples paths to tick instead of the default
// choice. Answers the chosen firings loaded as traces, in the order ticked,
// or null.
export async function chooseFirings(route, preselected) {
  if (FD.resolve) fdFinish(null);
  FD.route = route && typeof route === 'object' ? route : null;
  try {
    FD.list = await invoke('firings_list', {});
  } catch (error) {
    FD.list = fdEmptyList(String(error));
  }
  if (!FD.list || typeof FD.list !== 'object') FD.list = fdEmptyList('');
  const screen = fdScreenPropellant();
  const known = fdFirings(FD.list).filter((f) => fdSelectable(f, screen)).map((f) => f.samples);
  FD.chosen = Array.isArray(preselected) && preselected.length
    ? preselected.filter((p, i) => known.includes(p) && preselected.indexOf(p) === i)
    : fdDefaultChoice(FD.list, screen);
  const answer = new Promise((resolve) => { FD.resolve = resolve; });
  fdRender();
  openDialog($('firings-dialog'));
  return answer;
}

// Answers what `command` loads, or fails the dialog with its refusal.
async function fdAnswerLoaded(command, args) {
  let traces;
  try {
    traces = await invoke(command, args);
  } catch (error) {
    fdFail(error);
    return;
  }
  fdFinish(Array.isArray(traces) && traces.length ? traces : null);
}

function fdGo() {
  if (FD.chosen.length) fdAnswerLoaded('load_traces', { paths: FD.chosen.slice() });
}

function initFirings() {
  const dialog = $('firings-dialog');
  if (!dialog) return;
  dialog.addEventListener('close', () => { if (FD.resolve) fdFinish(null); });
  $('firings-go').addEventListener('click', fdGo);
  $('firings-browse').addEventListener('click', () => { fdAnswerLoaded('open_test_traces', {}); });
}

registerPart('firings-choose', { bind: initFirings });
