import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadScripts, plain } from './scripts.mjs';
import { loadIndex, answeringBridge as bridge } from './page.mjs';

const SCRIPTS = ['units.js', 'format.js', 'base.js', 'design-state.js', 'research-results.js'];
const pure = (units = 'si') => loadScripts(SCRIPTS, { storage: { 'ketterly-units': units } }).get;
const call = (get, fn, ...args) => plain(get(`${fn}(${args.map((a) => JSON.stringify(a)).join(', ')})`));

// ---- Answers in the form the native side writes them. ----

const CARDS = [
  { id: 'lenoir_robillard', code: 'M-LR', name: 'Lenoir–Robillard', summary: 'A heat-transfer term.', status: 'eps_implemented',
    references: [{ citation: 'Lenoir and Robillard, 1957.', checked: false }], input_categories: ['The burn law'],
    requirements: [{ input: 'burn_law', basis: 'published' }], limitations: ['Two fitted constants.'] },
  { id: 'king', code: 'M-KG', name: 'King', summary: 'A flame-structure model.', status: 'documented_only',
    references: [{ citation: 'King, 1979.', checked: false }, { citation: 'King, 1993.', checked: true }],
    input_categories: ['Composition', 'Flame structure'],
    requirements: [{ input: 'burn_law', basis: 'published' }, { input: 'bonding_agent_status', basis: 'project' }, { input: 'binder_identity', basis: 'project' }],
    limitations: ['AP composites only.', 'Ketterly computes nothing for King.'] },
  { id: 'mukunda_paul', code: 'M-MP', name: 'Mukunda–Paul', summary: 'One curve for many propellants.', status: 'eps_implemented',
    references: [{ citation: 'Mukunda and Paul, 1997.', checked: false }], input_categories: ['Gas viscosity'],
    requirements: [{ input: 'gas_viscosity', basis: 'published' }], limitations: ['A trend, not a measurement.'] },
];

const METHODS = [
  { code: 'M-SRV', name: 'Saint-Robert/Vieille (no erosive model)', computes: true, summary: 'The propellant\'s own burn law.', citation: 'Vieille, 1893.' },
  { code: 'M-KG', name: 'King', computes: false, summary: 'Provisional.', citation: 'King, 1979.' },
  { code: 'M-MP', name: 'Mukunda–Paul', computes: true, summary: 'Correlation.', citation: 'Mukunda and Paul, 1997.' },
];

function check(input, label, kind, message, characterization = true) {
  return { input, basis: 'published', characterization, label, status: kind === 'satisfied' ? { kind } : { kind, message } };
}

const FIT_ONE = { firings: 1, firings_with_flux: 1, min_flux: 420, max_flux: 420, burn_law: 'measured' };

function kingEligibility() {
  return {
    model: 'king', availability: 'characterization_missing',
    checks: [
      check('burn_law', 'Burn law (a and n)', 'satisfied'),
      check('ap_size_distribution', 'AP particle-size distribution', 'missing', 'AP particle-size distribution missing.'),
      check('binder_identity', 'Binder identity', 'invalid', 'The binder was picked by Ombrant.'),
      check('model_constants', 'Model constants', 'info', 'King is provisional.', false),
    ],
    cautions: ['The burn law was fitted from firings without separating any erosive burning in them.'],
    fit: FIT_ONE, can_compute: false,
  };
}

function mpEligibility() {
  return {
    model: 'mukunda_paul', availability: 'inputs_complete',
    checks: [check('burn_law', 'Burn law (a and n)', 'satisfied'), check('density', 'Propellant density', 'satisfied'), check('gas_viscosity', 'Gas viscosity in the chamber', 'caveat', 'The viscosity is estimated.')],
    cautions: [], fit: { firings: 0, firings_with_flux: 0, min_flux: null, max_flux: null, burn_law: null }, can_compute: true,
  };
}

function result(label, extra = {}) {
  return { label, kind: 'modeled', model: 'lenoir_robillard', demonstration: false, propellant: { id: 'bkp_1', revision: 8, name: 'Wimpy Red' },
    produced_by: '', produced_on: '', source: '', assumptions: [], uncertainty: '', validation: null,
    thrust: [[0, 10], [1, 20]], pressure: [], along_core: null, ...extra };
}

const assessed = (state, match = 'same', reasons = []) => ({ state: { state, reasons }, propellant_match: match });

// ---- The parts that need no page. ----

test('the applicability of a validation in words, with the unit after the upper bound', () => {
  const get = pure();
  const cases = [
    [{ min_pressure: 2e6, max_pressure: 7e6, max_mass_flux: null, notes: '' }, 'pressure 2.00 to 7.00 MPa'],
    [{ max_pressure: 12e6, notes: 'up to 12 MPa' }, 'pressure any to 12.00 MPa, up to 12 MPa'],
    [{ min_pressure: 2e6 }, 'pressure 2.00 MPa to any'],
    [{ max_mass_flux: 650, notes: 'dry grains' }, 'mass flux up to 650 kg/m²·s, dry grains'],
    [{ min_pressure: 2e6, max_pressure: 7e6, max_mass_flux: 650, notes: 'dry grains' }, 'pressure 2.00 to 7.00 MPa, mass flux up to 650 kg/m²·s, dry grains'],
    [{ min_pressure: null, max_pressure: null, max_mass_flux: null, notes: ' ' }, 'no range stated'],
    [null, 'no range stated'],
  ];
  for (const [a, want] of cases) assert.equal(call(get, 'applicabilityText', a), want, JSON.stringify(a));
  assert.equal(call(pure('imperial'), 'applicabilityText', { min_pressure: 6894.757293168 * 300, max_pressure: 6894.757293168 * 1000 }), 'pressure 300 to 1,000 psi');
});

test('the burn law\'s firings in words: how many, how the pressures were had, and their mass flux against this design\'s', () => {
  const get = pure();
  const cases = [
    [{ firings: 0, firings_with_flux: 0 }, 650, 'No test firings came with this propellant, so there is nothing to compare its burn law\'s firings with.'],
    [FIT_ONE, null, 'The burn law comes from 1 firing with measured pressures, at peak port mass flux 420 kg/m²·s.'],
    [{ firings: 3, firings_with_flux: 2, min_flux: 300, max_flux: 410, burn_law: 'estimated_from_kn' }, 650,
      'The burn law comes from 3 firings with pressures estimated from Kn, not measured, at peak port mass flux 300 to 410 kg/m²·s (recorded for 2 of them). This design peaks at 650 kg/m²·s.'],
    [{ firings: 2, firings_with_flux: 0, min_flux: null, max_flux: null, burn_law: null }, 650,
      'The burn law comes from 2 firings (Ombrant did not say whether the pressures were measured); their mass flux was not recorded (Ombrant 0.43.0 and later record it). This design peaks at 650 kg/m²·s.'],
  ];
  for (const [fit, peak, want] of cases) assert.equal(call(get, 'fitText', fit, peak), want);
});

test('a result\'s propellant against the design\'s, and its name on the charts', () => {
  const get = pure();
  const design = { id: 'bkp_1', revision: 9 };
  const cases = [
    ['same', { name: 'Wimpy Red', id: 'bkp_1', revision: 9 }, 'Wimpy Red · id bkp_1 · revision 9 (same propellant and revision as this design)'],
    ['other_revision', { name: 'Wimpy Red', id: 'bkp_1', revision: 7 }, 'Wimpy Red · id bkp_1 · revision 7 (revision 7; this design uses revision 9)'],
    ['other_revision', { id: 'bkp_1' }, 'not named · id bkp_1 (revision ?; this design uses revision 9)'],
    ['different', { name: 'KNSB', id: 'bkp_2', revision: 1 }, 'KNSB · id bkp_2 · revision 1 (a different propellant from this design\'s)'],
    ['unknown', { name: 'P-1', revision: 3 }, 'P-1 · revision 3 (cannot be matched to this design\'s propellant (no id))'],
    [undefined, { name: 'P-1' }, 'P-1'],
  ];
  for (const [match, propellant, want] of cases) {
    assert.equal(call(get, 'propellantText', { propellant }, match ? { propellant_match: match } : null, design), want, match);
  }
  get('R').models = plain(CARDS);
  const names = [
    [{ label: 'Bench A', kind: 'measured', demonstration: false }, 'measured', 'Measured: Bench A'],
    [{ label: 'Run 7', kind: 'measured', demonstration: true }, 'measured', 'DEMONSTRATION · Measured: Run 7'],
    [{ label: 'LES', kind: 'modeled', model: 'lenoir_robillard' }, 'validated_within_scope', 'Modeled: LES · Lenoir–Robillard · Validated within stated scope'],
    [{ label: 'LES', kind: 'modeled', model: 'bl-les', demonstration: true }, 'research_only', 'DEMONSTRATION · Modeled: LES · bl-les · Research only'],
    [{ label: 'X', kind: 'modeled', model: null }, 'research_only', 'Modeled: X · no model given · Research only'],
  ];
  for (const [r, state, want] of names) assert.equal(call(get, 'seriesName', r, assessed(state)), want);
});

test('the recipe checks: what is missing of the composition, what is recorded, and the usable notes', () => {
  const get = pure();
  const king = call(get, 'eligibilityWords', 'king', kingEligibility(), 650);
  assert.equal(king.heading, 'king: 2 things about the recipe are not recorded.');
  assert.deepEqual(king.missing, ['AP particle-size distribution missing.', 'The binder was picked by Ombrant.']);
  assert.match(king.steps, /^To fill in recipe data: edit it in Ombrant \(0\.43\.0 or later\)/);
  assert.equal(king.recorded, 'Recorded: Burn law (a and n).');
  assert.deepEqual(king.notes, ['King is provisional.'], 'an info row is listed, and is no missing input');
  assert.deepEqual(king.cautions, [kingEligibility().cautions[0], 'The burn law comes from 1 firing with measured pressures, at peak port mass flux 420 kg/m²·s. This design peaks at 650 kg/m²·s.']);

  const one = kingEligibility();
  one.checks[2].status = { kind: 'satisfied' };
  assert.equal(call(get, 'eligibilityWords', 'lenoir_robillard', one, null).heading, 'lenoir robillard: 1 thing about the recipe is not recorded.');

  const mp = call(get, 'eligibilityWords', 'mukunda_paul', mpEligibility(), null);
  assert.equal(mp.heading, 'Everything this model family needs from the recipe is recorded.');
  assert.equal(mp.steps, null);
  assert.equal(mp.recorded, 'Recorded: Burn law (a and n), Propellant density.');
  assert.deepEqual(mp.notes, ['The viscosity is estimated.'], 'a caveat is usable: listed, never missing');

  const nothing = { model: 'x', checks: [check('model_constants', 'Model constants', 'missing', 'Fit them.', false)], cautions: ['c'], fit: FIT_ONE };
  assert.equal(call(get, 'eligibilityWords', 'x', nothing, null), null, 'the model\'s own inputs are the checklist\'s business');
});

test('the charts draw the first three available results in series colours 2 to 4; hiding one lets the fourth in', () => {
  const get = pure();
  get('R').models = plain(CARDS);
  const list = [result('A'), result('B', { kind: 'measured', model: null }), result('Gone'), result('C'), result('D')];
  get('S').motor = { propellant: {}, research: list };
  Object.assign(get('R'), {
    assessments: [assessed('research_only'), assessed('measured'), assessed('unavailable', 'same', ['it holds no data']), assessed('validated_within_scope'), assessed('research_only')],
  });
  get('R.assessedFor = researchListKey(S.motor.research)');
  const drawn = () => plain(get('researchSeries()')).map((s) => [s.index, s.style.color, s.style.dash, s.style.name]);
  assert.deepEqual(drawn(), [
    [0, '#eb6834', '7 4', 'Modeled: A · Lenoir–Robillard · Research only'],
    [1, '#23875a', '2 3', 'Measured: B'],
    [3, '#8250c4', '7 4', 'Modeled: C · Lenoir–Robillard · Validated within stated scope'],
  ]);
  get('R.hidden.add(resultKey(1, S.motor.research[1]))');
  assert.deepEqual(drawn().map((s) => s.slice(0, 3)), [[0, '#eb6834', '7 4'], [3, '#23875a', '7 4'], [4, '#8250c4', '7 4']]);
  // Assessments made for another list label nothing: a removed result's state
  // never moves onto the one after it, and a list put back by undo is judged again.
  get('S.motor.research.splice(2, 1)');
  assert.deepEqual(drawn(), []);
  get('S.motor.research = JSON.parse(JSON.stringify(S.motor.research))');
  assert.deepEqual(drawn(), []);
});

// ---- The page. ----

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const settled = async () => { for (let k = 0; k < 4; k++) await settle(); };
const CANVAS = 'HTMLCanvasElement.prototype.getContext = function () { return { clearRect() {}, beginPath() {}, arc() {}, fill() {}, createImageData: (w, h) => ({ data: new Uint8ClampedArray(w * h * 4) }), putImageData() {} }; };';

function simAnswer() {
  const steps = [];
  for (let k = 0; k < 20; k++) steps.push({ t: 0.05 + k * 0.1, web: 0.0002 * (k + 1), pressure: 3e6, thrust: 200 + k, kn: 250 });
  return {
    summary: { designation: 'H210', burn_time: 2, peak_pressure: 3.2e6, avg_pressure: 2.5e6, peak_flux: 650, throat_d: 0.008 },
    steps, stations: [0.02, 0.06], snapshots: [{ t: 0, web: 0, flux: [100, 200], port_d: [0.02, 0.02] }], warnings: [],
  };
}

function motor(research = []) {
  return {
    name: 'Test motor',
    grains: [{ od: 0.05, length: 0.1, inhibit_top: false, inhibit_bottom: false, sections: [{ kind: 'round', length: 0.1, count: 0, start: { core_d: 0.02, tip_d: 0, width: 0, offset: 0 }, end: null }] }],
    nozzle: {}, propellant: { name: 'Wimpy Red', id: 'bkp_1', revision: 9 },
    limits: { max_mass_flux: 700, max_pressure: 5e6, min_port_throat: 1.5, ambient_pressure: 101325, resolution: 'normal' },
    research,
  };
}

// The whole page on the Burn page with the design given; `assess` answers
// research_assess for the design's list.
async function researchPage({ research = [], assess = (args) => args.motor.research.map(() => assessed('research_only')), answers = {}, method = 'M-KG', units = 'si' } = {}) {
  const b = bridge({
    research_models: CARDS, erosive_methods: METHODS, set_dirty: null, cross_section: new Error('not drawn here'), liner_exposure: new Error('not drawn here'),
    research_eligibility: (args) => (args.model === 'king' ? kingEligibility() : mpEligibility()),
    research_assess: assess, ...answers,
  });
  const page = await loadIndex({ bridge: b, storage: { 'ketterly-units': units }, before: CANVAS });
  const { get, document } = page;
  await settled();
  get('S').motor = motor(research);
  get('S').sim = simAnswer();
  const select = document.getElementById('eb-method');
  select.value = method;
  select.dispatchEvent(new page.window.Event('change'));
  document.querySelector('nav.side button[data-view="burn"]').click();
  await settled();
  const calls = (name) => plain(b.calls.filter(([n]) => n === name).map(([, a]) => a));
  const items = () => Array.from(document.querySelectorAll('#rr-list > li'));
  const facts = (li) => Object.fromEntries(Array.from(li.querySelectorAll('dt')).map((dt) => [dt.textContent, dt.nextElementSibling.textContent]));
  return { ...page, b, calls, items, facts, $: (id) => document.getElementById(id) };
}

test('the recipe checks name constants as the checklist does and write quantities in the chosen units', async () => {
  const lr = {
    model: 'lenoir_robillard', availability: 'inputs_complete',
    checks: [
      check('burn_law', 'Burn law (a and n)', 'satisfied'),
      check('initial_grain_temperature', 'Grain temperature at firing', 'caveat', 'Grain temperature at firing defaulted to 298.15 K. It is a run condition, not a propellant property: set it on this prediction, or record it per test in Tamsel.', false),
      check('model_constants', 'Model constants', 'caveat', 'beta is at its published default of 53, which is not calibrated for this propellant. The prediction runs and says so.', false),
    ],
    cautions: ['The burn law was fitted below 2 MPa.'], fit: { firings: 0, firings_with_flux: 0, min_flux: null, max_flux: null, burn_law: null }, can_compute: true,
  };
  const checklist = {
    readiness: { method: 'M-LR', rows: [{ key: 'beta', label: 'Blowing constant', symbol: 'β', unit: '-', role: 'constant', state: 'caveat', value: 53, provenance: 'literature', reasons: ['literature_default', 'uncalibrated'], actions: [] }], missing_count: 0 },
    method_name: 'Lenoir–Robillard', computes: true, headline: 'Can predict, with estimates', status_label: 'Can predict, with estimates',
  };
  const methods = [...METHODS, { code: 'M-LR', name: 'Lenoir–Robillard', computes: true, summary: 'Heat transfer.', citation: 'Lenoir and Robillard, 1957.' }];
  const cases = [
    ['imperial', 'Grain temperature at firing defaulted to 77 °F. It is a run condition'],
    ['si', 'Grain temperature at firing defaulted to 25.0 °C. It is a run condition'],
  ];
  for (const [units, temperature] of cases) {
    // The checklist answers after the recipe checks are drawn.
    let answer;
    const later = new Promise((resolve) => { answer = resolve; });
    const { $, document } = await researchPage({ method: 'M-LR', units, answers: { erosive_methods: methods, research_eligibility: lr, erosive_inputs: () => later } });
    const notes = () => Array.from($('eb-status').querySelectorAll('.eb-status-notes li')).map((li) => li.textContent);
    assert.ok(notes()[1].startsWith('beta is at its published default'), 'no name before the checklist gives it');
    answer(checklist);
    await settled();
    assert.equal(notes().length, 2, units);
    assert.ok(notes()[0].startsWith(temperature), units + ': ' + notes()[0]);
    assert.equal(notes()[1], 'Blowing constant β is at its published default of 53, which is not calibrated for this propellant. The prediction runs and says so.', units);
    // The checklist's row of the same constant says why it is not met once.
    assert.equal(document.querySelector('#eb-inputs tr[data-key="beta"] .eb-value').textContent, '53 · literature · a published default, not calibrated for this propellant');
  }
});

test('the recipe checks and the model\'s description follow the chosen method', async () => {
  const { $, get, calls, document, window } = await researchPage();
  assert.equal(get('R.model'), 'king');
  assert.deepEqual(calls('research_eligibility').map((a) => a.model).slice(-1), ['king']);
  const status = $('eb-status');
  assert.ok(status.querySelector('.eb-status-box.unavailable'), 'missing checks mark the box');
  assert.equal(status.querySelector('.eb-status-head').textContent, 'king: 2 things about the recipe are not recorded.');
  assert.deepEqual(Array.from(status.querySelectorAll('.eb-status-box > ul:not(.eb-status-notes) li')).map((li) => li.textContent),
    ['AP particle-size distribution missing.', 'The binder was picked by Ombrant.']);
  assert.deepEqual(Array.from(status.querySelectorAll(':scope > .eb-caution')).map((p) => p.textContent).slice(-1),
    ['The burn law comes from 1 firing with measured pressures, at peak port mass flux 420 kg/m²·s. This design peaks at 650 kg/m²·s.']);
  const about = $('eb-about');
  assert.equal(about.querySelector('p:nth-of-type(2)').textContent, 'In Ketterly: documented only. Ketterly computes nothing with this model, and the requirement list below is a provisional reading rather than the model\'s own.');
  assert.deepEqual(Array.from(about.querySelectorAll('h4')).map((h) => h.textContent), ['References', 'Inputs it needs', 'Limits']);
  assert.deepEqual(Array.from(about.querySelectorAll('h4 + ul'))[0].textContent, 'King, 1979. Citation not yet checked against the paper.King, 1993.');
  assert.match(about.textContent, /Required by this project rather than the published model: bonding agent status, binder identity\./);

  // The control has no card: nothing to check, and the method's own words.
  const select = document.getElementById('eb-method');
  select.value = 'M-SRV';
  select.dispatchEvent(new window.Event('change'));
  await settled();
  assert.equal(get('R.model'), null);
  assert.equal(status.childNodes.length, 0);
  assert.deepEqual(Array.from(about.children).map((n) => n.textContent), ['The propellant\'s own burn law.', 'Reference', 'Vieille, 1893.']);
  const asked = calls('research_eligibility').length;
  select.value = 'M-MP';
  select.dispatchEvent(new window.Event('change'));
  await settled();
  assert.equal(calls('research_eligibility').length, asked + 1);
  assert.deepEqual(Array.from(status.querySelector('.eb-status-box').children).map((n) => n.textContent), [
    'Everything this model family needs from the recipe is recorded.',
    'Recorded: Burn law (a and n), Propellant density.',
    'The viscosity is estimated.',
  ]);
  assert.equal(status.querySelector('.eb-status-box').textContent, 'Everything this model family needs from the recipe is recorded.Recorded: Burn law (a and n), Propellant density.The viscosity is estimated.');
  assert.match(about.textContent, /In Ketterly: Ketterly computes this method and can predict a motor with it\./);
});

test('the checks and assessments are asked for again only when the card, the propellant, the list or the baseline change', async () => {
  const { get, calls } = await researchPage();
  const count = () => calls('research_assess').length;
  const before = count();
  assert.ok(before >= 1);
  for (let k = 0; k < 3; k++) assert.equal(await get('refreshResearch()'), false);
  get('renderBurn()');
  await settled();
  assert.equal(count(), before, 'redrawing the same design asks nothing');
  get('S.sim.summary.peak_flux = 700');
  assert.equal(await get('refreshResearch()'), true);
  assert.deepEqual(calls('research_assess').at(-1).baseline, { peak_pressure: 3.2e6, avg_pressure: 2.5e6, peak_flux: 700 });
  get('S.motor.propellant.revision = 10');
  assert.equal(await get('refreshResearch()'), true);
  assert.equal(calls('research_eligibility').at(-1).propellant.revision, 10);
  get('S.sim = null');
  assert.equal(await get('refreshResearch()'), true);
  assert.equal(calls('research_assess').at(-1).baseline, null, 'no simulation, no baseline');
});

test('a failed refresh shows its error in the checks, keeps the assessments, and is asked again at the next drawing', async () => {
  let fail = false;
  const page = await researchPage({
    research: [result('A')],
    assess: (args) => { if (fail) throw 'The design could not be read.'; return args.motor.research.map(() => assessed('validated_within_scope')); },
  });
  const { $, get, calls } = page;
  assert.equal($('rr-list').querySelector('.rr-state').textContent, 'Validated within stated scope');
  fail = true;
  get('S.sim.summary.peak_flux = 710');
  assert.equal(await get('refreshResearch()'), false);
  assert.equal($('eb-status').textContent, 'The design could not be read.');
  assert.equal(get('R.key'), null);
  get('rrRender()');
  assert.equal($('rr-list').querySelector('.rr-state').textContent, 'Validated within stated scope', 'the previous assessment stays');
  fail = false;
  const asked = calls('research_assess').length;
  assert.equal(await get('refreshResearch()'), true);
  assert.equal(calls('research_assess').length, asked + 1);
  get('rrRender()');
  assert.equal($('eb-status').querySelector('.eb-status-head').textContent, 'king: 2 things about the recipe are not recorded.');
});

test('a result is listed with its facts; text from its file stays text and only an http or https address is a link', async () => {
  const hostile = result('<img src=x onerror="globalThis.pwned=1"><b>Bold</b>', {
    model: '<i>m</i>', source: 'javascript:globalThis.pwned=2', produced_by: 'Lab', produced_on: '2026-01-02', uncertainty: '5 %',
    assumptions: ['<script>globalThis.pwned=3</script>', ' '],
    validation: {
      evidence: [{ description: 'Firing 12', reference: 'https://example.org/report?a=1&b=<2>' }, { description: 'Firing 13', reference: 'JAVASCRIPT:alert(1)' }, { description: 'Log', reference: '' }],
      applicability: { min_pressure: 2e6, max_pressure: 7e6, max_mass_flux: null, notes: '' }, reviewed_by: 'JK', reviewed_on: '',
    },
  });
  const { items, facts, get, document } = await researchPage({
    research: [hostile, result('Other rev', { kind: 'measured', model: null, demonstration: true })],
    assess: () => [assessed('research_only', 'same', ['it was produced for another revision']), assessed('measured', 'other_revision')],
  });
  const [first, second] = items();
  assert.equal(first.querySelector('.rr-label').textContent, '<img src=x onerror="globalThis.pwned=1"><b>Bold</b>');
  assert.equal(document.querySelector('#rr-list img, #rr-list b:not(:empty) + b, #rr-list script, #rr-list i'), null, 'no markup from the file');
  assert.equal(get('globalThis.pwned'), undefined);
  assert.deepEqual(facts(first), {
    Model: '<i>m</i>',
    Propellant: 'Wimpy Red · id bkp_1 · revision 8 (same propellant and revision as this design)',
    Produced: 'Lab, 2026-01-02',
    Source: 'javascript:globalThis.pwned=2',
    Assumptions: '<script>globalThis.pwned=3</script>',
    Uncertainty: '5 %',
    Evidence: 'Firing 12 (https://example.org/report?a=1&b=<2>)Firing 13 (JAVASCRIPT:alert(1))Log',
    'Validated for': 'pressure 2.00 to 7.00 MPa; reviewed by JK',
    'Not validated because': 'it was produced for another revision',
  });
  const links = Array.from(document.querySelectorAll('#rr-list a'));
  assert.deepEqual(links.map((a) => [a.getAttribute('href'), a.getAttribute('target'), a.getAttribute('rel')]),
    [['https://example.org/report?a=1&b=%3C2%3E', '_blank', 'noreferrer noopener']]);
  assert.equal(first.querySelector('.rr-state').getAttribute('title'), 'A result whose predictive accuracy for this application has not been independently established.');
  // A measured result carries no state tag; demonstration data says so.
  assert.ok(second.classList.contains('demo'));
  assert.equal(second.querySelector('.rr-state'), null);
  assert.equal(second.querySelector('.rr-demo').textContent, 'DEMONSTRATION DATA: synthetic numbers for testing the display. Not a result.');
  assert.equal(second.querySelector('.rr-head').textContent, 'Other revMeasured');
  assert.equal(second.querySelector('.rr-actions').textContent, ' Show on chartsRemove');
  assert.deepEqual({ ...facts(second), Propellant: facts(second).Propellant }, {
    Model: 'None: measured data', Propellant: 'Wimpy Red · id bkp_1 · revision 8 (revision 8; this design uses revision 9)',
    Produced: 'not recorded', Source: 'not recorded', Assumptions: 'none recorded', Uncertainty: 'not stated', Evidence: 'none recorded',
  });
  assert.equal(document.getElementById('rr-empty').hidden, true);
});

test('an unavailable result is listed with its reasons and never drawn; the fourth drawable waits for a hidden one', async () => {
  const list = [result('A'), result('Gone', { thrust: [] }), result('B'), result('C'), result('D')];
  const { items, facts, window, document } = await researchPage({
    research: list,
    assess: (args) => args.motor.research.map((r) => (r.label === 'Gone' ? assessed('unavailable', 'same', ['it holds no data']) : assessed('research_only'))),
  });
  const gone = items()[1];
  assert.equal(facts(gone)['Unavailable because'], 'it holds no data');
  assert.equal(gone.querySelector('input[type="checkbox"]').disabled, true);
  assert.equal(gone.querySelector('.rr-note').textContent, 'Not drawn: unavailable.');
  assert.ok(gone.querySelector('.rr-state.unavailable'));
  assert.equal(gone.querySelector('.rr-swatch'), null);
  const notes = () => items().map((li) => (li.querySelector('.rr-note') || {}).textContent || '');
  assert.deepEqual(notes(), ['', 'Not drawn: unavailable.', '', '', 'Not drawn: the charts show 3 results at most; hide another to show this one.']);
  assert.deepEqual(items().map((li) => Boolean(li.querySelector('.rr-swatch'))), [true, false, true, true, false]);
  assert.match(items()[0].querySelector('.rr-swatch').getAttribute('style'), /#eb6834 0 7px, transparent 7px 11px/);
  // The charts draw the same three beside the baseline.
  const legend = () => Array.from(document.querySelectorAll('#chart-thrust .chart-legend-item')).map((t) => t.textContent).filter((t) => /^Modeled: /.test(t));
  assert.deepEqual(legend(), ['Modeled: A · Lenoir–Robillard · Research only', 'Modeled: B · Lenoir–Robillard · Research only', 'Modeled: C · Lenoir–Robillard · Research only']);

  const box = items()[0].querySelector('input[type="checkbox"]');
  box.checked = false;
  box.dispatchEvent(new window.Event('change'));
  assert.deepEqual(notes(), ['', 'Not drawn: unavailable.', '', '', '']);
  assert.deepEqual(items().map((li) => Boolean(li.querySelector('.rr-swatch'))), [false, false, true, true, true]);
  assert.equal(items()[0].querySelector('input[type="checkbox"]').checked, false);
  assert.deepEqual(legend(), ['Modeled: B · Lenoir–Robillard · Research only', 'Modeled: C · Lenoir–Robillard · Research only', 'Modeled: D · Lenoir–Robillard · Research only']);
});

test('loading a result appends it as one undo step; a cancelled dialog changes nothing; a refused file says why', async () => {
  let answer = null;
  const { items, get, calls, document, $ } = await researchPage({
    answers: { open_research_result: () => { if (typeof answer === 'string') throw answer; return answer; } },
  });
  get('S.motor.research = undefined');
  const undoBefore = get('S.undo.length');
  $('rr-load').click();
  await settled();
  assert.equal(get('S.motor.research'), undefined, 'cancelled: nothing');
  assert.equal(get('S.undo.length'), undoBefore);
  assert.equal(get('S.dirty'), false);

  answer = result('Bench A', { kind: 'measured', model: null });
  $('rr-load').click();
  await settled();
  assert.deepEqual(plain(get('S.motor.research')).map((r) => r.label), ['Bench A']);
  assert.equal(get('S.undo.length'), undoBefore + 1);
  assert.equal(get('S.dirty'), true);
  assert.deepEqual(items().map((li) => li.querySelector('.rr-label').textContent), ['Bench A']);
  assert.equal(calls('research_assess').at(-1).motor.research.length, 1, 'the new list is assessed');

  answer = 'Could not read the file: it is not a regular file';
  $('rr-load').click();
  await settled();
  assert.equal($('rr-msg').hidden, false);
  assert.equal($('rr-msg').textContent, 'Could not read the file: it is not a regular file');
  assert.equal(document.getElementById('confirm-title').textContent, 'Could not open the research result');
  assert.equal(document.getElementById('confirm-text').textContent, 'Could not read the file: it is not a regular file');
  assert.equal(get('S.motor.research.length'), 1, 'the design is unchanged');

  // Remove, then undo brings it back.
  items()[0].querySelector('button').click();
  await settled();
  assert.deepEqual(plain(get('S.motor.research')), []);
  assert.equal(document.getElementById('rr-empty').hidden, false);
  get('undo()');
  await settled();
  assert.deepEqual(items().map((li) => li.querySelector('.rr-label').textContent), ['Bench A']);
});

test('without the model cards the checks wait, the description is the method\'s own, and the next drawing asks again', async () => {
  let cards = new Error('The registry could not be read.');
  const { $, get, calls } = await researchPage({ method: 'M-MP', answers: { research_models: () => { if (cards instanceof Error) throw cards.message; return cards; } } });
  assert.equal(get('R.model'), 'lenoir_robillard', 'the card named before any synchronisation');
  assert.equal($('eb-status').textContent, 'Checking…');
  assert.deepEqual(Array.from($('eb-about').children).map((n) => n.textContent), ['Correlation.', 'Reference', 'Mukunda and Paul, 1997.']);
  assert.equal(calls('research_assess').length, 0, 'nothing is assessed without the cards');
  cards = CARDS;
  get('renderBurn()');
  await settled();
  assert.equal(get('R.model'), 'mukunda_paul');
  assert.equal($('eb-status').querySelector('.eb-status-head').textContent, 'Everything this model family needs from the recipe is recorded.');
  assert.match($('eb-about').textContent, /^One curve for many propellants\./);
});
