import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadScripts, plain } from './scripts.mjs';
import { loadIndex, answeringBridge as bridge } from './page.mjs';
import { fakeClock } from './fake-clock.mjs';

const PURE = ['units.js', 'format.js', 'base.js', 'design-state.js', 'chart.js', 'file-faults.js', 'results.js', 'prediction-state.js', 'eb-prediction.js', 'along-core.js'];
const pure = () => loadScripts(PURE, { storage: { 'ketterly-units': 'si' } }).get;
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function design(name = 'Star') {
  return {
    name,
    notes: 'first pour',
    grains: [
      { od: 0.05, length: 0.1, inhibit_top: false, inhibit_bottom: false, sections: [{ kind: 'star', length: 0.1, count: 6, start: { core_d: 0.02, tip_d: 0.04, width: 0.004, offset: 0 }, end: null }] },
      { od: 0.05, length: 0.1, inhibit_top: false, inhibit_bottom: false, sections: [{ kind: 'round', length: 0.1, count: 0, start: { core_d: 0.02, tip_d: 0, width: 0, offset: 0 }, end: null }] },
    ],
    nozzle: { throat_d: 0.01 },
    propellant: { name: 'Blue', density: 1700 },
    limits: { max_mass_flux: 700, max_pressure: 5e6, min_port_throat: 1.5 },
    research: [],
  };
}

// ---------------------------------------------------------------- pure parts

test('the motor key follows what the prediction depends on, and nothing else', () => {
  const get = pure();
  const key = (motor, method = 'M-LR', overrides = null) => get('motorKey')(motor, method, overrides);
  const base = design();
  const same = [
    ['another name', (m) => { m.name = 'Other'; }],
    ['other notes', (m) => { m.notes = 'second pour'; }],
    ['a research result', (m) => { m.research = [{ label: 'firing 1' }]; }],
  ];
  for (const [what, change] of same) {
    const m = structuredClone(base);
    change(m);
    assert.equal(key(m), key(base), what);
  }
  const moved = [
    ['a grain', (m) => { m.grains[1].length = 0.11; }],
    ['the nozzle', (m) => { m.nozzle.throat_d = 0.011; }],
    ['the propellant', (m) => { m.propellant.density = 1701; }],
    ['a limit', (m) => { m.limits.max_pressure = 6e6; }],
    ['the run record', (m) => { m.erosive_inputs = { t_initial: 290, t_initial_measured: false, overrides: [] }; }],
  ];
  for (const [what, change] of moved) {
    const m = structuredClone(base);
    change(m);
    assert.notEqual(key(m), key(base), what);
  }
  assert.notEqual(key(base, 'M-MP'), key(base), 'another method');
  assert.notEqual(key(base, 'M-LR', { k_G: 2e-4 }), key(base), 'fitted parameters');
  assert.equal(key(base, 'M-LR', null), JSON.stringify([base.grains, base.nozzle, base.propellant, base.limits, null, 'M-LR', null]));
});

function prediction(eps, { peak = 4.2e6, baselinePeak = 3.5e6, notice = null } = {}) {
  return {
    method: 'M-LR', notice,
    summary: { peak_eps: eps, peak_eps_z: 0.1875, peak_eps_t: 0.4567, peak_pressure: peak, peak_flux: 612.4, burn_time: 1.876, total_impulse: 402.6 },
    baseline: { peak_pressure: baselinePeak, peak_flux: 540, burn_time: 1.9, total_impulse: 398.4 },
    cautions: [],
  };
}

test('the summary: a peak ratio of 1 + 1e-9 is no erosion at all; above it, the peaks against the baseline', () => {
  const get = pure();
  const say = (pred, overridden = false) => plain(get('predictionSummary')(pred, 'Lenoir–Robillard', overridden));
  for (const eps of [1, 1 + 1e-9]) {
    const none = say(prediction(eps));
    assert.equal(none.heading, 'Lenoir–Robillard: no erosive burning anywhere in this motor.', String(eps));
    assert.equal(none.line, 'Every station stayed below the method\'s threshold for the whole burn, so this prediction is the standard simulation.');
    assert.deepEqual(none.rows, [], 'no table without erosion');
    assert.equal(none.lower, null);
  }
  const eroding = say(prediction(1.23456));
  assert.equal(eroding.heading, 'Lenoir–Robillard: the burn rate reaches 1.235 times the propellant\'s own law.');
  assert.equal(eroding.line, 'Worst at 187.5 mm from the head end, 0.46 s in, where the flux is highest.');
  assert.deepEqual(eroding.rows, [
    ['Peak pressure', '4.20 MPa against 3.50 MPa with no erosion'],
    ['Peak mass flux', '612 kg/m²·s against 540 kg/m²·s'],
    ['Burn time', '1.88 s against 1.90 s'],
    ['Total impulse', '403 N·s against 398 N·s'],
  ]);
  assert.equal(eroding.lower, null, 'a higher peak needs no note');
  assert.equal(eroding.notice, null);
  assert.equal(eroding.fitted, null);
  const fitted = say(prediction(1 + 2e-9, { notice: 'FICTITIOUS TEST DATA: not measured, not for motor design or flight.' }), true);
  assert.match(fitted.heading, /reaches 1\.000 times/, 'just above the test counts as erosion');
  assert.equal(fitted.notice, 'FICTITIOUS TEST DATA: not measured, not for motor design or flight.');
  assert.equal(fitted.fitted, 'Using parameters fitted from your test traces, not the propellant\'s own.');
});

test('the control\'s prediction says it applies no erosive augmentation, not that it stayed below a threshold it does not have', () => {
  const get = pure();
  const control = plain(get('predictionSummary')({ ...prediction(1), method: 'M-SRV' }, 'Saint-Robert/Vieille (no erosive model)', false));
  assert.equal(control.heading, 'Saint-Robert/Vieille (no erosive model): no erosive burning anywhere in this motor.');
  assert.equal(control.line, 'The control applies no erosive augmentation: the burn rate is the propellant\'s own law everywhere, so this prediction is the standard simulation.');
  assert.deepEqual(control.rows, []);
});

test('a predicted peak below the baseline\'s is explained, not flagged', () => {
  const get = pure();
  const lower = plain(get('predictionSummary')(prediction(1.4, { peak: 3.1e6, baselinePeak: 3.5e6 }), 'M-LR', false));
  assert.equal(lower.lower, 'The predicted peak pressure is below the standard simulation\'s. That is not a mistake: erosion is worst near the nozzle, so that end of the grain burns through first and the late rise in burning area never happens. The motor is in worse shape, not better.');
  assert.equal(lower.rows[0][1], '3.10 MPa against 3.50 MPa with no erosion');
  const flat = plain(get('predictionSummary')(prediction(1 + 1e-9, { peak: 3.1e6, baselinePeak: 3.5e6 }), 'M-LR', false));
  assert.equal(flat.lower, null, 'no erosion, no note');
});

test('the along-the-core ramp runs through its seven colours', () => {
  const get = pure();
  const ramp = JSON.stringify(['#000000', '#0a0000', '#140000', '#1e0000', '#280000', '#320000', '#3c0a00']);
  const cases = [[0, 'rgb(0,0,0)'], [1, 'rgb(60,10,0)'], [0.5, 'rgb(30,0,0)'], [-3, 'rgb(0,0,0)'], [7, 'rgb(60,10,0)'],
    [1 / 12, 'rgb(5,0,0)'], [0.95, 'rgb(57,7,0)'], [NaN, 'rgb(0,0,0)']];
  for (const [f, want] of cases) assert.equal(get(`seqColorOn(${ramp}, ${f})`), want, String(f));
});

test('the along-the-core drawing: the motor height stays within 50 and 110, cells reach halfway to their neighbours', () => {
  const get = pure();
  const grains = (od, length) => JSON.stringify([{ od, length }]);
  const cases = [
    ['long and thin', 600, grains(0.03, 3), 50],
    ['short and fat', 600, grains(0.1, 0.1), 110],
    ['in between', 600, grains(0.05, 0.432), 0.05 / 0.432 * 576],
    ['no width known', 0, grains(0.05, 0.36), 0.05 / 0.36 * 576],
    ['narrower than the least', 200, grains(0.05, 0.296), 0.05 / 0.296 * 296],
  ];
  for (const [what, width, g, caseH] of cases) {
    const geo = get(`acGeometry(${width}, ${g})`);
    assert.ok(Math.abs(geo.caseH - caseH) < 1e-9, `${what}: ${geo.caseH}`);
    assert.equal(geo.H, 54 + geo.caseH + 22, what);
  }
  const geo = 'acGeometry(324, [{ od: 0.05, length: 0.3 }])';  // 1 px per mm of motor, from x = 12, 50 high
  const cells = plain(get(`acCells({ z: [0.05, 0.15, 0.299], values: [1, 1.2, 1.5] }, ${geo})`));
  assert.deepEqual(cells.map((c) => [Math.round(c.x * 10) / 10, Math.round(c.width * 10) / 10]), [[62, 50], [112, 124.5], [236.5, 74.5]]);
  const single = plain(get(`acCells({ z: [0.1], values: [2] }, ${geo})`));
  assert.equal(single[0].width, 2, 'a lone cell is still 2 wide');
  assert.deepEqual(plain(get('acRange([{ values: [1.2, 1.2] }, { values: [1.2] }])')), { lo: 1.2, hi: 1.2, span: 1 }, 'equal values: span 1, the lowest colour');
  assert.equal(get('acNearestFrame([{ t: 0 }, { t: 1 }, { t: 2 }], 0.5).t'), 0, 'the first of equally near frames');
  assert.equal(get(`acPortPath([0.1, 0.3], [0.02, 0.04], null, ${geo})`), 'M 112.0 69.0 L 312.0 59.0 L 312.0 99.0 L 112.0 89.0 Z');
});

test('along the core, loaded results: an unavailable one is never offered, and each note says whose evidence it is', () => {
  const get = pure();
  const frame = (extra = {}) => ({ t: 0.5, z: [0.05, 0.15], values: [1.1, 1.4], ...extra });
  const results = [
    { label: 'Firing 3', kind: 'measured', propellant: { revision: 4 }, along_core: { quantity: 'Regression rate', unit: 'mm/s', frames: [frame()] } },
    { label: 'Hidden model', kind: 'model', model: 'cfd', along_core: { quantity: 'Ratio', frames: [frame()] } },
    { label: 'CFD run', kind: 'model', model: 'cfd', demonstration: true, uncertainty: '±8%', along_core: { quantity: 'Ratio', frames: [frame()] } },
    { label: 'Ranged', kind: 'model', model: null, along_core: { quantity: 'Ratio', frames: [frame({ low: [1, 1.3], high: [1.2, 1.5] })] } },
    { label: 'No frames', kind: 'measured', along_core: { quantity: 'Ratio', frames: [] } },
    { label: 'Unassessed', kind: 'measured', along_core: { quantity: 'Ratio', frames: [frame()] } },
  ];
  const state = (s) => ({ state: { state: s, reasons: [] } });
  const assessments = [state('measured'), state('unavailable'), state('research_only'), state('validated_within_scope'), state('measured')];
  const look = `({ label: (s) => 'L:' + s, tag: (s) => 'T:' + s, tip: (s) => 'tip ' + s, model: (id) => id ? 'Model ' + id : 'no model given' })`;
  const sources = get(`acResultSources(${JSON.stringify(results)}, ${JSON.stringify(assessments)}, ${look})`);
  assert.deepEqual(plain(sources.map((s) => [s.value, s.label, s.unit])), [['r0', 'Firing 3', 'mm/s'], ['r2', 'CFD run', ''], ['r3', 'Ranged', '']]);
  assert.deepEqual(plain(sources[1].tags), [{ text: 'L:research_only', tip: 'tip research_only', cls: 'T:research_only' }, { text: 'Demonstration data', tip: null, cls: 'demo' }]);
  const notes = plain(sources.map((s) => s.note(s.frames[0])));
  assert.deepEqual(notes, [
    'Measured. Propellant revision 4. No uncertainty stated. This shows what the loaded result indicates, not a Ketterly prediction.',
    'Model: Model cfd. Propellant revision not given. Uncertainty: ±8%. This shows what the loaded result indicates, not a Ketterly prediction.',
    'Model: no model given. Propellant revision not given. Each cell\'s tooltip gives its stated range. This shows what the loaded result indicates, not a Ketterly prediction.',
  ]);
});

// ---------------------------------------------------------------- the page

const METHODS = [
  { code: 'M-SRV', name: 'Saint-Robert/Vieille (no erosive model)', computes: true },
  { code: 'M-LR', name: 'Lenoir–Robillard', computes: true },
  { code: 'M-KG', name: 'King', computes: false },
  { code: 'M-MP', name: 'Mukunda–Paul', computes: true },
];

function simAnswer() {
  const stations = [0.05, 0.1, 0.15, 0.2];
  const steps = [];
  for (let k = 0; k < 20; k++) steps.push({ t: 0.1 * k, web: 0.0005 * k, pressure: 3e6, thrust: 200, kn: 250 });
  const snapshots = [];
  for (let k = 0; k < 21; k++) snapshots.push({ t: 0.1 * k, web: 0.0005 * k, flux: [100, 200, 300, 400], port_d: [0.02, 0.02, 0.02, 0.02] });
  return { summary: { designation: 'H200', burn_time: 2, peak_pressure: 3e6, peak_flux: 400, flux_ok: true, pressure_ok: true, port_throat_ok: true }, steps, stations, snapshots, warnings: [] };
}

function predictAnswer(args) {
  const eps = [1, 1.1, 1.3, 1.6];
  return {
    method: args.method, notice: null,
    summary: { peak_eps: 1.6, peak_eps_z: 0.2, peak_eps_t: 0.3, peak_pressure: 3.6e6, peak_flux: 450, burn_time: 1.8, total_impulse: 380 },
    baseline: { peak_pressure: 3e6, peak_flux: 400, burn_time: 2, total_impulse: 400 },
    cautions: ['Station 4 took many passes.'],
    steps: [{ t: 0, thrust: 210, pressure: 3.1e6 }, { t: 1.8, thrust: 220, pressure: 3.6e6 }],
    stations: [0.05, 0.1, 0.15, 0.2],
    snapshots: [{ t: 0, eps, port_d: [0.02, 0.02, 0.02, 0.022], web: [0, 0, 0, 0] }, { t: 1, eps, port_d: [0.03, 0.03, 0.031, 0.034], web: [0.005, 0.005, 0.0055, 0.007] }],
  };
}

// The whole page with a star design and its simulation, the method list
// answered, and page timers on a fake clock.
async function predictionPage(answers = {}, units = 'si') {
  const b = bridge({ erosive_methods: METHODS, erosive_inputs: new Error('no checklist here'), predict_erosive: predictAnswer, liner_exposure: new Error('no liner'), set_dirty: null, ...answers });
  const page = await loadIndex({ bridge: b, storage: { 'ketterly-units': units } });
  const { get, document } = page;
  const clock = fakeClock();
  get('TIMERS').clock = clock;
  get('S').motor = design();
  get('S').sim = simAnswer();
  await settle(); await settle();
  const calls = (name) => plain(b.calls.filter(([n]) => n === name).map(([, a]) => a));
  const box = () => document.getElementById('eb-prediction');
  const click = async (id) => { document.getElementById(id).click(); await settle(); await settle(); };
  // An edit as the Design page makes one: the design changes, then its simulation answers.
  const edit = async (change) => { get(change); get('tellParts("simulated")'); await settle(); };
  return { ...page, b, clock, calls, box, click, edit };
}

test('Predict runs the chosen method, and an edit runs it again once, 250 ms after the last change', async () => {
  const { get, document, calls, box, click, edit, clock } = await predictionPage();
  const select = document.getElementById('eb-method');
  select.value = 'M-LR';
  select.dispatchEvent(new document.defaultView.Event('change'));
  assert.equal(calls('predict_erosive').length, 0, 'choosing a method while idle predicts nothing');
  clock.advance(1000);
  assert.equal(calls('predict_erosive').length, 0);

  assert.equal(document.getElementById('eb-clear').hidden, true);
  assert.equal(box().textContent, 'No prediction. Pick a method and press Predict to run it beside the standard simulation.');
  await click('eb-predict');
  const sent = calls('predict_erosive');
  assert.equal(sent.length, 1);
  assert.deepEqual([sent[0].method, sent[0].overrides, sent[0].motor.name], ['M-LR', null, 'Star']);
  assert.equal(box().querySelector('h3').textContent, 'Lenoir–Robillard: the burn rate reaches 1.600 times the propellant\'s own law.');
  assert.deepEqual(Array.from(box().querySelectorAll('tr')).map((r) => r.firstChild.textContent), ['Peak pressure', 'Peak mass flux', 'Burn time', 'Total impulse']);
  assert.equal(box().querySelector('.eb-caution').textContent, 'Station 4 took many passes.');
  assert.equal(document.getElementById('eb-clear').hidden, false);
  assert.equal(get('livePrediction()').method, 'M-LR');

  await edit('S.motor.grains[0].length = 0.11');
  clock.advance(100);
  await edit('S.motor.grains[0].length = 0.12');
  assert.equal(get('livePrediction()'), null, 'a prediction for an earlier state of the design no longer counts');
  clock.advance(249);
  assert.equal(calls('predict_erosive').length, 1, 'not before the pause');
  clock.advance(1);
  await settle(); await settle();
  assert.equal(calls('predict_erosive').length, 2, 'one prediction for the burst of edits');
  assert.equal(calls('predict_erosive')[1].motor.grains[0].length, 0.12);
  assert.equal(get('livePrediction()').method, 'M-LR');

  await edit('S.motor.name = "Renamed"');
  clock.advance(1000);
  await settle();
  assert.equal(calls('predict_erosive').length, 2, 'a new name is the same motor');

  select.value = 'M-MP';
  select.dispatchEvent(new document.defaultView.Event('change'));
  assert.equal(get('P.prediction'), null);
  clock.advance(250);
  await settle(); await settle();
  assert.deepEqual(calls('predict_erosive').map((a) => a.method), ['M-LR', 'M-LR', 'M-MP'], 'a live prediction follows the new method');

  await click('eb-clear');
  assert.equal(get('P.live'), false);
  assert.equal(document.getElementById('eb-clear').hidden, true);
  assert.equal(box().textContent, 'No prediction. Pick a method and press Predict to run it beside the standard simulation.');
  await edit('S.motor.grains[0].length = 0.13');
  clock.advance(1000);
  assert.equal(calls('predict_erosive').length, 3, 'nothing runs once cleared');
});

test('a failed prediction shows its text and is not run again until the design changes', async () => {
  let answer = 'Lenoir–Robillard needs the gas viscosity.';
  const { get, calls, box, click, edit, clock, document } = await predictionPage({
    predict_erosive: (args) => { if (answer) throw answer; return predictAnswer(args); },
  });
  await click('eb-predict');
  const error = box().querySelector('.error');
  assert.equal(error.textContent, 'Lenoir–Robillard needs the gas viscosity.');
  assert.equal(error.children.length, 0, 'the router\'s text stays text');
  // A prediction that had run before keeps the page live: the failure must not loop.
  get('P.live = true');
  for (let k = 0; k < 3; k++) { get('tellParts("simulated")'); clock.advance(300); await settle(); }
  assert.equal(calls('predict_erosive').length, 1);
  answer = null;
  await edit('S.motor.grains[1].length = 0.09');
  clock.advance(250);
  await settle(); await settle();
  assert.equal(calls('predict_erosive').length, 2, 'the edit runs it again');
  assert.equal(box().querySelector('.error'), null);
  assert.match(document.getElementById('erosion-note').textContent, /^Under each number: the same motor with erosive burning \(M-MP Mukunda–Paul\)/);
});

test('markup in a method\'s answer is shown as text', async () => {
  const { box, click } = await predictionPage({
    predict_erosive: (args) => ({ ...predictAnswer(args), notice: '<img src=x onerror=alert(1)>', cautions: ['<b>bold</b>'] }),
  });
  await click('eb-predict');
  assert.equal(box().querySelector('.eb-banner').textContent, '<img src=x onerror=alert(1)>');
  assert.equal(box().querySelector('img'), null);
  assert.equal(box().querySelector('.eb-caution').textContent, '<b>bold</b>');
  assert.equal(box().querySelector('b'), null);
});

test('only a live prediction outlives a change of the design', async () => {
  const { get } = await predictionPage();
  get('P.prediction = { method: "M-LR", summary: { peak_eps: 1.2 } }; P.forKey = "an older design"; P.live = false');
  get('dropStalePrediction()');
  assert.equal(get('P.prediction'), null, 'an idle prediction for another state goes');
  get('P.prediction = { method: "M-LR", summary: { peak_eps: 1.2 } }; P.forKey = "an older design"; P.live = true');
  get('dropStalePrediction()');
  assert.equal(get('P.prediction.method'), 'M-LR', 'a live one stays drawn until its re-run');
  assert.equal(get('livePrediction()'), null, 'but no longer counts as the design\'s');
});

test('Save for Tamsel: a path is reported, a cancel says nothing, a failure is an alert', async () => {
  let saved = '/home/me/Ketterly/Predictions/Star M-MP.json';
  const { document, calls, box, click } = await predictionPage({
    save_prediction: () => { if (saved === 'fail') throw 'The folder is read-only.'; return saved; },
  });
  await click('eb-predict');
  const save = box().querySelector('button');
  assert.equal(save.textContent, 'Save for Tamsel…');
  save.click();
  await settle(); await settle();
  assert.equal(document.getElementById('status').textContent, 'Saved the prediction to /home/me/Ketterly/Predictions/Star M-MP.json.');
  const sent = calls('save_prediction')[0];
  assert.deepEqual([sent.method, sent.overrides, sent.motor.name], ['M-MP', null, 'Star']);
  document.getElementById('status').textContent = '';
  saved = null;
  box().querySelector('button').click();
  await settle(); await settle();
  assert.equal(document.getElementById('status').textContent, '');
  saved = 'fail';
  box().querySelector('button').click();
  await settle(); await settle();
  assert.equal(document.getElementById('confirm-title').textContent, 'Could not save the prediction');
  assert.equal(document.getElementById('confirm-text').textContent, 'The folder is read-only.');
});

test('along the core: the prediction\'s ratios over the port, or the reason there is nothing to draw', async () => {
  const noErosion = (args) => ({ ...predictAnswer(args), summary: { ...predictAnswer(args).summary, peak_eps: 1 + 1e-9 } });
  const { get, document, click } = await predictionPage({
    predict_erosive: (args) => (args.method === 'M-SRV' || args.method === 'M-KG' ? noErosion(args) : predictAnswer(args)),
  });
  const view = () => document.getElementById('ac-view');
  get('renderAlongCore()');
  assert.equal(view().querySelector('b').textContent, 'No along-the-core data');
  await click('eb-predict');
  document.getElementById('burn-time').value = '500';  // snapshot 10 of 21, at 1.00 s
  get('renderAlongCore()');
  const svg = view().querySelector('svg');
  assert.equal(svg.getAttribute('aria-label'), 'Burn rate over base burn rate along the motor at 1.00 s, from Ketterly prediction: M-MP');
  const cells = Array.from(svg.querySelectorAll('rect.ac-cell'));
  assert.equal(cells.length, 4);
  assert.equal(cells[0].getAttribute('style'), 'fill: ' + get('seqColor(0)'));
  assert.equal(cells[3].getAttribute('style'), 'fill: ' + get('seqColor(1)'));
  assert.equal(cells[2].querySelector('title').textContent, '150.0 mm from the head end: 1.300');
  assert.equal(svg.querySelectorAll('line.ac-joint').length, 1, 'one joint between the two grains');
  assert.match(svg.querySelector('path.ac-port').getAttribute('d'), /^M /);
  assert.equal(document.getElementById('ac-legend').textContent, '1.000  1.600Research only');
  assert.equal(document.getElementById('ac-note').textContent, 'Ketterly\'s own prediction with M-MP. The port is drawn as this prediction has it, not as the standard simulation does.');
  assert.equal(document.getElementById('ac-pick-row').hidden, true, 'one source, no choice');

  document.getElementById('burn-time').value = '1000';  // 2.00 s, the prediction's last frame is at 1 s
  get('renderAlongCore()');
  assert.match(document.getElementById('ac-note').textContent, / Its nearest frame is at 1\.00 s; the slider is at 2\.00 s\.$/);

  // A method with a threshold stayed below it; the control has none to stay below.
  const select = document.getElementById('eb-method');
  for (const [method, why] of [['M-KG', /^Every station stayed below this method's threshold for the whole burn/],
    ['M-SRV', /^The control applies no erosive augmentation, so the burn rate is the propellant's own everywhere/]]) {
    select.value = method;
    select.dispatchEvent(new document.defaultView.Event('change'));
    await click('eb-predict');
    get('renderAlongCore()');
    assert.equal(view().querySelector('b').textContent, method + ' predicts no erosive burning in this motor');
    assert.match(view().querySelector('p').textContent, why);
    assert.doesNotMatch(view().querySelector('p').textContent, method === 'M-SRV' ? /threshold for the whole burn/ : /control/);
  }
});

test('the prediction\'s cautions read in the chosen units', async () => {
  const cautions = ['3 of 40 stations passed 700 kg/(m2 s), where erosive burning is expected.',
    'The head-to-aft pressure difference shown is the momentum pressure drop alone, 0.123 MPa at its largest.'];
  const { box, click } = await predictionPage({ predict_erosive: (args) => ({ ...predictAnswer(args), cautions }) }, 'imperial');
  await click('eb-predict');
  assert.deepEqual(Array.from(box().querySelectorAll('.eb-caution')).map((p) => p.textContent), [
    '3 of 40 stations passed 1.00 lb/in²·s, where erosive burning is expected.',
    'The head-to-aft pressure difference shown is the momentum pressure drop alone, 18 psi at its largest.',
  ]);
});
