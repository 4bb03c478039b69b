// The Propellant page: the design's own propellant, edited in place in
// S.motor.propellant (SI): its burn rate by pressure range with a log-log
// chart, the propellant and its exhaust with three tiles, the composition
// Ombrant sent, and the Design page's propellant card. The library, the
// picker and propellant files are prop-library.js.
import { U, aFromDisp, aToDisp, fromDisp, toDisp } from './units.js';
import { MISSING_TEXT, fmt, fq, fqu, inputNum, setInput } from './format.js';
import { $, cssVar, el, invoke, setTextOf } from './base.js';
import { registerPart, tellParts } from './parts.js';
import { S, beforeChange, changed, deepCopy, setDirty } from './design-state.js';
import { lineChart } from './chart.js';
import { BkSteps } from './steps.js';
import { StepWords } from './step-words.js';
import { currentView, showView } from './shell.js';
import { efficiencyFromPercent } from './nozzle-limits.js';
import { tile } from './results.js';
import { designProp, propTabs } from './propellant-record.js';
import { LIB, drawLibrary, renderLibrary, renderLibraryAdd } from './prop-library.js';
import { cancelLater, later } from './timers.js';

// A range with an upper limit this high or higher has none; "no limit" is stored as NO_LIMIT_PA.
const OPEN_ENDED_PA = 1e8;
const NO_LIMIT_PA = 1e9;
// The chart never starts below CHART_FLOOR_PA; a range from 0 counts as starting at ZERO_START_PA.
const CHART_FLOOR_PA = 0.3e6;
const ZERO_START_PA = 0.5e6;
const CHART_POINTS = 61;
const RATE_CHART_HEIGHT = 280;
// "Add range" on an open-ended range splits no lower than this.
const SPLIT_MIN_PA = 5e6;
const GAS_CONSTANT = 8314.462618;  // J/(kmol·K)
// The engine's laws are brought in line with the ranges this long after the last edit.
const LAWS_DELAY_MS = 300;

// The pending call that brings the laws in line; `seq` counts edits, so an answer to an older one is dropped.
const PROP_EDIT = { timer: null, seq: 0 };

// ---------------------------------------------------------------------------
// The propellant's numbers.

function isOpenEnded(tab) {
  return !(tab.max_pressure < OPEN_ENDED_PA);
}

// The ideal c* (m/s): the propellant's own when set, else from k, M and Tc.
function idealCstar(p) {
  if (Number.isFinite(p.cstar) && p.cstar !== 0) return p.cstar;
  const k = p.gamma;
  const R = GAS_CONSTANT / p.molar_mass;
  return Math.sqrt(k * R * p.chamber_t) / (k * Math.sqrt(Math.pow(2 / (k + 1), (k + 1) / (k - 1))));
}

function deliveredCstar(p) {
  return idealCstar(p) * (Number.isFinite(p.cstar_efficiency) ? p.cstar_efficiency : 1);
}

// The range that applies at pressure P (Pa): the first that holds it, else the first.
function rangeAt(tabs, P) {
  return tabs.find((t) => t.min_pressure <= P && P <= t.max_pressure) || tabs[0] || null;
}

function burnRate(tabs, P) {
  const tab = rangeAt(tabs, P);
  return tab ? tab.a * Math.pow(P, tab.n) : NaN;
}

// Where the propellant came from, in words, or ''.
function propOrigin(p) {
  if (!p) return '';
  const from = p.edited_from;
  if (from) return 'Edited copy of ' + (from.name || '') + (from.revision != null ? ' revision ' + from.revision : '');
  if (p.source) return 'From ' + p.source + (p.revision != null ? ', revision ' + p.revision : '');
  return '';
}

// A published propellant whose numbers change here is no longer that
// revision: it remembers where it came from and loses Ombrant's id.
function markEditedCopy(p) {
  if (!p || !p.id) return false;
  p.edited_from = { id: p.id, revision: p.revision != null ? p.revision : null, name: p.name };
  delete p.id;
  delete p.revision;
  return true;
}

// The pressure a "To" box holds: empty, zero or negative is no upper limit.
// Null for text that is not a number.
function toPressureFromShown(text) {
  const t = String(text).trim();
  if (t === '') return NO_LIMIT_PA;
  const v = Number(t);
  if (!Number.isFinite(v)) return null;
  return v <= 0 ? NO_LIMIT_PA : fromDisp('pressure', v);
}

// "Add range": a copy of the last range's law from where it ends, or, when it
// has no end, from twice its start (5 MPa at least), closing it there.
function addRange(tabs) {
  const last = tabs[tabs.length - 1];
  if (!last) return tabs;
  let start;
  if (isOpenEnded(last)) {
    start = Math.max(2 * last.min_pressure, SPLIT_MIN_PA);
    last.max_pressure = start;
  } else {
    start = last.max_pressure;
  }
  tabs.push({ a: last.a, n: last.n, min_pressure: start, max_pressure: NO_LIMIT_PA });
  return tabs;
}

// The a box keeps its number when n changes: the a shown with the old n is
// read with the new one.
function setExponentKeepingShownA(tab, n, shownA) {
  const shown = Number.isFinite(shownA) ? shownA : aToDisp(tab.a, tab.n);
  tab.n = n;
  tab.a = aFromDisp(shown, n);
  return tab;
}

// The pressures the chart spans (Pa), from the ranges, the test firings and the design's limit.
function rateChartSpan(p, limitPa) {
  const tests = (p && Array.isArray(p.tests)) ? p.tests : [];
  const tabs = propTabs(p);
  const starts = [...tabs.map((t) => (t.min_pressure > 0 ? t.min_pressure : ZERO_START_PA)), ...tests.map((t) => 0.7 * t.pressure)];
  const lo = Math.max(CHART_FLOOR_PA, starts.length ? Math.min(...starts) : ZERO_START_PA);
  const ends = [...tabs.filter((t) => !isOpenEnded(t)).map((t) => t.max_pressure), ...tests.map((t) => 1.3 * t.pressure)];
  if (limitPa > 0) ends.push(1.2 * limitPa);
  let hi = ends.length ? Math.max(...ends) : 10 * lo;
  if (!(hi > lo)) hi = 10 * lo;
  return { lo, hi };
}

// The chart's curve in SI: [pressure, rate] at CHART_POINTS pressures spaced geometrically.
function rateCurve(p, limitPa) {
  const { lo, hi } = rateChartSpan(p, limitPa);
  const tabs = propTabs(p);
  const points = [];
  for (let i = 0; i < CHART_POINTS; i++) {
    const P = lo * Math.pow(hi / lo, i / (CHART_POINTS - 1));
    points.push([P, burnRate(tabs, P)]);
  }
  return points;
}

function testsNote(tests) {
  const list = Array.isArray(tests) ? tests : [];
  if (!list.length) {
    return 'No test firings came with this propellant. Fit the burn rate from your firings in Ombrant and press Add to Ketterly library to bring them across.';
  }
  let text = StepWords.count(list.length, 'test firing') + ' came with this propellant';
  const fluxes = list.map((t) => t.mass_flux).filter((f) => Number.isFinite(f));
  if (fluxes.length) {
    text += ', at peak port mass flux ' + fq('flux', Math.min(...fluxes)) + ' to ' + fqu('flux', Math.max(...fluxes));
    if (fluxes.length < list.length) text += ' (recorded for ' + fluxes.length + ')';
  }
  return text + '.';
}

// The coefficient in the a box: the display unit, five significant digits.
function shownA(tab) {
  const v = aToDisp(tab.a, tab.n);
  return Number.isFinite(v) ? String(Number(v.toPrecision(5))) : '';
}

function exponentsText(p) {
  return propTabs(p).map((t) => fmt(t.n, 3));
}

// The burn law in one line, for the Design page's card.
function lawLine(p) {
  const tabs = propTabs(p);
  if (tabs.length === 1) {
    return 'r = a·Pⁿ: a ' + fmt(aToDisp(tabs[0].a, tabs[0].n), U('a').d) + ' ' + U('a').u + ', n ' + fmt(tabs[0].n, 3);
  }
  return 'r = a·Pⁿ: n ' + exponentsText(p).join(' / ') + ' over ' + tabs.length + ' pressure ranges';
}

function firingsText(p) {
  const count = (p && Array.isArray(p.tests)) ? p.tests.length : 0;
  return count ? StepWords.count(count, 'test firing') : 'no test firings';
}

// The muted line of the Design page's card: origin, revision, firings.
function designPropFacts(p) {
  const edited = Boolean(p.edited_from);
  let origin = 'Typed in';
  if (edited) origin = propOrigin(p);
  else if (p.source) origin = 'From ' + p.source;
  return [origin, !edited && p.revision != null ? 'revision ' + p.revision : '', firingsText(p)].filter(Boolean).join(' · ');
}

function editedCopyTitle(p) {
  const from = p.edited_from || {};
  return 'Its numbers were changed in Ketterly after it came from Ombrant, so it is no longer ' + (from.name || '') +
    (from.revision != null ? ' revision ' + from.revision : '') + '. Results from it cannot be sent to Ombrant.';
}

// ---------------------------------------------------------------------------
// Composition words.

const SIZE_BASIS_WORDS = {
  user: 'typed in by the user',
  nominal: 'maker\'s grade figure',
  inferred: 'read from the label: a guess',
  unrecorded: 'no size recorded',
  unknown: 'basis not recognised',
};

const BONDING_WORDS = {
  present: 'Present',
  none: 'None (recorded as none)',
  unrecorded: 'Not recorded: nobody said whether there is one',
  unknown: 'Not recognised',
};

const BURN_LAW_WORDS = {
  estimated_from_kn: 'Firing pressures estimated from Kn, not measured',
  measured: 'Firing pressures measured',
};

const INGREDIENT_DATA_WORDS = {
  library_and_custom: 'Library, plus the user\'s own ingredient properties',
  library: 'Published library',
};

function wordsFor(table, code) {
  return Object.prototype.hasOwnProperty.call(table, code) ? table[code] : String(code);
}

function gradeText(grade) {
  let text = fmt(grade.percent, 1) + '% ' + (grade.label || '');
  const basis = grade.size_basis != null ? wordsFor(SIZE_BASIS_WORDS, grade.size_basis) : '';
  if (Number.isFinite(grade.microns)) text += ' · ' + fmt(grade.microns, 0) + ' µm, ' + basis;
  else if (basis) text += ' · ' + basis;
  return text;
}

// The facts under the composition table, as [label, text] pairs.
function compositionFacts(p) {
  const comp = p.composition || {};
  const binder = comp.binder && comp.binder.ingredient
    ? comp.binder.ingredient + (comp.binder.confirmed === false ? ' (picked by Ombrant; not confirmed)' : '')
    : 'Not named';
  const agent = comp.bonding_agent || {};
  const facts = [
    ['Binder', binder],
    ['Bonding agent', wordsFor(BONDING_WORDS, agent.status || 'unrecorded') + (agent.ingredient ? ': ' + agent.ingredient : '')],
  ];
  if (p.provenance) {
    const prov = p.provenance;
    facts.push(['Burn law', prov.burn_law ? wordsFor(BURN_LAW_WORDS, prov.burn_law) : 'Not stated']);
    facts.push(['Ingredient data', prov.ingredient_data ? wordsFor(INGREDIENT_DATA_WORDS, prov.ingredient_data) : 'Not stated']);
  }
  return facts;
}

function compositionIngredients(p) {
  const comp = p && p.composition;
  return comp && Array.isArray(comp.ingredients) ? comp.ingredients : [];
}

// ---------------------------------------------------------------------------
// Drawing.

function pressureLimit() {
  const limits = S.motor && S.motor.limits;
  return limits ? limits.max_pressure : NaN;
}

function propRow(tab, i, count) {
  const cell = (col, value, extra = {}) => el('td', null, el('input', {
    type: 'number', step: 'any', 'data-i': i, 'data-col': col, value, 'aria-label': extra.label, placeholder: extra.placeholder, title: extra.title,
  }));
  const P = (v) => inputNum(toDisp('pressure', v), U('pressure').d);
  return el('tr', null,
    cell('a', shownA(tab), { label: 'a of range ' + (i + 1), title: 'The coefficient a, in ' + U('a').u + '.' }),
    cell('n', inputNum(tab.n, 3), { label: 'n of range ' + (i + 1), title: 'The pressure exponent n. Changing it keeps the a shown here.' }),
    cell('from', P(tab.min_pressure), { label: 'From, range ' + (i + 1), title: 'The lowest pressure of this range.' }),
    cell('to', isOpenEnded(tab) ? '' : P(tab.max_pressure), { label: 'To, range ' + (i + 1), placeholder: 'any',
      title: 'The highest pressure of this range. Empty for no upper limit.' }),
    el('td', null, count > 1 ? el('button', { type: 'button', class: 'small', 'data-remove': i, title: 'Remove this pressure range.' }, '✕') : null));
}

function renderTabsTable(p) {
  const table = $('tabs-table');
  if (!table) return;
  const head = $('tabs-a-head');
  if (head) head.textContent = 'a (' + U('a').u + ')';
  const tabs = propTabs(p);
  table.tBodies[0].replaceChildren(...tabs.map((tab, i) => propRow(tab, i, tabs.length)));
}

function renderRateChart(p) {
  const box = $('chart-rate');
  if (!box) return;
  const limit = pressureLimit();
  const curve = rateCurve(p, limit).map(([P, r]) => [toDisp('pressure', P), toDisp('rate', r)]);
  const tests = (Array.isArray(p.tests) ? p.tests : []).map((t) => [toDisp('pressure', t.pressure), toDisp('rate', t.rate)]);
  const series = [{ name: 'r = a·Pⁿ', color: cssVar('--series-1'), points: curve }];
  if (tests.length) series.push({ name: 'Test firings', color: cssVar('--series-2'), points: tests, marks: true });
  lineChart(box, {
    height: RATE_CHART_HEIGHT,
    logX: true,
    logY: true,
    xLabel: 'Chamber pressure (' + U('pressure').u + ')',
    yLabel: 'Burn rate (' + U('rate').u + ')',
    fmtX: (x) => fmt(x, U('pressure').d),
    fmtY: (y) => fmt(y, U('rate').d),
    series,
  });
}

function propTiles(p) {
  const P = pressureLimit();
  const tab = rangeAt(propTabs(p), P);
  const dc = deliveredCstar(p);
  const eff = Number.isFinite(p.cstar_efficiency) ? p.cstar_efficiency : 1;
  const rate = tab ? tab.a * Math.pow(P, tab.n) : NaN;
  const kn = tab ? Math.pow(P, 1 - tab.n) / (p.density * tab.a * dc) : NaN;
  return [
    tile('Delivered c*', fq('vel', dc), U('vel').u, fmt(eff * 100, 0) + '% of ideal'),
    tile('Burn rate at the pressure limit', fq('rate', rate), U('rate').u, 'at ' + fqu('pressure', P)),
    tile('Kn at the pressure limit', fmt(kn, 0), null, 'the most Kn the casing allows'),
  ];
}

function fillText(id, text) {
  const box = $(id);
  if (box && document.activeElement !== box && box.value !== text) box.value = text;
}

// rebuild: draw the burn-rate table again (after a load, an undo, a range
// added or removed); otherwise it is kept, so the box being typed in stays.
export function renderPropellant(rebuild = false) {
  if (!globalThis.document) return;
  const p = designProp();
  if (!p) return;
  fillText('prop-name', p.name || '');
  fillText('prop-notes', p.notes || '');
  const cstar = $('prop-cstar');
  if (cstar && document.activeElement !== cstar) cstar.value = Number.isFinite(p.cstar) && p.cstar > 0 ? inputNum(toDisp('vel', p.cstar), U('vel').d) : '';
  setInput($('prop-density'), 'density', p.density);
  setInput($('prop-eff'), null, (Number.isFinite(p.cstar_efficiency) ? p.cstar_efficiency : 1) * 100);
  setInput($('prop-gamma'), null, p.gamma);
  setInput($('prop-mm'), null, p.molar_mass);
  setInput($('prop-tc'), 'temp', p.chamber_t);
  const origin = propOrigin(p);
  setTextOf('prop-source', origin ? origin + '.' : '');
  const table = $('tabs-table');
  if (table && (rebuild || table.tBodies[0].rows.length === 0)) renderTabsTable(p);
  renderRateChart(p);
  setTextOf('tests-note', testsNote(p.tests));
  const tiles = $('prop-tiles');
  if (tiles) tiles.replaceChildren(...propTiles(p));
  renderComposition();
  renderDesignProp();
  renderLibraryAdd();
  refreshPropSteps();
}

function renderComposition() {
  const box = $('comp-body');
  const p = designProp();
  if (!box || !p) return;
  const ingredients = compositionIngredients(p);
  if (!ingredients.length) {
    box.replaceChildren(el('div', { class: 'empty-state' }, el('b', null, 'No composition with this propellant'),
      el('p', null, 'Ombrant 0.43.0 and later send what the propellant is made of: ingredients, AP grades and particle sizes, binder and bonding agent. Publish the propellant again from Ombrant\'s Export page, then pick it with Change… on the Design page.')));
    return;
  }
  const basis = p.composition.basis === 'mass_percent' ? 'Mass %' : String(p.composition.basis || '');
  const rows = ingredients.map((ing) => {
    const grades = Array.isArray(ing.grades) ? ing.grades : [];
    return el('tr', null,
      el('td', null, ing.name || '', ing.custom ? el('span', { class: 'tag' }, 'Custom') : null,
        grades.length ? el('ul', { class: 'grades' }, grades.map((g) => el('li', null, gradeText(g)))) : null,
        ing.grades_complete === false ? el('div', { class: 'warn-text' }, 'Grade fractions do not add to 100%.') : null),
      el('td', { class: 'num' }, fmt(ing.percent, 1)),
      el('td', null, ing.role === 'other' ? 'not classed' : String(ing.role || '')));
  });
  const table = el('table', { class: 'comp-table' },
    el('thead', null, el('tr', null, el('th', null, 'Ingredient'), el('th', null, basis), el('th', null, 'Role'))),
    el('tbody', null, rows));
  const facts = el('dl', { class: 'comp-facts' }, compositionFacts(p).map(([k, v]) => [el('dt', null, k), el('dd', null, v)]));
  const foot = el('p', { class: 'muted' }, (propOrigin(p) || 'From Ombrant') + '. Grade percentages are of their own ingredient. Change the composition in Ombrant, not here.');
  box.replaceChildren(table, facts, foot);
}

export function renderDesignProp() {
  const box = $('dp-body');
  const p = designProp();
  if (!box || !p) return;
  const name = el('a', { href: '#', class: 'link dp-name', title: 'Open the Propellant page.', onclick: (event) => {
    event.preventDefault();
    showView('propellant');
  } }, p.name || 'Unnamed propellant');
  const tags = [];
  if (p.source === 'Ketterly example') tags.push(el('span', { class: 'tag' }, 'Example'));
  if (p.edited_from) tags.push(el('span', { class: 'tag warn', title: editedCopyTitle(p) }, 'Edited copy'));
  box.replaceChildren(
    el('div', { class: 'dp-title' }, name, ' ', tags),
    el('div', null, lawLine(p)),
    el('div', null, fqu('density', p.density) + ' · delivered c* ' + fqu('vel', deliveredCstar(p))),
    el('div', { class: 'muted' }, designPropFacts(p)));
}

// ---------------------------------------------------------------------------
// The parts of the page.

let propSteps = null;

function propStepFacts() {
  const p = designProp() || {};
  const ready = Boolean(p.tabs);
  return {
    library: LIB ? (LIB.entries || []).length : null,
    ranges: propTabs(p).length,
    exponents: exponentsText(p),
    tests: Array.isArray(p.tests) ? p.tests.length : 0,
    density: ready ? fqu('density', p.density) : MISSING_TEXT,
    cstar: ready ? fqu('vel', deliveredCstar(p)) : MISSING_TEXT,
    ingredients: compositionIngredients(p).length,
    origin: propOrigin(p),
  };
}

export function refreshPropSteps() {
  if (propSteps) propSteps.refresh();
}

// ---------------------------------------------------------------------------
// Editing.

// After a change of the propellant's numbers: it becomes an edited copy, and
// the engine's laws are brought in line with the ranges once typing pauses.
function propMarkEdited() {
  const p = designProp();
  if (!p) return;
  markEditedCopy(p);
  const seq = ++PROP_EDIT.seq;
  cancelLater(PROP_EDIT.timer);
  PROP_EDIT.timer = later(() => {
    PROP_EDIT.timer = null;
    return bringLawsInLine(p, seq);
  }, LAWS_DELAY_MS);
  tellParts('propellantEdited');
}

async function bringLawsInLine(p, seq) {
  if (!Array.isArray(p.burn_rate_laws)) return;
  const tabs = JSON.stringify(p.tabs);
  let answer;
  try {
    answer = await invoke('propellant_edited', { propellant: deepCopy(p) });
  } catch (_) {
    return;  // the engine reads the law from a and n either way
  }
  if (seq !== PROP_EDIT.seq || designProp() !== p || JSON.stringify(p.tabs) !== tabs) return;
  const laws = answer && Array.isArray(answer.burn_rate_laws) ? answer.burn_rate_laws : [];
  if (laws.length) p.burn_rate_laws = laws;
  else delete p.burn_rate_laws;
}

function propChanged(rebuild = false) {
  propMarkEdited();
  changed();
  renderPropellant(rebuild);
}

// A number box of the propellant: text that is not a number is ignored.
function bindPropNumber(id, store) {
  const box = $(id);
  if (!box) return;
  box.addEventListener('input', () => {
    const text = box.value.trim();
    const v = text === '' ? NaN : Number(text);
    if (!Number.isFinite(v) || !designProp()) return;
    beforeChange(id);
    store(designProp(), v);
    propChanged();
  });
}

function bindPropText(id, key) {
  const box = $(id);
  if (!box) return;
  box.addEventListener('input', () => {
    const p = designProp();
    if (!p) return;
    beforeChange(id);
    p[key] = box.value;
    setDirty(true);
    renderDesignProp();
  });
}

function onTabInput(event) {
  const box = event.target;
  const p = designProp();
  if (!p || !box.dataset || box.dataset.col == null) return;
  const i = Number(box.dataset.i);
  const tab = propTabs(p)[i];
  if (!tab) return;
  const col = box.dataset.col;
  const text = box.value.trim();
  const v = text === '' ? NaN : Number(text);
  let store;
  if (col === 'a') {
    if (!(v > 0)) return;
    store = () => { tab.a = aFromDisp(v, tab.n); };
  } else if (col === 'n') {
    if (!Number.isFinite(v)) return;
    const aBox = box.closest('tr').querySelector('input[data-col="a"]');
    const a = aBox ? Number(aBox.value) : NaN;
    store = () => setExponentKeepingShownA(tab, v, a);
  } else if (col === 'from') {
    if (!(v >= 0)) return;
    store = () => { tab.min_pressure = fromDisp('pressure', v); };
  } else if (col === 'to') {
    const P = toPressureFromShown(text);
    if (P == null) return;
    store = () => { tab.max_pressure = P; };
  } else {
    return;
  }
  beforeChange('tab-' + i + '-' + col);
  store();
  propChanged();
}

function onTabClick(event) {
  const button = event.target.closest && event.target.closest('button[data-remove]');
  const p = designProp();
  if (!button || !p || propTabs(p).length < 2) return;
  beforeChange();
  p.tabs.splice(Number(button.dataset.remove), 1);
  propChanged(true);
}

function bindPropellant() {
  if (!globalThis.document || !document.body || document.body.dataset.propellantBound) return;
  document.body.dataset.propellantBound = '1';
  bindPropText('prop-name', 'name');
  bindPropText('prop-notes', 'notes');
  bindPropNumber('prop-density', (p, v) => { p.density = fromDisp('density', v); });
  bindPropNumber('prop-eff', (p, v) => { p.cstar_efficiency = efficiencyFromPercent(v); });
  bindPropNumber('prop-gamma', (p, v) => { p.gamma = v; });
  bindPropNumber('prop-mm', (p, v) => { p.molar_mass = v; });
  bindPropNumber('prop-tc', (p, v) => { p.chamber_t = fromDisp('temp', v); });
  const cstar = $('prop-cstar');
  if (cstar) {
    // Blank, zero or negative: no ideal c* of its own, worked out from k, M and Tc.
    cstar.addEventListener('input', () => {
      const p = designProp();
      const text = cstar.value.trim();
      const v = text === '' ? 0 : Number(text);
      if (!p || !Number.isFinite(v)) return;
      beforeChange('prop-cstar');
      p.cstar = v > 0 ? fromDisp('vel', v) : null;
      propChanged();
    });
  }
  // A clamped efficiency shows what was kept once the box is left.
  const eff = $('prop-eff');
  if (eff) eff.addEventListener('change', () => { const p = designProp(); if (p) eff.value = inputNum(p.cstar_efficiency * 100, 0); });
  const table = $('tabs-table');
  if (table) {
    table.addEventListener('input', onTabInput);
    table.addEventListener('click', onTabClick);
  }
  const add = $('tab-add');
  if (add) {
    add.addEventListener('click', () => {
      const p = designProp();
      if (!p || !propTabs(p).length) return;
      beforeChange();
      addRange(p.tabs);
      propChanged(true);
    });
  }
  if ($('prop-stepbar')) {
    propSteps = BkSteps.page({
      bar: 'prop-stepbar',
      prefix: 'prop-step',
      label: 'The four parts of the Propellant page',
      open: [1, 2, 3],
      read: () => StepWords.propellant(propStepFacts()),
      // A chart drawn while its part was folded has no width.
      onopen: (id) => { if (id === 2 && currentView() === 'propellant') renderPropellant(false); },
    });
  }
}

registerPart('propellant', {
  view: 'propellant',
  bind: bindPropellant,
  // The Design page's propellant card, then this page.
  render: () => {
    renderDesignProp();
    renderPropellant(true);
  },
  // Opened, the page reads the library's folder; drawn again in view (an
  // undo, another design, a unit change) it draws the listing it has, which
  // marks the propellant now in use.
  shown: (again) => {
    renderPropellant(false);
    if (again) drawLibrary();
    else renderLibrary();
  },
  resized: () => { if (currentView() === 'propellant') renderPropellant(false); },
  libraryRead: refreshPropSteps,
});
