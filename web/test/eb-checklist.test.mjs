import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadScripts, plain } from './scripts.mjs';
import { loadIndex, answeringBridge as bridge } from './page.mjs';
import { fakeClock } from './fake-clock.mjs';

const SCRIPTS = ['file-faults.js', 'units.js', 'format.js', 'base.js', 'eb-figures.js', 'eb-guide-pages.js', 'erosive-inputs.js', 'eb-guide.js', 'eb-checklist.js'];
const pure = (units = 'si') => loadScripts(SCRIPTS, { storage: { 'ketterly-units': units } }).get;
const call = (get, fn, ...args) => plain(get(`${fn}(${args.map((a) => JSON.stringify(a)).join(', ')})`));

// ---- Readiness answers in the form the native side writes them. ----

function row(key, label, role, state, extra = {}) {
  return { key, label, symbol: key, unit: '-', role, state, reasons: [], blocked_by: [], actions: [], help_id: 'fields/' + key, is_constant: role === 'constant', ...extra };
}

const MU_ACTIONS = [
  { action: 'open_in_ombrant', app: 'Ombrant', screen: 'Erosive Burning', field: 'Gas viscosity', link: 'ombrant://formulation/bkp_1/erosive?field=mu_gas' },
  { action: 'enter_here', key: 'mu_gas', unit: 'Pa·s' },
  { action: 'use_estimate', estimator: 'flame_temperature', label: 'Estimate from the flame temperature', value: 8.6881e-5 },
  { action: 'how_do_i_get_this', help_id: 'fields/mu_gas' },
];

function mpRows(overrides = {}) {
  const mu = overrides.mu_gas
    ? row('mu_gas', 'Gas viscosity', 'propellant', 'met', { symbol: 'μ', unit: 'Pa·s', value: overrides.mu_gas.value, provenance: 'estimated', reasons: ['local_override'],
      actions: [{ action: 'change', key: 'mu_gas', unit: 'Pa·s' }, { action: 'push_to_ombrant', key: 'mu_gas' }] })
    : row('mu_gas', 'Gas viscosity', 'propellant', 'missing', { symbol: 'μ', unit: 'Pa·s', reasons: ['absent'], actions: MU_ACTIONS });
  return [
    row('G', 'Mass flux', 'computed_at_prediction', 'info', { reasons: ['computed_at_prediction'] }),
    row('rho_p', 'Propellant density', 'base', 'met', { symbol: 'ρp', unit: 'kg/m^3', value: 1729.3886104287358, provenance: 'measured',
      actions: [{ action: 'how_do_i_get_this', help_id: 'fields/rho_p' }] }),
    mu,
    row('cp_gas', 'Gas heat capacity', 'propellant', 'missing', { symbol: 'cp', unit: 'J/(kg·K)', reasons: ['absent'],
      actions: [{ action: 'enter_here', key: 'cp_gas', unit: 'J/(kg·K)' }, { action: 'use_estimate', estimator: 'none', label: 'Ask the thermochemistry program', value: null }] }),
    row('Pr', 'Prandtl number', 'propellant', 'caveat', { value: 0.58, provenance: 'estimated', reasons: ['estimated', 'outside_typical'], detail: 'From the gas law.',
      actions: [{ action: 'why_caveat' }] }),
    row('lambda_gas', 'Gas thermal conductivity', 'derived', 'blocked', { symbol: 'λ', unit: 'W/(m·K)', reasons: ['blocked'], blocked_by: ['mu_gas', 'cp_gas'],
      actions: [{ action: 'show_math', key: 'lambda_gas' }] }),
    row('T_surface', 'Surface temperature', 'propellant', 'missing', { symbol: 'Ts', unit: 'K', reasons: ['absent'], actions: [{ action: 'enter_here', key: 'T_surface', unit: 'K' }] }),
    row('beta', 'Blowing constant <b>β</b>', 'constant', 'caveat', { value: 53, provenance: 'literature', reasons: ['literature_default', 'calibration_exhausted'],
      actions: [{ action: 'plan_test', purpose: 'erosive_characterization', designs: ['REF-EB-50-HI', 'REF-EB-50-LO'] }, { action: 'history', key: 'beta' }] }),
    row('T_initial', 'Grain temperature at firing', 'run_condition', 'info', { unit: 'K', value: 298.15, provenance: 'default', reasons: ['default'] }),
  ];
}

function mpAnswer(args = {}) {
  const overrides = Object.fromEntries(((args.run && args.run.overrides) || []).map((o) => [o.key, o]));
  const rows = mpRows(overrides);
  const missing = rows.filter((r) => r.state === 'missing').length;
  return {
    readiness: { method: 'M-MP', status: 'not_ready', rows, missing_count: missing, provisional: false, class_note: 'Developed on AP composites.', notice: 'The density comes from a fictitious record.' },
    method_name: 'Mukunda–Paul', method_summary: 'Threshold model.', computes: true,
    headline: missing === 1 ? '1 input needed before this model can run' : missing + ' inputs needed before this model can run',
    status_label: 'Not ready', propellant_class: 'ap_composite', cautions: ['The burn law rests on 4 strand-burner points.'],
  };
}

const KG_ANSWER = {
  readiness: { method: 'M-KG', status: 'can_predict', rows: [row('rho_p', 'Propellant density', 'base', 'met', { value: 1800, unit: 'kg/m^3', provenance: 'measured' })], missing_count: 0, provisional: true },
  method_name: 'King', method_summary: 'A model nobody has checked.', computes: false, headline: 'Can predict', status_label: 'Can predict', propellant_class: 'ap_composite',
};

function allAnswer() {
  const lr = { readiness: { method: 'M-LR', rows: [row('rho_p', 'Propellant density', 'base', 'met'), row('mu_gas', 'Gas viscosity', 'propellant', 'missing')], missing_count: 1, provisional: false }, status_label: 'Not ready' };
  const kg = { readiness: { method: 'M-KG', rows: [row('rho_p', 'Density', 'base', 'met'), row('T_surface', 'Surface temperature', 'propellant', 'blocked')], missing_count: 0, provisional: true }, status_label: 'Can predict' };
  const mp = mpAnswer();
  const ma = { readiness: { method: 'M-MA', rows: [], missing_count: 0, provisional: false }, status_label: 'Characterized' };
  const tl = { readiness: { method: 'M-TL', rows: [row('beta', 'Blowing constant', 'constant', 'caveat')], missing_count: 0, provisional: false }, status_label: 'Can predict, with estimates' };
  return [lr, kg, mp, ma, tl];
}

const METHODS = [
  { code: 'M-SRV', name: 'Saint-Robert/Vieille (no erosive model)', computes: true },
  { code: 'M-KG', name: 'King', computes: false },
  { code: 'M-MP', name: 'Mukunda–Paul', computes: true },
];

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

// An Ombrant that takes links and value suggestions, with nothing in the inbox.
const OMBRANT = {
  ombrant_presence: { format: 'brennock.app', version: 1, app: 'Ombrant', app_version: '0.66.0', deep_link_scheme: 'ombrant',
    accepts: ['brennock.inbox-suggestion/1', 'brennock.inbox-suggestion/2'], written_utc: '' },
  ombrant_replies: { replies: [], waiting: [], unreadable: [] },
};

// The whole page with a design whose propellant has an id, the method list
// answered (M-MP chosen), Ombrant installed, page timers on a fake clock, and
// the checklist drawn.
async function checklistPage(answers = {}, { units = 'si', design = {} } = {}) {
  const b = bridge({ erosive_methods: METHODS, erosive_inputs: mpAnswer, erosive_inputs_all: allAnswer, set_dirty: null, ...OMBRANT, ...answers });
  const page = await loadIndex({ bridge: b, storage: { 'ketterly-units': units } });
  const { get, document } = page;
  const clock = fakeClock();
  get('TIMERS').clock = clock;
  get('S').motor = { name: 'M', grains: [], nozzle: {}, limits: {}, propellant: { name: 'Wimpy Red', id: 'bkp_1', revision: 8, density: 1729.39 }, ...design };
  get('eiFromMotor()');
  await settle(); await settle();
  await get('lkRefresh()');
  await get('eiRefresh(true)');
  const box = () => document.getElementById('eb-inputs');
  const msg = () => document.getElementById('eb-inputs-msg').textContent;
  const calls = (name) => plain(b.calls.filter(([n]) => n === name).map(([, a]) => a));
  const rowOf = (key) => box().querySelector(`tr[data-key="${key}"]`);
  const button = (key, text) => Array.from(rowOf(key).querySelectorAll('button')).find((x) => x.textContent === text);
  const click = async (node) => { node.click(); await settle(); await settle(); };
  return { ...page, b, clock, box, msg, calls, rowOf, button, click };
}

// ---- The parts that need no page. ----

test('numbers read to four figures in the locale, exponents for the very small and large', () => {
  const get = pure();
  const cases = [
    [1729.38861, '1,729'], [35, '35'], [35.0004, '35'], [8.6881e-5, '8.688e-5'], [2e-4, '2e-4'], [0, '0'],
    [0.5, '0.5'], [0.001, '0.001'], [0.0012346, '0.001235'], [123456.7, '123,500'], [999999, '1,000,000'], [2500000, '2.5e+6'], [-0.58, '-0.58'],
  ];
  for (const [v, want] of cases) assert.equal(get(`fmtSig(${v})`), want, String(v));
  assert.equal(get('fmtSig(NaN)'), 'NaN');
  assert.equal(get('fmtSig(-Infinity)'), '-Infinity');
});

test('a row\'s value line: the value or its text, the provenance, then what holds it back', () => {
  const get = pure();
  const cases = [
    ['a met row lists no reasons', { state: 'met', value: 1729.3886, unit: 'kg/m^3', provenance: 'measured', reasons: ['local_override'] }, '1,729 kg/m^3 · measured'],
    ['no unit for "-", and the provenance said once', { state: 'caveat', value: 0.58, unit: '-', provenance: 'estimated', reasons: ['estimated', 'outside_typical'] }, '0.58 · estimated · outside the typical range for this propellant class'],
    ['an estimate and nothing else', { state: 'caveat', value: 0.58, unit: '-', provenance: 'estimated', reasons: ['estimated'] }, '0.58 · estimated'],
    ['a reason that differs from the provenance stays', { state: 'caveat', value: 0.58, unit: '-', provenance: 'literature', reasons: ['estimated'] }, '0.58 · literature · estimated'],
    ['the ready-made text wins over the value', { state: 'info', value: 3, display: 'from the motor', unit: 'K', provenance: 'computed_from_inputs', reasons: ['computed_at_prediction'] }, 'from the motor · computed from inputs · Ketterly works it out at prediction time'],
    ['a blocked row names what it waits on', { state: 'blocked', unit: '-', reasons: ['blocked'], blocked_by: ['mu_gas', 'cp_gas'] }, 'blocked by mu_gas, cp_gas'],
    ['a blocked row without names gives its reasons', { state: 'blocked', unit: '-', reasons: ['blocked'], blocked_by: [] }, 'waiting on other inputs'],
    ['an unknown code reads with spaces', { state: 'caveat', unit: '-', reasons: ['calibration_exhausted', 'brand_new_code'] }, 'calibration exhausted; brand new code'],
    ['nothing at all', { state: 'missing', unit: '-', reasons: [] }, ''],
    ['a reason that is a clause of an earlier one is said once', { state: 'caveat', value: 53, unit: '-', provenance: 'literature', reasons: ['literature_default', 'uncalibrated'] },
      '53 · literature · a published default, not calibrated for this propellant'],
    ['a reason said twice is said once', { state: 'caveat', unit: '-', reasons: ['uncalibrated', 'uncalibrated', 'not_fitted'] },
      'not calibrated for this propellant; not fitted from tests'],
    ['a reason that merely holds a word of another stays', { state: 'caveat', value: 1, unit: '-', provenance: 'fitted', reasons: ['not_fitted', 'fit_below_acceptance'] },
      '1 · fitted · not fitted from tests; the fit does not meet its acceptance criteria'],
    ['the part of a clause is not the clause', { state: 'caveat', unit: '-', reasons: ['plausible_override', 'outside_typical'] },
      'outside the plausible range, overridden with a reason; outside the typical range for this propellant class'],
  ];
  for (const [what, r, want] of cases) assert.equal(call(get, 'eiValueText', r), want, what);
});

test('a native sentence names model constants as the checklist does, and starts each sentence with a capital', () => {
  const get = pure();
  const constants = [
    row('beta', 'Blowing constant', 'constant', 'caveat', { symbol: 'β' }),
    row('alpha', 'Heat-transfer coefficient', 'constant', 'met', { symbol: 'α' }),
    row('G_th', 'Threshold mass flux', 'constant', 'missing'),
    row('k_G', 'Slope above the threshold', 'constant', 'missing'),
    row('mu_gas', 'Gas viscosity', 'propellant', 'missing', { symbol: 'μ' }),
  ];
  const cases = [
    ['beta is at its published default of 53, which is not calibrated for this propellant; G_th was entered without a calibration record behind it. The prediction runs and says so.',
      'Blowing constant β is at its published default of 53, which is not calibrated for this propellant; threshold mass flux was entered without a calibration record behind it. The prediction runs and says so.'],
    ['M-TL has no published values: G_th and k_G come only from fitting erosive firings.',
      'M-TL has no published values: threshold mass flux and slope above the threshold come only from fitting erosive firings.'],
    ['Fitted from 2 firings. k_G ended at 0.01, the upper end.', 'Fitted from 2 firings. Slope above the threshold ended at 0.01, the upper end.'],
    ['computed from the propellant\'s properties, or fitted together with beta', 'computed from the propellant\'s properties, or fitted together with blowing constant β'],
    ['M-MA needs no calibration constant. the property-ratio exponent of Ma et al. (2020)', 'M-MA needs no calibration constant. The property-ratio exponent of Ma et al. (2020)'],
    ['from the motor', 'from the motor'],
    ['alphabet, beta_max, k_Gx and mu_gas are no constants', 'alphabet, beta_max, k_Gx and mu_gas are no constants'],
    ['a rate of 3.25 mm/s at 1.5 MPa', 'a rate of 3.25 mm/s at 1.5 MPa'],
  ];
  for (const [said, want] of cases) assert.equal(call(get, 'eiWords', said, constants), want, said);
  // Without a report that names the constants, their keys stand.
  assert.equal(call(get, 'eiWords', 'beta is at its default. the end.'), 'beta is at its default. The end.');
  assert.deepEqual([call(get, 'eiInputName', 'beta', constants), call(get, 'eiInputName', 'k_G', constants), call(get, 'eiInputName', 'gamma', constants)],
    ['Blowing constant β', 'Slope above the threshold', 'gamma']);
});

test('each action gets its button, and history none', () => {
  const get = pure();
  const r = { key: 'mu_gas', label: 'Gas viscosity', state: 'missing' };
  const met = { ...r, state: 'met' };
  const button = (action, onRow = r, held = false) => call(get, 'eiActionButton', action, onRow, held);
  const cases = [
    [{ action: 'open_in_ombrant' }, r, false, 'open', 'Open in Ombrant', 'Enter Gas viscosity in Ombrant, where the formulation is kept.'],
    [{ action: 'enter_here' }, r, false, 'edit', 'Enter here', 'Enter Gas viscosity here, for this design only. It is saved with the design and marked as not in Ombrant.'],
    [{ action: 'enter_here' }, r, true, 'edit', 'Change', 'Enter Gas viscosity here, for this design only. It is saved with the design and marked as not in Ombrant.'],
    [{ action: 'use_estimate', label: 'From Tc', value: 8e-5 }, r, false, 'estimate', 'From Tc', 'Use this estimate for Gas viscosity, marked as estimated. Replace it with a measured value when you have one.'],
    [{ action: 'use_estimate', label: 'Ask CEA', value: null }, r, false, 'where', 'Ask CEA', 'Where to get Gas viscosity.'],
    [{ action: 'change' }, r, true, 'edit', 'Change', 'Change the value entered here for Gas viscosity.'],
    [{ action: 'plan_test', purpose: 'base_rate' }, r, false, 'plan', 'Plan base-rate campaign', 'Size the reference test motors for this propellant, in the next part of this page.'],
    [{ action: 'plan_test', purpose: 'erosive_characterization' }, r, false, 'plan', 'Plan erosive test', 'Size the reference test motors for this propellant, in the next part of this page.'],
    [{ action: 'show_math' }, r, false, 'math', 'Show math', 'How Gas viscosity is worked out.'],
    [{ action: 'why_caveat' }, r, false, 'why', 'Why ⚠?', 'Why Gas viscosity is usable but not met.'],
    [{ action: 'how_do_i_get_this' }, r, false, 'guide', 'How do I get this?', 'Open the guide at Gas viscosity: what it is and how to measure or look it up.'],
    [{ action: 'how_do_i_get_this' }, met, false, 'guide', 'About this', 'Open the guide at Gas viscosity: what it is and how to measure or look it up.'],
    [{ action: 'push_to_ombrant' }, met, true, 'push', 'Push to Ombrant', 'Offer the values entered here to the formulation in Ombrant, where you accept or decline each one.'],
  ];
  for (const [action, onRow, held, kind, text, tip] of cases) {
    const got = button(action, onRow, held);
    assert.deepEqual([got.kind, got.text, got.tip], [kind, text, tip], JSON.stringify(action));
  }
  for (const role of ['run_condition', 'derived', 'constant', 'computed_at_prediction']) {
    assert.equal(button({ action: 'push_to_ombrant' }, { ...met, key: 'T_initial', role }, true), null, role + ': no part of a formulation');
  }
  assert.equal(button({ action: 'push_to_ombrant' }, { ...met, role: 'base' }, true).kind, 'push');
  assert.equal(button({ action: 'enter_here' }).primary, true);
  assert.equal(button({ action: 'history', key: 'beta' }), null);
  assert.equal(button({ action: 'something_new' }), null);
});

test('the Predict button follows the answer: goto while inputs are missing, none for a method that computes nothing', () => {
  const get = pure();
  const answer = (missing, computes = true) => ({ computes, readiness: { method: 'M-MP', missing_count: missing } });
  const goto = 'Go to the first missing input in the checklist below. Every one of them has somewhere to enter it.';
  const cases = [
    [answer(3), false, '3 inputs needed — show me', 'goto', false, goto],
    [answer(1), true, '1 input needed — show me', 'goto', true, goto],
    [answer(0), false, 'Predict', 'predict', false, null],
    [answer(0, false), false, 'Predict', 'none', true, 'M-MP is provisional: Ketterly computes nothing for it, so there is nothing to predict.'],
    [answer(4, false), false, 'Predict', 'none', true, 'M-MP is provisional: Ketterly computes nothing for it, so there is nothing to predict.'],
    [{ error: 'No.' }, true, 'Predict', 'predict', true, null],
    [null, false, 'Predict', 'predict', false, null],
  ];
  for (const [data, busy, text, mode, disabled, tip] of cases) {
    const got = plain(get(`eiPredictState(${JSON.stringify(data)}, ${busy}, 'M-KG')`));
    assert.deepEqual([got.text, got.mode, got.disabled], [text, mode, disabled], JSON.stringify(data));
    if (tip) assert.equal(got.tip, tip);
    else assert.match(got.tip, /^Run the coupled prediction/);
  }
  assert.match(plain(get('eiPredictState({ computes: false, readiness: {} }, false, "M-KG")')).tip, /^M-KG is provisional/, 'the selected code when the report names none');
});

test('the grain temperature: 20 °F is taken, minus 200 °C is refused naming 73 K, an empty box is the default', () => {
  const f = pure('imperial');
  assert.ok(Math.abs(f('eiTempFromShown("20")').kelvin - 266.483) < 1e-3);
  assert.equal(f('eiTempFromShown("-190")').error, 'That is 150 K. Enter the grain temperature in °F.', '150 K itself is outside');
  const c = pure('si');
  assert.equal(c('eiTempFromShown("-200")').error, 'That is 73 K. Enter the grain temperature in °C.');
  assert.equal(c('eiTempFromShown("126.85")').error, 'That is 400 K. Enter the grain temperature in °C.');
  assert.ok(Math.abs(c('eiTempFromShown("126.8")').kelvin - 399.95) < 1e-9);
  assert.equal(c('eiTempFromShown("  ")').kelvin, null);
  assert.equal(c('eiTempFromShown("")').kelvin, null);
});

test('the editor stores a number with its provenance; a citation is needed for literature', () => {
  const get = pure();
  const take = (...args) => call(get, 'eiOverrideFromEditor', 'Gas viscosity', ...args);
  assert.deepEqual(take('8e-5', 'literature', '  '), { error: 'A literature value needs its citation, or it is an estimate.' });
  assert.deepEqual(take('8e-5', 'estimated', '  '), { value: 8e-5, provenance: 'estimated', note: null });
  assert.deepEqual(take(' 8.1e-5 ', 'literature', ' Kubota 1984, table 2 '), { value: 8.1e-5, provenance: 'literature', note: 'Kubota 1984, table 2' });
  for (const text of ['', '  ', 'abc', 'Infinity', '1e999']) assert.deepEqual(take(text, 'measured', 'x'), { error: 'Gas viscosity needs a number.' }, JSON.stringify(text));
});

test('the run record keeps overrides in the order entered; a record that says nothing is not kept', () => {
  const get = pure();
  get('EI.overrides.T_flame = { value: 2600, provenance: "measured", note: "" }');
  get('EI.overrides.mu_gas = { value: 8e-5, provenance: "estimated", note: "from Tc" }');
  get('EI.tInitial = 290');
  assert.deepEqual(plain(get('eiRun()')), {
    t_initial: 290, t_initial_measured: false,
    overrides: [{ key: 'T_flame', value: 2600, provenance: 'measured', note: null }, { key: 'mu_gas', value: 8e-5, provenance: 'estimated', note: 'from Tc' }],
  });
  assert.equal(get('eiRecordToKeep({ t_initial: null, t_initial_measured: false, overrides: [] })'), null);
  assert.deepEqual(call(get, 'eiRecordToKeep', { t_initial: null, t_initial_measured: true, overrides: [] }), { t_initial: null, t_initial_measured: true, overrides: [] });
});

test('a design\'s record is read with anything malformed left out', () => {
  const get = pure();
  const read = (record) => call(get, 'eiStateFromRecord', record);
  assert.deepEqual(read({
    t_initial: 290, t_initial_measured: true,
    overrides: [
      { key: 'T_flame', value: 3000 },
      { key: 'mu_gas', value: '8e-5', provenance: 'measured' },
      { key: 'Pr', value: 0.6, provenance: 'literature', note: 'Handbook' },
      null, ['cp_gas', 1800], { value: 3 },
    ],
  }), {
    overrides: { T_flame: { value: 3000, provenance: 'estimated', note: null }, Pr: { value: 0.6, provenance: 'literature', note: 'Handbook' } },
    tInitial: 290, tInitialMeasured: true,
  });
  const empty = { overrides: {}, tInitial: null, tInitialMeasured: false };
  for (const record of [null, [], 'x', { t_initial: '290', t_initial_measured: 'yes', overrides: 'none' }]) assert.deepEqual(read(record), empty, JSON.stringify(record));
});

test('a push offers every override: the unit of this method\'s row, empty for another method\'s field, literature with its citation', () => {
  const get = pure();
  const overrides = {
    mu_gas: { value: 8e-5, provenance: 'literature', note: 'Kubota 1984' },
    k_solid: { value: 0.4, provenance: 'estimated', note: 'a guess' },
    T_flame: { value: 2600, provenance: 'Measured', note: null },
  };
  assert.deepEqual(call(get, 'eiPushValues', overrides, mpRows()), [
    { key: 'mu_gas', value: 8e-5, unit: 'Pa·s', provenance: 'literature', citation: 'Kubota 1984', note: null },
    { key: 'k_solid', value: 0.4, unit: '', provenance: 'estimated', citation: null, note: 'a guess' },
    { key: 'T_flame', value: 2600, unit: '', provenance: 'estimated', citation: null, note: null },
  ]);
});

test('a push leaves out overrides of rows that are no part of a formulation', () => {
  const get = pure();
  const rows = [...mpRows(), { key: 'lambda_gas', role: 'derived', unit: 'W/(m K)' }, { key: 'T_initial', role: 'run_condition', unit: 'K' }];
  const overrides = {
    lambda_gas: { value: 0.2, provenance: 'measured', note: null },
    mu_gas: { value: 8e-5, provenance: 'measured', note: null },
    T_initial: { value: 290, provenance: 'measured', note: null },
  };
  assert.deepEqual(call(get, 'eiPushValues', overrides, rows).map((v) => v.key), ['mu_gas']);
});

test('the messages of show math, why and plan', () => {
  const get = pure();
  const lambda = mpRows().find((r) => r.key === 'lambda_gas');
  assert.equal(call(get, 'eiMathText', lambda), 'Gas thermal conductivity: λ = μ · cp / Pr', 'a formula of the table wins over the inputs it waits on');
  assert.equal(call(get, 'eiMathText', { key: 'alpha', label: 'α' }), 'α: α = 0.0288 · cp · μ^0.2 · Pr^(-2/3) · (T_f − T_s) / (ρp · c_s · (T_s − T_i))');
  assert.equal(call(get, 'eiMathText', { key: 'r0', label: 'Base burn rate', blocked_by: ['P', 'burn_rate_law'] }), 'Base burn rate is worked out from P and burn_rate_law.');
  assert.equal(call(get, 'eiMathText', { key: 'L_port', label: 'Port length', blocked_by: [] }), 'Port length is worked out from the propellant\'s other values.');
  assert.equal(call(get, 'eiWhyText', { label: 'Prandtl number', reasons: ['estimated', 'outside_typical'], detail: 'From the gas law.' }),
    'Prandtl number: estimated; outside the typical range for this propellant class. From the gas law.');
  assert.equal(call(get, 'eiWhyText', { label: 'Blowing constant', reasons: ['literature_default'], detail: null }), 'Blowing constant: a published default, not calibrated for this propellant.');
  assert.equal(call(get, 'eiPlanText', { purpose: 'base_rate', designs: ['REF-BATES-50'] }),
    'Base-rate campaign: REF-BATES-50. Reference test motors, the next part of this page, sizes them for this propellant and checks them against your case.');
  assert.equal(call(get, 'eiPlanText', { purpose: 'erosive_characterization', designs: ['REF-EB-50-HI', 'REF-EB-50-LO'] }),
    'Erosive campaign: REF-EB-50-HI and REF-EB-50-LO. Reference test motors, the next part of this page, sizes them for this propellant and checks them against your case.');
  assert.equal(call(get, 'eiPlanText', { purpose: 'erosive_characterization', designs: ['REF-EB-50-HI', 'REF-EB-50-MID', 'REF-EB-50-LO'] }),
    'Erosive campaign: REF-EB-50-HI, REF-EB-50-MID and REF-EB-50-LO. Reference test motors, the next part of this page, sizes them for this propellant and checks them against your case.');
});

test('the matrix: methods with rows as columns, inputs in the order first met, a dash where a method has no such input', () => {
  const get = pure();
  const model = call(get, 'eiMatrixModel', allAnswer());
  assert.deepEqual(model.codes, ['M-LR', 'M-KG', 'M-MP', 'M-TL'], 'M-MA has no rows');
  assert.deepEqual(model.lines.slice(0, 4).map((l) => [l.key, l.label, l.cells]), [
    ['rho_p', 'Propellant density', ['met', 'met', 'met', null]],
    ['mu_gas', 'Gas viscosity', ['missing', null, 'missing', null]],
    ['T_surface', 'Surface temperature', [null, 'blocked', 'missing', null]],
    ['G', 'Mass flux', [null, null, 'info', null]],
  ]);
  assert.equal(model.lines.length, 9);
  assert.deepEqual(model.status, ['Not ready', '◌ Can predict', 'Not ready', 'Can predict, with estimates']);
  assert.deepEqual(model.missing, [1, 0, 3, 0]);
});

// ---- The checklist on the page. ----

test('the checklist draws the report in its groups, with its cautions, words and buttons', async () => {
  const { box, rowOf, document, get, calls } = await checklistPage();
  assert.deepEqual(calls('erosive_inputs').at(-1), {
    propellant: { name: 'Wimpy Red', id: 'bkp_1', revision: 8, density: 1729.39 }, method: 'M-MP',
    run: { t_initial: null, t_initial_measured: false, overrides: [] },
  });
  const inputs = box();
  assert.equal(inputs.querySelector('h3').textContent, 'Erosive burning (Mukunda–Paul) — 3 inputs needed before this model can run');
  assert.ok(inputs.querySelector('.eb-inputs-box').classList.contains('unavailable'));
  const lines = Array.from(inputs.querySelectorAll('table.eb-inputs-table tr')).map((tr) => (tr.classList.contains('eb-group') ? '# ' + tr.textContent : tr.dataset.key));
  assert.deepEqual(lines, [
    '# Base (every model)', 'rho_p',
    '# Propellant properties for this model', 'mu_gas', 'cp_gas', 'Pr', 'T_surface',
    '# Worked out from the above', 'lambda_gas',
    '# Model constants', 'beta',
    '# Run conditions for this prediction', 'T_initial',
    '# Computed at prediction time (nothing to do)', 'G',
  ]);
  const cells = (key) => Array.from(rowOf(key).cells).map((c) => c.textContent);
  assert.deepEqual(cells('rho_p'), ['✅ Met', 'Propellant density ρp', '1,729 kg/m^3 · measured', 'About this']);
  assert.deepEqual(cells('mu_gas'), ['❌ Missing', 'Gas viscosity μ', 'not recorded anywhere', 'Open in OmbrantEnter hereEstimate from the flame temperatureHow do I get this?']);
  assert.deepEqual(cells('Pr'), ['⚠ Caveat', 'Prandtl number', '0.58 · estimated · outside the typical range for this propellant classFrom the gas law.', 'Why ⚠?']);
  assert.deepEqual(cells('lambda_gas'), ['⊘ Blocked', 'Gas thermal conductivity λ', 'blocked by Gas viscosity, Gas heat capacity', 'Show math']);
  assert.deepEqual(cells('beta'), ['⚠ Caveat', 'Blowing constant <b>β</b>', '53 · literature · a published default, not calibrated for this propellant; calibration exhausted', 'Plan erosive test'],
    'text from the native side stays text; history has no button');
  assert.equal(rowOf('beta').querySelector('b'), null);
  assert.equal(rowOf('mu_gas').className, 'eb-r-missing');
  assert.equal(rowOf('mu_gas').querySelector('.eb-mark span').title, 'Missing');
  assert.equal(rowOf('mu_gas').querySelector('button.primary').textContent, 'Enter here');
  assert.deepEqual(Array.from(inputs.querySelectorAll('.eb-caution')).map((p) => p.textContent), [
    'Developed on AP composites.', 'The burn law rests on 4 strand-burner points.', 'The density comes from a fictitious record.',
  ]);
  assert.equal(inputs.querySelector('.eb-ready'), null, 'no invitation to predict while inputs are missing');
  assert.match(inputs.textContent, /The standard burn simulation above is unaffected\./);
  const predict = document.getElementById('eb-predict');
  assert.deepEqual([predict.textContent, predict.dataset.mode, predict.disabled], ['3 inputs needed — show me', 'goto', false]);
  assert.equal(get('burnStepFacts().missing'), 3, 'the Burn page\'s step words count what this method still needs');
});

test('an override typed inline changes readiness, is saved with the design as one undo point, and leaves with Remove', async () => {
  const { button, rowOf, click, document, get, calls, msg, box } = await checklistPage();
  const undoBefore = get('S.undo.length');
  await click(button('mu_gas', 'Enter here'));
  const editor = rowOf('mu_gas').nextElementSibling;
  assert.equal(editor.className, 'eb-editor-row');
  assert.equal(document.activeElement.id, 'eb-edit-value');
  assert.deepEqual(Array.from(editor.querySelectorAll('label')).map((l) => l.firstChild.textContent), ['Gas viscosity (Pa·s) ', 'came from ', 'note ']);
  assert.equal(editor.querySelector('select').value, 'estimated');
  const save = () => Array.from(editor.querySelectorAll('button')).find((x) => x.textContent === 'Save for this prediction');
  editor.querySelector('#eb-edit-value').value = 'lots';
  await click(save());
  assert.equal(msg(), 'Gas viscosity needs a number.');
  editor.querySelector('#eb-edit-value').value = '8.1e-5';
  editor.querySelector('select').value = 'literature';
  await click(save());
  assert.equal(msg(), 'A literature value needs its citation, or it is an estimate.');
  assert.equal(get('S.motor.erosive_inputs'), undefined, 'nothing stored after a refusal');
  editor.querySelector('select').value = 'estimated';
  editor.querySelector('#eb-edit-note').value = '  my guess ';
  await click(save());
  await settle();
  assert.deepEqual(calls('erosive_inputs').at(-1).run, { t_initial: null, t_initial_measured: false, overrides: [{ key: 'mu_gas', value: 8.1e-5, provenance: 'estimated', note: 'my guess' }] });
  assert.deepEqual(plain(get('S.motor.erosive_inputs')), { t_initial: null, t_initial_measured: false, overrides: [{ key: 'mu_gas', value: 8.1e-5, provenance: 'estimated', note: 'my guess' }] });
  assert.equal(get('S.dirty'), true);
  assert.equal(get('S.undo.length'), undoBefore + 1);
  assert.equal(rowOf('mu_gas').className, 'eb-r-met');
  assert.equal(document.getElementById('eb-predict').textContent, '2 inputs needed — show me');
  assert.ok(Array.from(box().querySelectorAll('.eb-caution')).some((p) => p.textContent === '1 value entered here and not in Ombrant. They are saved with this prediction. Push each one to Ombrant to make it part of the formulation.'));

  // The same run again records nothing.
  get('S.dirty = false');
  await get('eiRefresh(true)');
  assert.equal(get('S.undo.length'), undoBefore + 1);
  assert.equal(get('S.dirty'), false);

  // Change, then Remove override: the design loses its record.
  await click(button('mu_gas', 'Change'));
  const again = rowOf('mu_gas').nextElementSibling;
  assert.equal(again.querySelector('#eb-edit-value').value, '0.000081');
  assert.equal(again.querySelector('#eb-edit-note').value, 'my guess');
  await click(Array.from(again.querySelectorAll('button')).find((x) => x.textContent === 'Remove override'));
  await settle();
  assert.equal(get('S.motor.erosive_inputs'), undefined);
  assert.equal(get('S.dirty'), true);
  assert.equal(rowOf('mu_gas').className, 'eb-r-missing');
});

test('a method that computes nothing: shown whole with its cautions, Predict disabled, and no invitation even with nothing missing', async () => {
  const { box, document } = await checklistPage({ erosive_inputs: KG_ANSWER });
  const predict = document.getElementById('eb-predict');
  assert.deepEqual([predict.textContent, predict.dataset.mode, predict.disabled], ['Predict', 'none', true]);
  assert.equal(predict.title, 'M-KG is provisional: Ketterly computes nothing for it, so there is nothing to predict.');
  assert.deepEqual(Array.from(box().querySelectorAll('.eb-caution')).map((p) => p.textContent), [
    '◌ Provisional — not verified. A model nobody has checked.',
    'Ketterly cannot compute this method, whatever the checklist says. It is listed so that what it would need, and the fact that it is not verified, are visible.',
  ]);
  assert.equal(box().querySelector('.eb-ready'), null);
  assert.ok(!box().querySelector('.eb-inputs-box').classList.contains('unavailable'));
});

test('with nothing missing the checklist invites a prediction', async () => {
  const ready = { ...KG_ANSWER, computes: true, readiness: { ...KG_ANSWER.readiness, provisional: false } };
  const { box, document } = await checklistPage({ erosive_inputs: ready });
  assert.equal(box().querySelector('.eb-ready').textContent, 'Can predict. Press Predict to run it. Having every input is not the same as the answer being right: see Method for what this one cannot tell you.');
  assert.equal(document.getElementById('eb-predict').dataset.mode, 'predict');
});

test('All models shows every method side by side, and hides again', async () => {
  const { box, click, calls } = await checklistPage();
  assert.equal(calls('erosive_inputs_all').length, 0, 'asked for only while shown');
  await click(box().querySelector('#eb-all-models'));
  assert.deepEqual(calls('erosive_inputs_all'), [{ propellant: { name: 'Wimpy Red', id: 'bkp_1', revision: 8, density: 1729.39 }, run: { t_initial: null, t_initial_measured: false, overrides: [] } }]);
  const matrix = box().querySelector('table.eb-matrix');
  assert.deepEqual(Array.from(matrix.querySelectorAll('thead th')).map((th) => th.textContent), ['Input', 'M-LR', 'M-KG', 'M-MP', 'M-TL']);
  const body = Array.from(matrix.querySelectorAll('tbody tr')).map((tr) => Array.from(tr.cells).map((c) => c.textContent));
  assert.deepEqual(body[2], ['Surface temperature', '–', '⊘', '❌', '–']);
  assert.deepEqual(body.at(-2), ['Status', 'Not ready', '◌ Can predict', 'Not ready', 'Can predict, with estimates']);
  assert.deepEqual(body.at(-1), ['Inputs needed', '1', '0', '3', '0']);
  assert.equal(matrix.querySelector('td.eb-none').title, 'not used by this model');
  assert.equal(matrix.querySelector('td.eb-r-blocked').title, 'Blocked');
  assert.equal(box().querySelector('#eb-all-models').textContent, 'Hide the other models');
  await click(box().querySelector('#eb-all-models'));
  assert.equal(box().querySelector('table.eb-matrix'), null);
  assert.equal(box().querySelector('#eb-all-models').textContent, 'All models');
});

test('an answer overtaken by a newer question is never drawn, and edits ask once after the pause', async () => {
  const held = [];
  const gate = { hold: false };
  const answer = (args) => (args.method === 'M-KG' ? KG_ANSWER : mpAnswer(args));
  const { get, box, clock, calls } = await checklistPage({
    erosive_inputs: (args) => (gate.hold ? new Promise((resolve) => held.push(() => resolve(answer(args)))) : answer(args)),
  });
  gate.hold = true;
  const before = calls('erosive_inputs').length;
  get('P.method = "M-KG"');
  get('eiRefresh(false)');
  get('P.method = "M-MP"');
  get('eiRefresh(false)');
  assert.equal(calls('erosive_inputs').length, before + 1, 'one question at a time');
  held.shift()();  // the M-KG answer, already out of date
  await settle(); await settle();
  assert.doesNotMatch(box().textContent, /King/, 'the stale answer is not shown');
  assert.equal(calls('erosive_inputs').length, before + 2);
  held.shift()();
  await settle(); await settle();
  assert.match(box().querySelector('h3').textContent, /Mukunda–Paul/);
  gate.hold = false;

  // Three edits in a burst make one request, 180 ms after the last.
  const n = calls('erosive_inputs').length;
  for (let k = 0; k < 3; k++) {
    get('S.motor.propellant.density = ' + (1700 + k));
    get('tellParts("edited", {})');
    clock.advance(100);
  }
  assert.equal(calls('erosive_inputs').length, n);
  clock.advance(80);
  assert.equal(calls('erosive_inputs').length, n + 1);
  assert.equal(calls('erosive_inputs').at(-1).propellant.density, 1702);
});

test('the grain temperature box: a value in range is taken and sent, one outside is refused with the box\'s message', async () => {
  const { document, get, calls } = await checklistPage();
  const box = document.getElementById('eb-t-initial');
  const measured = document.getElementById('eb-t-initial-measured');
  const change = async (node) => { node.dispatchEvent(new document.defaultView.Event('change')); await settle(); await settle(); };
  const n = calls('erosive_inputs').length;
  box.value = '-200';
  await change(box);
  assert.equal(box.validationMessage, 'That is 73 K. Enter the grain temperature in °C.');
  assert.equal(get('EI.tInitial'), null);
  assert.equal(calls('erosive_inputs').length, n, 'a refused value asks nothing');
  box.value = '20';
  await change(box);
  assert.equal(box.validationMessage, '');
  assert.ok(Math.abs(calls('erosive_inputs').at(-1).run.t_initial - 293.15) < 1e-9);
  measured.checked = true;
  await change(measured);
  assert.equal(calls('erosive_inputs').at(-1).run.t_initial_measured, true);
  assert.ok(Math.abs(get('S.motor.erosive_inputs.t_initial') - 293.15) < 1e-9);
  box.value = '';
  await change(box);
  measured.checked = false;
  await change(measured);
  assert.equal(get('S.motor.erosive_inputs'), undefined, 'nothing left to keep');
  // The box follows the unit system.
  get('EI.tInitial = 266.4833333333333; setUnitSystem("imperial"); eiShowTemp()');
  assert.equal(box.value, '20');
});

test('another design brings its own overrides and temperature, and forgets the last one\'s', async () => {
  const record = { t_initial: 288.15, t_initial_measured: true, overrides: [{ key: 'mu_gas', value: 9e-5, provenance: 'measured', note: null }] };
  const { get, document, rowOf, calls } = await checklistPage({}, { design: { erosive_inputs: record } });
  assert.equal(document.getElementById('eb-t-initial').value, '15');
  assert.equal(document.getElementById('eb-t-initial-measured').checked, true);
  assert.deepEqual(calls('erosive_inputs').at(-1).run, record);
  assert.equal(rowOf('mu_gas').className, 'eb-r-met');
  assert.equal(get('S.undo.length'), 0, 'reading the design is no edit');
  get('S.motor = { name: "N", grains: [], nozzle: {}, limits: {}, propellant: { name: "Other" } }; tellParts("loaded")');
  assert.equal(document.getElementById('eb-t-initial').value, '');
  assert.deepEqual(plain(get('eiRun()')), { t_initial: null, t_initial_measured: false, overrides: [] });
});

test('going to the first missing input focuses it and flashes it for 1,200 ms', async () => {
  const { document, rowOf, clock, click } = await checklistPage();
  await click(document.getElementById('eb-predict'));
  const first = rowOf('mu_gas');
  assert.ok(first.classList.contains('eb-flash'));
  assert.equal(document.activeElement.textContent, 'Open in Ombrant');
  clock.advance(1199);
  assert.ok(first.classList.contains('eb-flash'));
  clock.advance(1);
  assert.ok(!first.classList.contains('eb-flash'));
});

test('the row buttons: estimates, the way to a value, the formula, the reason and the test plan each answer under their own row', async () => {
  const sentence = 'The command open_in_ombrant is not available in this version of Ketterly yet; its work comes with a later version.';
  const { button, click, msg, calls, get, document, rowOf, box } = await checklistPage({ open_in_ombrant: new Error(sentence) });
  assert.equal(document.getElementById('eb-inputs-msg'), null, 'no message before the first');
  // The message is the one line right under the row whose button was pressed.
  const under = (key) => {
    assert.equal(box().querySelectorAll('#eb-inputs-msg').length, 1);
    assert.equal(rowOf(key).nextElementSibling.querySelector('#eb-inputs-msg'), document.getElementById('eb-inputs-msg'), key);
  };

  await click(button('cp_gas', 'Ask the thermochemistry program'));
  under('cp_gas');
  assert.equal(msg(), sentence + ' Enter Gas heat capacity in Ask the thermochemistry program, then publish the propellant again.');
  assert.deepEqual(calls('open_in_ombrant'), [{ id: 'bkp_1', field: 'cp_gas' }]);
  assert.deepEqual(plain(get('EI.overrides')), {}, 'an estimate without a value sets nothing');

  await click(button('mu_gas', 'Open in Ombrant'));
  under('mu_gas');
  assert.equal(msg(), sentence + ' Enter Gas viscosity in Ombrant › Erosive Burning › Gas viscosity, then publish the propellant again.');

  await click(button('lambda_gas', 'Show math'));
  under('lambda_gas');
  assert.equal(msg(), 'Gas thermal conductivity: λ = μ · cp / Pr');
  await click(button('Pr', 'Why ⚠?'));
  under('Pr');
  assert.equal(msg(), 'Prandtl number: estimated; outside the typical range for this propellant class. From the gas law.');
  await click(button('beta', 'Plan erosive test'));
  under('beta');
  assert.match(msg(), /^Erosive campaign: REF-EB-50-HI and REF-EB-50-LO\. /);
  // A redraw keeps the message under its row.
  await get('eiRefresh(true)');
  under('beta');

  await click(button('mu_gas', 'Estimate from the flame temperature'));
  await settle();
  assert.deepEqual(plain(get('EI.overrides')), { mu_gas: { value: 8.6881e-5, provenance: 'estimated', note: 'Estimate from the flame temperature' } });
});

test('without a propellant id the way to a value is said in words, and a push gives the value to pin', async () => {
  const { button, click, msg, calls, get } = await checklistPage({}, { design: { propellant: { name: 'Typed in', density: 1700 } } });
  await click(button('mu_gas', 'Open in Ombrant'));
  assert.equal(msg(), 'Enter Gas viscosity in Ombrant › Erosive Burning › Gas viscosity, then publish the propellant again. Ketterly notices the new revision and offers to update this design.');
  assert.equal(calls('open_in_ombrant').length, 0);
  get('EI.overrides.mu_gas = { value: 0.00009, provenance: "measured", note: null }');
  await get('eiRefresh(true)');
  await click(button('mu_gas', 'Push to Ombrant'));
  assert.equal(msg(), 'In Ombrant, pin Gas viscosity = 9e-5 Pa·s with provenance "measured", then publish the propellant again. This value stays here until the library has it.');
});

test('an Ombrant that takes no links or suggestions is told what to do by hand, and no command is sent', async () => {
  const { button, click, msg, calls, get } = await checklistPage({ ombrant_presence: { ...OMBRANT.ombrant_presence, deep_link_scheme: null, accepts: [] } });
  await click(button('mu_gas', 'Open in Ombrant'));
  assert.equal(msg(), 'Enter Gas viscosity in Ombrant › Erosive Burning › Gas viscosity, then publish the propellant again. Ketterly notices the new revision and offers to update this design.');
  get('EI.overrides.mu_gas = { value: 0.00009, provenance: "measured", note: null }');
  await get('eiRefresh(true)');
  await click(button('mu_gas', 'Push to Ombrant'));
  assert.match(msg(), /^In Ombrant, pin Gas viscosity = 9e-5 Pa·s with provenance "measured"/);
  assert.deepEqual([calls('open_in_ombrant').length, calls('push_to_ombrant').length], [0, 0]);
});

test('a push sends every override held, and a failure leaves only its text', async () => {
  const answers = [new Error('Ombrant is not running.'), null];
  const { button, click, msg, calls, get } = await checklistPage({
    push_to_ombrant: () => { const a = answers.shift(); if (a instanceof Error) throw a.message; return a; },
  });
  get('EI.overrides.mu_gas = { value: 0.00009, provenance: "literature", note: "Kubota" }; EI.overrides.k_solid = { value: 0.4, provenance: "estimated", note: null }');
  await get('eiRefresh(true)');
  await click(button('mu_gas', 'Push to Ombrant'));
  assert.equal(msg(), 'Ombrant is not running.');
  assert.equal(Object.keys(plain(get('EI.overrides'))).length, 2, 'the overrides stay');
  await click(button('mu_gas', 'Push to Ombrant'));
  assert.equal(msg(), 'Sent 2 values to Ombrant, and waiting for its answer. Accept them there and publish the propellant again; they stay here until the library has them.');
  const sent = calls('push_to_ombrant').at(-1);
  assert.deepEqual(sent.propellant, { id: 'bkp_1', revision: 8, name: 'Wimpy Red' });
  assert.deepEqual(sent.values, [
    { key: 'mu_gas', value: 0.00009, unit: 'Pa·s', provenance: 'literature', citation: 'Kubota', note: null },
    { key: 'k_solid', value: 0.4, unit: '', provenance: 'estimated', citation: null, note: null },
  ]);
  assert.equal(sent.known, null);
  assert.equal(sent.recipe.density, 1729.39);
  assert.equal(sent.reason, 'Entered in Ketterly to run M-MP');
});

test('a failed read shows its text in an error box, Predict falls back, and the next refresh asks again', async () => {
  const sentence = 'The command erosive_inputs is not available in this version of Ketterly yet; its work comes with a later version.';
  // A page that asked without end would never let the test go on: past a
  // bound the answers stop coming, and the count below tells.
  let asked = 0;
  const { box, document, get, calls } = await checklistPage({
    erosive_inputs: () => { asked += 1; if (asked > 20) return new Promise(() => {}); throw sentence; },
  });
  assert.equal(box().querySelector('.error').textContent, sentence);
  assert.equal(document.getElementById('eb-predict').textContent, 'Predict');
  const n = calls('erosive_inputs').length;
  await get('eiRefresh(false)');
  assert.equal(calls('erosive_inputs').length, n + 1);
  // The Design page's erosion line wants the checklist each time it is drawn,
  // and the checklist draws it: after a failure that must not ask again.
  get('S.sim = { summary: { peak_flux: 500 } }; S.motor.limits = { max_mass_flux: 700 }');
  await get('eiRefresh(true)');
  for (let k = 0; k < 5; k++) await settle();
  assert.equal(calls('erosive_inputs').length, n + 2);
  assert.match(document.getElementById('erosion-note').textContent, /^These numbers leave out erosive burning\. Mass flux reaches 71% of your limit/);
});

test('Predict with nothing missing runs the prediction with the run record, and a refusal is shown under the method', async () => {
  const ready = { ...KG_ANSWER, computes: true, readiness: { ...KG_ANSWER.readiness, provisional: false } };
  const sentence = 'The command predict_erosive is not available in this version of Ketterly yet; its work comes with a later version.';
  const { document, click, calls, get } = await checklistPage({ erosive_inputs: ready, predict_erosive: new Error(sentence) }, { design: { erosive_inputs: { t_initial: 290, t_initial_measured: false, overrides: [] } } });
  await click(document.getElementById('eb-predict'));
  const sent = calls('predict_erosive');
  assert.equal(sent.length, 1);
  assert.deepEqual([sent[0].method, sent[0].overrides, sent[0].run], ['M-MP', null, { t_initial: 290, t_initial_measured: false, overrides: [] }]);
  assert.equal(sent[0].motor.name, 'M');
  assert.equal(document.querySelector('#eb-prediction .error').textContent, sentence);
  assert.equal(get('P.error'), sentence);
  assert.equal(document.getElementById('eb-predict').disabled, false, 'free again once it has answered');
  get('tellParts("stopPrediction")');
  assert.equal(document.querySelector('#eb-prediction .error'), null);
  assert.equal(get('P.error'), null);
});

test('the method list fills the choice, M-MP first, and another method asks for its own checklist', async () => {
  const { document, calls, box } = await checklistPage({ erosive_inputs: (a) => (a.method === 'M-KG' ? KG_ANSWER : mpAnswer(a)) });
  const select = document.getElementById('eb-method');
  assert.deepEqual(Array.from(select.options).map((o) => [o.value, o.textContent]),
    [['M-SRV', 'M-SRV — Saint-Robert/Vieille (no erosive model)'], ['M-KG', 'M-KG — King'], ['M-MP', 'M-MP — Mukunda–Paul']]);
  assert.equal(select.value, 'M-MP');
  select.value = 'M-KG';
  select.dispatchEvent(new document.defaultView.Event('change'));
  await settle(); await settle();
  assert.equal(calls('erosive_inputs').at(-1).method, 'M-KG');
  assert.match(box().querySelector('h3').textContent, /^Erosive burning \(King\)/);
});

test('a design without a propellant says so instead of keeping the last design\'s checklist', async () => {
  const { get, box, calls } = await checklistPage();
  const n = calls('erosive_inputs').length;
  get('S.motor = { name: "Bare", grains: [], nozzle: {}, limits: {} }; tellParts("loaded")');
  await get('eiRefresh(false)');
  assert.equal(box().textContent, 'This design has no propellant yet, so there is nothing to check. Choose one on the Propellant page.');
  assert.equal(calls('erosive_inputs').length, n);
  assert.equal(get('document.getElementById("eb-predict").textContent'), 'Predict');
});

test('an answer that arrives while a value is being typed redraws the checklist without taking the typing away', async () => {
  const { button, click, rowOf, document, get } = await checklistPage();
  await click(button('mu_gas', 'Enter here'));
  document.getElementById('eb-edit-value').value = '7.5e-5';
  document.getElementById('eb-edit-provenance').value = 'measured';
  const note = document.getElementById('eb-edit-note');
  note.value = 'thermocouple';
  note.focus();
  note.setSelectionRange(3, 3);
  await get('eiRefresh(true)');
  const editor = rowOf('mu_gas').nextElementSibling;
  assert.equal(editor.className, 'eb-editor-row');
  assert.notEqual(document.getElementById('eb-edit-note'), note, 'the checklist was drawn again');
  assert.deepEqual(['eb-edit-value', 'eb-edit-provenance', 'eb-edit-note'].map((id) => document.getElementById(id).value), ['7.5e-5', 'measured', 'thermocouple']);
  assert.equal(document.activeElement.id, 'eb-edit-note');
  assert.equal(document.activeElement.selectionStart, 3);
});

test('undo on the Burn page takes a value back out, though the page is drawn before the checklist hears of it', async () => {
  const { get, rowOf, calls } = await checklistPage();
  get('showView("burn")');
  await settle();
  get('eiSetOverride("mu_gas", 8e-5, "estimated", null)');
  await settle(); await settle();
  assert.equal(rowOf('mu_gas').className, 'eb-r-met');
  get('undo()');
  await settle(); await settle();
  assert.equal(get('S.motor.erosive_inputs'), undefined);
  assert.deepEqual(plain(get('[S.undo.length, S.redo.length]')), [0, 1], 'nothing written back, so redo is still there');
  assert.deepEqual(calls('erosive_inputs').at(-1).run.overrides, []);
  assert.equal(rowOf('mu_gas').className, 'eb-r-missing');
  get('redo()');
  await settle(); await settle();
  assert.equal(rowOf('mu_gas').className, 'eb-r-met');
  assert.deepEqual(plain(get('Object.keys(EI.overrides)')), ['mu_gas']);
});

// ---- Units: the native side writes SI with its own unit texts. ----

test('a row\'s value and its estimate read in the chosen unit system', () => {
  const cases = [
    // [key, native unit, SI value, imperial, SI]
    ['rho_p', 'kg/m3', 1729.3886, '0.06248 lb/in³', '1.729 g/cm³'],
    ['mu_gas', 'Pa s', 8.6881e-5, '5.838e-5 lb/ft·s', '8.688e-5 Pa·s'],
    ['T_initial', 'K', 298.15, '77 °F', '25 °C'],
    ['P', 'Pa', 6894757.293168, '1,000 psi', '6.895 MPa'],
    ['cstar', 'm/s', 1524, '5,000 ft/s', '1,524 m/s'],
    ['r0', 'm/s', 0.0254, '1 in/s', '25.4 mm/s'],
    ['cp_gas', 'J/(kg K)', 4186.8, '1 BTU/lb·°F', '4,187 J/kg·K'],
    ['M_gas_kg_per_kmol', 'kg/kmol', 23.5, '23.5 kg/kmol', '23.5 kg/kmol'],
    ['Pr', '-', 0.58, '0.58', '0.58'],
  ];
  for (const [units, column] of [['imperial', 3], ['si', 4]]) {
    const get = pure(units);
    for (const c of cases) {
      const [key, unit, value] = c;
      assert.equal(call(get, 'eiValueText', { key, unit, value, state: 'met' }), c[column], `${key} in ${units}`);
    }
  }
  // The native side's own texts: a ready-made value and a row's note.
  const notes = [
    ['3.2542 mm/s · 0.3463', '0.1281 in/s · 0.3463', '3.254 mm/s · 0.3463'],
    ['3.2542 mm/s at 1.000 MPa, n = 0.3463, from 4 firings', '0.1281 in/s at 145 psi, n = 0.3463, from 4 firings', '3.254 mm/s at 1 MPa, n = 0.3463, from 4 firings'],
    ['default: 298.15 K, room temperature', 'default: 77 °F, room temperature', 'default: 25 °C, room temperature'],
    ['The caution level is 700 kg/(m2 s)', 'The caution level is 0.9956 lb/in²·s', 'The caution level is 700 kg/m²·s'],
    ['Published as 0.1 W/(m K), but μ·cp/Pr gives 0.2 W/(m K)', 'Published as 0.05778 BTU/h·ft·°F, but μ·cp/Pr gives 0.1156 BTU/h·ft·°F',
      'Published as 0.1 W/m·K, but μ·cp/Pr gives 0.2 W/m·K'],
    ['a_SI in SI at 4 Kn', 'a_SI in SI at 4 Kn', 'a_SI in SI at 4 Kn'],
    ['3000 kg/m3 is outside the plausible range 800 kg/m3 to 2500 kg/m3', '0.1084 lb/in³ is outside the plausible range 0.0289 lb/in³ to 0.09032 lb/in³',
      '3 g/cm³ is outside the plausible range 0.8 g/cm³ to 2.5 g/cm³'],
  ];
  for (const [units, column] of [['imperial', 1], ['si', 2]]) {
    const get = pure(units);
    for (const n of notes) assert.equal(get(`eiNoteText(${JSON.stringify(n[0])})`), n[column], `${n[0]} in ${units}`);
  }

  const get = pure('imperial');
  const density = { key: 'rho_p', label: 'Propellant density', unit: 'kg/m3', state: 'missing' };
  const offer = (label, value) => call(get, 'eiActionButton', { action: 'use_estimate', label, value }, density, false).text;
  assert.equal(offer('Use estimate: 1729.3886 kg/m3 (ap composite class default)', 1729.3886), 'Use estimate: 0.06248 lb/in³ (ap composite class default)');
  assert.equal(offer('Use estimate: 95% of theoretical density', null), 'Use estimate: 95% of theoretical density', 'no number, nothing to convert');
  // Every offer with a value names it in the chosen units: in its place when
  // the label states it, else after the colon with the way it is worked out.
  const offers = [
    [{ key: 'Pr', unit: '-' }, 'Use estimate: Eucken, 4γ/(9γ − 5)', 4.8 / 5.8, 'Use estimate: 0.8276 (Eucken, 4γ/(9γ − 5))'],
    [{ key: 'lambda_gas', unit: 'W/(m K)' }, 'Compute: μ·cp/Pr', 0.2, 'Compute: 0.1156 BTU/h·ft·°F (μ·cp/Pr)'],
    [{ key: 'mu_gas', unit: 'Pa s' }, 'Use estimate: viscosity power law in temperature', 7.2e-5, 'Use estimate: 4.838e-5 lb/ft·s (viscosity power law in temperature)'],
    [{ key: 'T_surface', unit: 'K' }, 'Use estimate: 1000 K (ap composite class default)', 1000, 'Use estimate: 1,340 °F (ap composite class default)'],
    [{ key: 'surface_roughness_m', unit: 'm' }, 'Use the default: smooth, 0', 0, 'Use the default: smooth, 0 in'],
  ];
  for (const [r, label, value, want] of offers) {
    assert.equal(call(get, 'eiActionButton', { action: 'use_estimate', label, value }, { ...r, label: r.key, state: 'missing' }, false).text, want, label);
  }
});

function unitAnswer(args = {}) {
  const held = Object.fromEntries(((args.run && args.run.overrides) || []).map((o) => [o.key, o]));
  const mu = held.mu_gas
    ? row('mu_gas', 'Gas viscosity at chamber temperature', 'propellant', held.mu_gas.value > 1e-3 ? 'missing' : 'met', { symbol: 'μ', unit: 'Pa s', value: held.mu_gas.value,
      provenance: 'estimated', reasons: held.mu_gas.value > 1e-3 ? ['outside_physical'] : ['local_override'], detail: held.mu_gas.value > 1e-3 ? 'That viscosity is a liquid\'s.' : null,
      actions: [{ action: 'change', key: 'mu_gas', unit: 'Pa s' }] })
    : row('mu_gas', 'Gas viscosity at chamber temperature', 'propellant', 'missing', { symbol: 'μ', unit: 'Pa s', reasons: ['absent'],
      actions: [{ action: 'enter_here', key: 'mu_gas', unit: 'Pa s' }, { action: 'use_estimate', estimator: 'class_default', label: 'Use estimate: 0.000086881 Pa s (ap composite class default)', value: 8.6881e-5 },
        { action: 'use_estimate', estimator: 'class_default', label: 'Use estimate: 0.01 Pa s (a slip)', value: 0.01 }] });
  const rows = [
    row('rho_p', 'Propellant density', 'base', 'met', { symbol: 'ρp', unit: 'kg/m3', value: 1729.3886, provenance: 'measured',
      actions: [{ action: 'use_estimate', estimator: 'class_default', label: 'No class default for a unknown propellant — name the class in Ombrant, or enter a value' }] }),
    row('gamma', 'Ratio of specific heats', 'propellant', 'missing', { symbol: 'γ', reasons: ['absent'] }),
    mu,
    row('lambda_gas', 'Gas thermal conductivity', 'derived', 'blocked', { symbol: 'λ', unit: 'W/(m K)', reasons: ['blocked'], blocked_by: ['gamma'],
      actions: [{ action: 'open_in_ombrant', app: 'Ombrant', screen: 'Erosive Burning', field: 'Thermal conductivity' },
        { action: 'use_estimate', estimator: 'eucken', label: 'Use estimate: Eucken, 4γ/(9γ − 5)' }] }),
  ];
  const missing = rows.filter((r) => r.state === 'missing').length;
  return { readiness: { method: 'M-MP', status: 'not_ready', rows, missing_count: missing, provisional: false }, method_name: 'Mukunda–Paul', computes: true, headline: 'Not ready', status_label: 'Not ready' };
}

test('in imperial units the checklist and its editor speak imperial, keep SI in the design, and redraw when the units change', async () => {
  const { rowOf, button, click, document, get, calls } = await checklistPage({ erosive_inputs: unitAnswer }, { units: 'imperial' });
  assert.equal(rowOf('rho_p').cells[2].textContent, '0.06248 lb/in³ · measured');
  await click(button('mu_gas', 'Enter here'));
  const editor = rowOf('mu_gas').nextElementSibling;
  assert.equal(editor.querySelector('label').firstChild.textContent, 'Gas viscosity at chamber temperature (lb/ft·s) ');
  editor.querySelector('#eb-edit-value').value = '5e-5';
  await click(Array.from(editor.querySelectorAll('button')).find((x) => x.textContent === 'Save for this prediction'));
  await settle();
  const sent = calls('erosive_inputs').at(-1).run.overrides[0];
  assert.equal(sent.key, 'mu_gas');
  assert.ok(Math.abs(sent.value - 5e-5 * 1.488163943570828) < 1e-12, `${sent.value} Pa s`);
  assert.equal(rowOf('mu_gas').cells[2].textContent, '5e-5 lb/ft·s · estimated');
  await click(button('mu_gas', 'Change'));
  assert.equal(document.getElementById('eb-edit-value').value, '0.00005', 'the editor gives back what was typed');
  get('changeUnits("si")');
  assert.equal(rowOf('rho_p').cells[2].textContent, '1.729 g/cm³ · measured', 'drawn again in the new units');
});

test('Use estimate applies the estimate and says so, or says why it cannot', async () => {
  const { button, click, msg, get, calls } = await checklistPage({ erosive_inputs: unitAnswer }, { units: 'imperial' });
  await click(button('lambda_gas', 'Use estimate: Eucken, 4γ/(9γ − 5)'));
  // The row offers no Enter here, so the message names none.
  assert.equal(msg(), 'Ketterly cannot work out this estimate of gas thermal conductivity (Eucken, 4γ/(9γ − 5)): the propellant does not record all it is worked out from.' +
    ' It waits on Ratio of specific heats. Enter the value in Ombrant › Erosive Burning › Thermal conductivity, then publish the propellant again.');
  assert.equal(calls('open_in_ombrant').length, 0, 'the program is not asked to open an estimate');
  assert.deepEqual(plain(get('EI.overrides')), {});

  await click(button('rho_p', 'No class default for a unknown propellant — name the class in Ombrant, or enter a value'));
  assert.equal(msg(), 'No class default for a unknown propellant — name the class in Ombrant, or enter a value.');

  await click(button('mu_gas', 'Use estimate: 5.838e-5 lb/ft·s (ap composite class default)'));
  await settle();
  assert.deepEqual(plain(get('EI.overrides')), { mu_gas: { value: 8.6881e-5, provenance: 'estimated', note: 'Use estimate: 0.000086881 Pa s (ap composite class default)' } });
  assert.equal(msg(), 'Using 5.838e-5 lb/ft·s for Gas viscosity at chamber temperature, marked as estimated. Replace it with a measured value when you have one.');

  get('eiRemoveOverride("mu_gas")');
  await settle(); await settle();
  await click(button('mu_gas', 'Use estimate: 0.00672 lb/ft·s (a slip)'));
  await settle();
  assert.equal(msg(), 'The estimate for Gas viscosity at chamber temperature was not taken: physically impossible. That viscosity is a liquid\'s. Enter a value with Change instead.');
});

test('a refusal names the inputs by their labels, in a sentence', () => {
  const get = pure();
  get('EI.data = ' + JSON.stringify({ readiness: { rows: [
    { key: 'mu_gas', label: 'Gas viscosity at chamber temperature' }, { key: 'c_solid', label: 'Solid propellant specific heat' }, { key: 'Pr', label: 'Prandtl number' },
  ] } }));
  get('EI.all = ' + JSON.stringify([{ readiness: { rows: [{ key: 'G_th', label: 'Threshold mass flux', role: 'constant' }] } }]));
  const cases = [
    ['M-MP: not recorded: mu_gas',
      'M-MP cannot run: the gas viscosity at chamber temperature is not recorded for this propellant. Enter it in the Erosive inputs checklist, or in Ombrant, and predict again.'],
    ['M-LR: not recorded: mu_gas, c_solid, Pr',
      'M-LR cannot run: the gas viscosity at chamber temperature, solid propellant specific heat and Prandtl number are not recorded for this propellant. Enter them in the Erosive inputs checklist, or in Ombrant, and predict again.'],
    ['M-TL: not recorded: G_th', 'M-TL cannot run: the threshold mass flux is not recorded for this propellant. Fit it from your own erosive firings with Calibrate from tests… on the Burn page, or predict with another method.'],
    ['M-TL: not recorded: k_G', 'M-TL cannot run: the k_G is not recorded for this propellant. Enter it in the Erosive inputs checklist, or in Ombrant, and predict again.'],
    ['This is not a Ketterly research result: missing field `result`', 'This is not a Ketterly research result: the result part is missing.'],
    ['Could not read the file: it is not a regular file', 'Could not read the file: it is not a regular file'],
  ];
  for (const [said, want] of cases) assert.equal(get(`eiSentence(${JSON.stringify(said)})`), want, said);
  // Rows of another method name what the checklist's own do not.
  const rows = [{ key: 'k_G', label: 'Slope above the threshold', role: 'constant' }];
  assert.equal(get(`eiSentence("M-TL: not recorded: G_th, k_G", ${JSON.stringify(rows)})`),
    'M-TL cannot run: the threshold mass flux and slope above the threshold are not recorded for this propellant. Fit them from your own erosive firings with Calibrate from tests… on the Burn page, or predict with another method.');
});

test('a prediction refused for a missing input says which one, by its label', async () => {
  const ready = { ...mpAnswer(), readiness: { ...mpAnswer().readiness, missing_count: 0 } };
  const { document, click } = await checklistPage({ erosive_inputs: ready, predict_erosive: new Error('M-MP: not recorded: mu_gas') });
  await click(document.getElementById('eb-predict'));
  assert.equal(document.querySelector('#eb-prediction .error').textContent,
    'M-MP cannot run: the gas viscosity is not recorded for this propellant. Enter it in the Erosive inputs checklist, or in Ombrant, and predict again.');
});

test('undo and redo keep the checklist\'s answer while the propellant, method and values are those it was for, and ask again when not', async () => {
  const { get, calls, clock, box } = await checklistPage();
  const step = async (js) => { get(js); clock.advance(1000); await settle(); await settle(); };
  // Each change is made without being asked about, so that its undo brings
  // back what the last answer was for, and its redo what it was not.
  const rows = [
    ['the throat', 'S.motor.nozzle.throat = 0.012', null],
    ['the propellant', 'S.motor.propellant = { ...S.motor.propellant, density: 1800 }', (args) => args.propellant.density === 1800],
    ['the grain temperature', 'S.motor.erosive_inputs = { t_initial: 288.15, t_initial_measured: true, overrides: [] }', (args) => args.run.t_initial === 288.15],
  ];
  for (const [what, change, asked] of rows) {
    const n = calls('erosive_inputs').length;
    await step('beforeChange(null); ' + change);
    await step('undo()');
    assert.equal(calls('erosive_inputs').length, n, `${what} undone`);
    assert.match(box().querySelector('h3').textContent, /Mukunda–Paul/, `${what} undone: the answer still drawn`);
    await step('redo()');
    assert.equal(calls('erosive_inputs').length, asked ? n + 1 : n, `${what} redone`);
    if (asked) assert.ok(asked(calls('erosive_inputs').at(-1)), `${what} redone: asked for what came back`);
    await step('undo()');
    assert.equal(calls('erosive_inputs').length, asked ? n + 2 : n, `${what} undone again`);
  }
});
