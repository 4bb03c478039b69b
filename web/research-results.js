// Research results kept with the design, and the research model that goes
// with the chosen erosive method: the recipe checks of that model (eb-status),
// its description (eb-about), and the list of loaded results (rr-card) with the
// series the Burn page's thrust and pressure charts draw for them. Whether a
// result may be trusted comes from the native side's assessment, never from
// the page. Text from result files reaches the page only as text; a link only
// when its address is http or https.
import { fq, fqText, fqu } from './format.js';
import { $, cssVar, el, invoke } from './base.js';
import { registerPart } from './parts.js';
import { S, beforeChange, deepCopy, setDirty } from './design-state.js';
import { refreshBurnSteps, renderBurn } from './burn.js';
import { P } from './prediction-state.js';
import { eiSentence, eiWords } from './eb-checklist.js';
import { errorText } from './file-faults.js';
import { alertBox } from './files.js';

// Research state.
export const R = {
  models: [],                 // the research model cards, in order
  model: 'lenoir_robillard',  // the card id of the chosen method, or null
  eligibility: null,          // the recipe checks for `model`, or null
  assessments: [],            // one per result of `assessedFor`, in order
  assessedFor: null,          // the key of the research list the assessments judge
  key: null,                  // JSON text of what the eligibility and assessments belong to
  hidden: new Set(),          // result keys the user chose not to draw
  busy: false,
  error: null,                // the text of the last failed refresh, or null
  modelsLoading: null,        // the research_models call in flight
  message: null,              // the panel's line: why the last load failed
};

export const STATE_LABEL = {
  unavailable: 'Unavailable',
  research_only: 'Research only',
  validated_within_scope: 'Validated within stated scope',
  measured: 'Measured data',
};

export const STATE_TAG = {
  unavailable: 'unavailable',
  research_only: null,
  validated_within_scope: 'validated',
  measured: null,
};

const STATE_HELP = {
  unavailable: 'Its model or its data is missing, so it is not shown as a result.',
  research_only: 'A result whose predictive accuracy for this application has not been independently established.',
  validated_within_scope: 'Documented, reviewed evidence, and this design is inside the range it was validated for.',
  measured: 'Measured in a firing: evidence, not a prediction.',
};

// Results keep one colour each, after the baseline's; more are listed but not drawn.
const RESULT_COLORS = ['--series-2', '--series-3', '--series-4'];
const RESULT_COLOR_FALLBACK = { '--series-2': '#eb6834', '--series-3': '#23875a', '--series-4': '#8250c4' };
const DASH = { modeled: '7 4', measured: '2 3' };

const RR_OMBRANT_STEPS = 'To fill in recipe data: edit it in Ombrant (0.43.0 or later), press Add to Ketterly library on its Export page, then on the Design page press Change… on the Propellant card and pick it. Ketterly takes the new revision.';

// ---------------------------------------------------------------- pure parts

export function stateHelp(state) {
  return STATE_HELP[state] || '';
}

function rrPlural(n, one, many) {
  return n === 1 ? one : many;
}

function rrText(value) {
  return typeof value === 'string' ? value.trim() : '';
}

function rrCard(id) {
  return R.models.find((card) => card && card.id === id) || null;
}

// The card's name for a model id, else the id, else that there is none.
export function modelName(id) {
  const card = id ? rrCard(id) : null;
  if (card && card.name) return card.name;
  return rrText(id) || 'no model given';
}

// "{index}:{label}:{produced_on}"
function resultKey(index, result) {
  return index + ':' + String((result && result.label) || '') + ':' + String((result && result.produced_on) || '');
}

function stateOf(assessment) {
  return assessment && assessment.state ? assessment.state.state : null;
}

function seriesName(result, assessment) {
  const demo = result.demonstration ? 'DEMONSTRATION · ' : '';
  if (result.kind === 'measured') return demo + 'Measured: ' + result.label;
  return demo + 'Modeled: ' + result.label + ' · ' + modelName(result.model) + ' · ' + (STATE_LABEL[stateOf(assessment)] || '');
}

// The text of an applicability record: what is known of its range.
function applicabilityText(a) {
  a = a || {};
  const known = (v) => typeof v === 'number' && Number.isFinite(v);
  const parts = [];
  if (known(a.min_pressure) || known(a.max_pressure)) {
    // The unit goes after the upper bound; when only the lower one is known it carries it.
    const low = known(a.min_pressure) ? (known(a.max_pressure) ? fq('pressure', a.min_pressure) : fqu('pressure', a.min_pressure)) : 'any';
    parts.push('pressure ' + low + ' to ' + (known(a.max_pressure) ? fqu('pressure', a.max_pressure) : 'any'));
  }
  if (known(a.max_mass_flux)) parts.push('mass flux up to ' + fqu('flux', a.max_mass_flux));
  if (rrText(a.notes)) parts.push(rrText(a.notes));
  return parts.length ? parts.join(', ') : 'no range stated';
}

// What the burn law was fitted from, as facts; peakFlux is this design's, or null.
function fitText(fit, peakFlux) {
  fit = fit || {};
  const n = Number(fit.firings) || 0;
  if (n === 0) return 'No test firings came with this propellant, so there is nothing to compare its burn law\'s firings with.';
  const how = fit.burn_law === 'measured' ? 'with measured pressures'
    : fit.burn_law === 'estimated_from_kn' ? 'with pressures estimated from Kn, not measured'
      : '(Ombrant did not say whether the pressures were measured)';
  const here = typeof peakFlux === 'number' && Number.isFinite(peakFlux) ? ' This design peaks at ' + fqu('flux', peakFlux) + '.' : '';
  const firings = n + ' ' + rrPlural(n, 'firing', 'firings');
  const k = Number(fit.firings_with_flux) || 0;
  if (k === 0) {
    return 'The burn law comes from ' + firings + ' ' + how + '; their mass flux was not recorded (Ombrant 0.43.0 and later record it).' + here;
  }
  const range = fit.min_flux === fit.max_flux ? fqu('flux', fit.max_flux) : fq('flux', fit.min_flux) + ' to ' + fqu('flux', fit.max_flux);
  const part = k < n ? ' (recorded for ' + k + ' of them)' : '';
  return 'The burn law comes from ' + firings + ' ' + how + ', at peak port mass flux ' + range + part + '.' + here;
}

// How a result's propellant stands against the design's, or '' when nothing is known.
function matchText(match, result, design) {
  const revision = (p) => (p && p.revision != null ? String(p.revision) : '?');
  switch (match) {
    case 'same': return 'same propellant and revision as this design';
    case 'other_revision': return 'revision ' + revision(result && result.propellant) + '; this design uses revision ' + revision(design);
    case 'different': return 'a different propellant from this design\'s';
    case 'unknown': return 'cannot be matched to this design\'s propellant (no id)';
    default: return '';
  }
}

function propellantText(result, assessment, design) {
  const p = (result && result.propellant) || {};
  const parts = [rrText(p.name) || 'not named'];
  if (rrText(p.id)) parts.push('id ' + p.id);
  if (p.revision != null) parts.push('revision ' + p.revision);
  const match = matchText(assessment && assessment.propellant_match, result, design);
  return parts.join(' · ') + (match ? ' (' + match + ')' : '');
}

// The recipe checks in words, or null when there is nothing to say.
// model: the card id; eligibility: its answer; peakFlux: this design's.
function eligibilityWords(model, eligibility, peakFlux) {
  const checks = Array.isArray(eligibility.checks) ? eligibility.checks : [];
  const composition = checks.filter((c) => c && c.characterization);
  const kind = (c) => (c.status && c.status.kind) || '';
  // A caveat or an info row is usable: it is listed below, never counted missing.
  const missing = composition.filter((c) => kind(c) === 'missing' || kind(c) === 'invalid');
  const recorded = composition.filter((c) => kind(c) === 'satisfied').map((c) => c.label);
  const notes = checks.filter((c) => c && (kind(c) === 'caveat' || kind(c) === 'info')).map((c) => c.status.message).filter(Boolean);
  if (missing.length === 0 && recorded.length === 0 && notes.length === 0) return null;
  const n = missing.length;
  return {
    heading: n > 0
      ? String(model).replace(/_/g, ' ') + ': ' + n + ' ' + rrPlural(n, 'thing', 'things') + ' about the recipe ' + rrPlural(n, 'is', 'are') + ' not recorded.'
      : (recorded.length ? 'Everything this model family needs from the recipe is recorded.' : null),
    missing: missing.map((c) => (c.status && c.status.message) || c.label),
    steps: n > 0 ? RR_OMBRANT_STEPS : null,
    recorded: recorded.length ? 'Recorded: ' + recorded.join(', ') + '.' : null,
    notes,
    cautions: [...(Array.isArray(eligibility.cautions) ? eligibility.cautions : []), fitText(eligibility.fit, peakFlux)],
  };
}

// The results to draw on the thrust and pressure charts, in the design's
// order: assessed, available, not hidden, and three at most.
function researchSeries() {
  const results = (S.motor && Array.isArray(S.motor.research)) ? S.motor.research : [];
  const assessments = rrAssessments();
  const out = [];
  results.forEach((result, index) => {
    const assessment = assessments[index];
    if (!assessment || stateOf(assessment) === 'unavailable') return;
    if (R.hidden.has(resultKey(index, result)) || out.length >= RESULT_COLORS.length) return;
    out.push({
      index,
      style: { name: seriesName(result, assessment), color: rrColor(out.length), dash: result.kind === 'measured' ? DASH.measured : DASH.modeled },
    });
  });
  return out;
}

function rrColor(n) {
  const name = RESULT_COLORS[n];
  const value = globalThis.document && typeof getComputedStyle === 'function' ? cssVar(name) : '';
  return value || RESULT_COLOR_FALLBACK[name];
}

// Results are added, removed or put back by undo whole, never edited in place,
// so a list is told apart by which result objects it holds: writing out their
// traces at every drawing of the Burn page would cost more than the drawing.
const RR_IDENTITY = { ids: new WeakMap(), next: 1 };

export function researchListKey(list) {
  return (Array.isArray(list) ? list : []).map((result) => {
    if (!result || typeof result !== 'object') return '-';
    if (!RR_IDENTITY.ids.has(result)) RR_IDENTITY.ids.set(result, RR_IDENTITY.next++);
    return RR_IDENTITY.ids.get(result);
  }).join(',');
}

// The assessments, when they judge the research list the design holds now: a
// list that has changed since is not labelled from another list's answer.
function rrAssessments() {
  return R.assessedFor === researchListKey(S.motor && S.motor.research) ? R.assessments : [];
}

// An http or https address as a link that opens outside; anything else as text.
function rrLinkOrText(text) {
  const value = rrText(text);
  let url = null;
  try {
    url = /^https?:\/\//i.test(value) ? new URL(value) : null;
  } catch (_) {
    url = null;
  }
  if (url && (url.protocol === 'http:' || url.protocol === 'https:')) {
    return el('a', { href: url.href, target: '_blank', rel: 'noreferrer noopener', class: 'rr-out' }, value);
  }
  return document.createTextNode(value);
}

// ---------------------------------------------------------------- state

async function loadResearchModels() {
  if (R.models.length) return true;
  if (!R.modelsLoading) {
    R.modelsLoading = invoke('research_models').then(
      (list) => { R.models = (Array.isArray(list) ? list : []).filter((card) => card && typeof card.id === 'string'); },
      () => {},  // the next drawing asks again
    ).finally(() => { R.modelsLoading = null; });
  }
  await R.modelsLoading;
  return R.models.length > 0;
}

// Takes the card of the chosen method; without cards nothing can be told.
export function syncResearchModel() {
  if (!R.models.length) return;
  const card = P.method ? R.models.find((c) => c.code === P.method) : null;
  R.model = card ? card.id : null;
}

export function researchBaseline() {
  const s = S.sim && S.sim.summary;
  return s ? { peak_pressure: s.peak_pressure, avg_pressure: s.avg_pressure, peak_flux: s.peak_flux } : null;
}

// Asks again for the recipe checks and the assessments when what they belong
// to has changed; answers whether they did.
export async function refreshResearch() {
  if (!(await loadResearchModels())) return false;
  syncResearchModel();
  if (!S.motor) return false;
  const baseline = researchBaseline();
  const assessedFor = researchListKey(S.motor.research);
  const key = JSON.stringify([R.model, S.motor.propellant, assessedFor, baseline]);
  if (key === R.key || R.busy) return false;
  R.busy = true;
  const model = R.model;
  try {
    const [eligibility, assessments] = await Promise.all([
      model ? invoke('research_eligibility', { propellant: deepCopy(S.motor.propellant), model }) : null,
      invoke('research_assess', { motor: deepCopy(S.motor), baseline }),
    ]);
    R.eligibility = eligibility || null;
    R.assessments = Array.isArray(assessments) ? assessments : [];
    R.assessedFor = assessedFor;
    R.key = key;
    R.error = null;
    return true;
  } catch (error) {
    R.eligibility = null;
    R.key = null;
    R.error = errorText(error);
    renderEligibility();
    return false;
  } finally {
    R.busy = false;
  }
}

// ---------------------------------------------------------------- drawing

function rrCaution(text) {
  return el('p', { class: 'warn eb-caution' }, text);
}

// The recipe checks of the chosen method's research model.
function renderEligibility() {
  const box = $('eb-status');
  if (!box) return;
  if (!R.model) {
    box.replaceChildren();
    return;
  }
  const e = R.eligibility;
  if (!e || e.model !== R.model) {
    box.replaceChildren(R.error
      ? el('p', { class: 'error eb-error', role: 'alert' }, R.error)
      : el('p', { class: 'muted' }, 'Checking…'));
    return;
  }
  const s = S.sim && S.sim.summary;
  const words = eligibilityWords(R.model, e, s ? s.peak_flux : null);
  if (!words) {
    box.replaceChildren();
    return;
  }
  // The native texts name constants by their keys and write quantities in SI.
  const said = (text) => fqText(eiWords(text));
  const status = el('div', { class: 'eb-status-box' + (words.missing.length ? ' unavailable' : '') },
    words.heading ? el('p', { class: 'eb-status-head' }, words.heading) : null,
    words.missing.length > 0 ? el('ul', null, words.missing.map((m) => el('li', null, said(m)))) : null,
    words.steps ? el('p', null, words.steps) : null,
    words.recorded ? el('p', null, words.recorded) : null,
    words.notes.length > 0 ? el('ul', { class: 'muted eb-status-notes' }, words.notes.map((m) => el('li', null, said(m)))) : null);
  box.replaceChildren(status, ...words.cautions.map((c) => rrCaution(said(c))));
}

// The description of the chosen method's research model.
function renderModelAbout() {
  const box = $('eb-about');
  if (!box) return;
  const card = R.model ? rrCard(R.model) : null;
  if (!card) {
    const method = (P.methods || []).find((m) => m.code === P.method);
    box.replaceChildren(...(method ? [el('p', null, method.summary || ''), el('h4', null, 'Reference'), el('p', null, method.citation || '')] : []));
    return;
  }
  const list = (items) => el('ul', null, (Array.isArray(items) ? items : []).map((t) => el('li', null, fqText(t))));
  const project = (card.requirements || []).filter((r) => r && r.basis === 'project').map((r) => String(r.input).replace(/_/g, ' '));
  box.replaceChildren(
    el('p', null, card.summary || ''),
    el('p', null, el('b', null, 'In Ketterly: '), card.status === 'eps_implemented'
      ? 'Ketterly computes this method and can predict a motor with it. Its citation has not been compared with its paper, so it is unverified.'
      : 'documented only. Ketterly computes nothing with this model, and the requirement list below is a provisional reading rather than the model\'s own.'),
    el('h4', null, 'References'),
    el('ul', null, (card.references || []).map((ref) => el('li', null, ref.citation,
      ref.checked ? null : el('span', { class: 'muted' }, ' Citation not yet checked against the paper.')))),
    el('h4', null, 'Inputs it needs'),
    list(card.input_categories),
    project.length > 0 ? el('p', null, 'Required by this project rather than the published model: ' + project.join(', ') + '.') : null,
    el('h4', null, 'Limits'),
    list(card.limitations));
}

function rrSwatch(style) {
  const [dash, gap] = style.dash.split(' ').map(Number);
  return el('span', {
    class: 'rr-swatch', 'aria-hidden': 'true',
    style: 'background: repeating-linear-gradient(to right, ' + style.color + ' 0 ' + dash + 'px, transparent ' + dash + 'px ' + (dash + gap) + 'px)',
  });
}

function rrFact(term, ...value) {
  return [el('dt', null, term), el('dd', null, ...value)];
}

function rrItem(result, index, assessment, drawn) {
  const state = stateOf(assessment);
  const measured = result.kind === 'measured';
  const key = resultKey(index, result);
  const validation = result.validation;
  const evidence = validation && Array.isArray(validation.evidence) ? validation.evidence : [];
  const assumptions = Array.isArray(result.assumptions) ? result.assumptions.filter((a) => rrText(a)) : [];
  const reasons = assessment && assessment.state && Array.isArray(assessment.state.reasons) ? assessment.state.reasons : [];
  const produced = [rrText(result.produced_by), rrText(result.produced_on)].filter(Boolean).join(', ');
  const reviewed = validation
    ? (rrText(validation.reviewed_by) ? '; reviewed by ' + rrText(validation.reviewed_by) + (rrText(validation.reviewed_on) ? ', ' + rrText(validation.reviewed_on) : '') : '; not reviewed')
    : '';
  const facts = [
    rrFact('Model', measured ? 'None: measured data' : modelName(result.model)),
    rrFact('Propellant', propellantText(result, assessment, S.motor && S.motor.propellant)),
    rrFact('Produced', produced || 'not recorded'),
    rrFact('Source', rrText(result.source) ? rrLinkOrText(result.source) : 'not recorded'),
    rrFact('Assumptions', assumptions.length ? el('ul', null, assumptions.map((a) => el('li', null, a))) : 'none recorded'),
    rrFact('Uncertainty', rrText(result.uncertainty) || 'not stated'),
    rrFact('Evidence', evidence.length
      ? el('ul', null, evidence.map((e) => el('li', null, String(e.description || ''), rrText(e.reference) ? [' (', rrLinkOrText(e.reference), ')'] : null)))
      : 'none recorded'),
    validation ? rrFact('Validated for', applicabilityText(validation.applicability) + reviewed) : null,
    reasons.length ? rrFact(state === 'unavailable' ? 'Unavailable because' : 'Not validated because', el('ul', null, reasons.map((r) => el('li', null, r)))) : null,
  ];
  const hidden = R.hidden.has(key);
  let note = null;
  if (state === 'unavailable') note = 'Not drawn: unavailable.';
  else if (assessment && !drawn && !hidden) note = 'Not drawn: the charts show ' + RESULT_COLORS.length + ' results at most; hide another to show this one.';
  return el('li', { class: 'rr-item' + (result.demonstration ? ' demo' : ''), 'data-key': key },
    el('div', { class: 'rr-head' },
      drawn ? rrSwatch(drawn) : null,
      el('span', { class: 'rr-label' }, String(result.label || '')),
      el('span', { class: 'tag' }, measured ? 'Measured' : 'Modeled'),
      state && state !== 'measured' ? el('span', { class: 'tag rr-state' + (STATE_TAG[state] ? ' ' + STATE_TAG[state] : ''), title: stateHelp(state) }, STATE_LABEL[state] || state) : null),
    result.demonstration ? el('p', { class: 'warn rr-demo' }, 'DEMONSTRATION DATA: synthetic numbers for testing the display. Not a result.') : null,
    el('dl', { class: 'rr-facts' }, facts),
    el('div', { class: 'rr-actions' },
      el('label', { class: 'check', title: 'Draw this result on the thrust and pressure charts.' },
        el('input', {
          type: 'checkbox', checked: !hidden, disabled: state === 'unavailable',
          onchange: (event) => {
            if (event.target.checked) R.hidden.delete(key);
            else R.hidden.add(key);
            renderBurn();
          },
        }), ' Show on charts'),
      el('button', { type: 'button', class: 'small', title: 'Remove this result from the design. Undo with Ctrl+Z.', onclick: () => removeResearchResult(index) }, 'Remove'),
      note ? el('span', { class: 'muted rr-note' }, note) : null));
}

// The loaded results, in the design's order.
function renderResultList() {
  refreshBurnSteps();
  const list = $('rr-list');
  if (!list) return;
  const results = (S.motor && Array.isArray(S.motor.research)) ? S.motor.research : [];
  const empty = $('rr-empty');
  if (empty) empty.hidden = results.length > 0;
  const msg = $('rr-msg');
  if (msg) {
    msg.hidden = !R.message;
    msg.textContent = R.message || '';
  }
  const assessments = rrAssessments();
  const drawn = new Map(researchSeries().map((s) => [s.index, s.style]));
  list.replaceChildren(...results.map((result, index) => rrItem(result || {}, index, assessments[index], drawn.get(index) || null)));
}

// Draws the recipe checks, the model description and the result list.
export function rrRender() {
  renderEligibility();
  renderModelAbout();
  renderResultList();
}

// While the Burn page draws: draw, then ask again when something changed and
// draw the page once more with the answer.
function rrDrawOnBurnPage() {
  rrRender();
  refreshResearch().then((changed) => {
    const view = $('view-burn');
    if (changed && view && !view.hidden) renderBurn();
  });
}

// ---------------------------------------------------------------- actions

async function loadResearchResult() {
  let result;
  try {
    result = await invoke('open_research_result');
  } catch (error) {
    R.message = eiSentence(errorText(error));
    renderResultList();
    await alertBox('Could not open the research result', R.message);
    return;
  }
  R.message = null;
  if (result == null || !S.motor) {
    renderResultList();
    return;
  }
  beforeChange(null);
  if (!Array.isArray(S.motor.research)) S.motor.research = [];
  S.motor.research.push(result);
  setDirty(true);
  renderBurn();
}

function removeResearchResult(index) {
  const results = S.motor && S.motor.research;
  if (!Array.isArray(results) || index < 0 || index >= results.length) return;
  beforeChange(null);
  results.splice(index, 1);
  setDirty(true);
  renderBurn();
}

function bindResearchResults() {
  const load = $('rr-load');
  if (load && !load.dataset.bound) {
    load.dataset.bound = '1';
    load.addEventListener('click', () => loadResearchResult());
  }
  // The method's card changes with the method: its checks and description follow.
  const method = $('eb-method');
  if (method && !method.dataset.researchBound) {
    method.dataset.researchBound = '1';
    method.addEventListener('change', () => rrDrawOnBurnPage());
  }
}

// Another design: its results are judged afresh and none is hidden.
function forgetResearch() {
  R.key = null;
  R.assessments = [];
  R.assessedFor = null;
  R.hidden.clear();
  R.message = null;
}

registerPart('research-results', {
  view: 'burn',
  bind: bindResearchResults,
  loaded: forgetResearch,
  // The recipe checks name constants as the checklist does.
  checklistAnswered: () => renderEligibility(),
  researchSeries,
});
