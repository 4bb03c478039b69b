import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadScripts, plain } from './scripts.mjs';
import { loadIndex, answeringBridge as bridge } from './page.mjs';

const PURE = ['units.js', 'format.js', 'base.js', 'design-state.js', 'reference-motors.js'];
const pure = (units = 'si') => loadScripts(PURE, { storage: { 'ketterly-units': units } }).get;
const settle = async () => { for (let i = 0; i < 4; i++) await new Promise((resolve) => setTimeout(resolve, 0)); };

const PLACEHOLDER = {
  grain_od_m: 0.05, max_grain_len_m: 0.6, case_rating_pa: 1e7, safety_factor: 1.5,
  segment_gap_m: 0.003, drill_increment_m: 0.0001, mandrels_m: [], transducer_ranges_pa: [], placeholder: true,
};

const HW_IDS = ['rm-hw-od', 'rm-hw-len', 'rm-hw-rating', 'rm-hw-sf', 'rm-hw-gap', 'rm-hw-drill'];

const DESIGNS = [
  { id: 'REF-BATES-50', name: 'Base-rate BATES, 2 segments', why: 'Why BATES.', rule: 'Rule BATES.' },
  { id: 'REF-EB-50-HI', name: 'Erosive characterization, high mass flux', why: 'Why HI.', rule: 'Rule HI.' },
];

// ---------------------------------------------------------------- pure parts

test('a box changes the profile only past the rounding of its shown value, and only with a number above zero', () => {
  for (const units of ['si', 'imperial']) {
    const get = pure(units);
    const from = (typed) => plain(get('rmHardwareFrom')(PLACEHOLDER, typed));
    const shown = get('rmShown')('len', 0.05);
    assert.equal(shown, units === 'si' ? '50' : '1.9685');
    // The value shown back, and a hair off it: still the placeholder.
    assert.deepEqual(from({ 'rm-hw-od': shown }), PLACEHOLDER, units);
    assert.deepEqual(from({ 'rm-hw-od': units === 'si' ? '50.00002' : '1.968504' }), PLACEHOLDER, units);
    // Zero, negative and empty boxes are ignored.
    for (const typed of ['0', '-5', '', 'abc']) assert.deepEqual(from({ 'rm-hw-od': typed }), PLACEHOLDER, typed);
    // A real change takes the SI value and makes the profile the user's own.
    const own = from({ 'rm-hw-od': units === 'si' ? '38' : '1.5', 'rm-hw-sf': '2' });
    assert.equal(own.placeholder, false);
    assert.ok(Math.abs(own.grain_od_m - (units === 'si' ? 0.038 : 0.0381)) < 1e-12);
    assert.equal(own.safety_factor, 2);
    assert.equal(own.case_rating_pa, 1e7);
    assert.deepEqual(own.mandrels_m, []);
  }
});

test('a design rule shows its caution level in the chosen units', () => {
  const rule = 'Ap/At at least 4 at every nozzle, and the aft mass flux below the 700 kg/(m2 s) caution level at every nozzle.';
  assert.equal(pure('imperial')('rmRuleText')(rule), 'Ap/At at least 4 at every nozzle, and the aft mass flux below the 1.00 lb/in²·s caution level at every nozzle.');
  assert.equal(pure('si')('rmRuleText')(rule), 'Ap/At at least 4 at every nozzle, and the aft mass flux below the 700 kg/m²·s caution level at every nozzle.');
});

test('the worst model is the first of the highest, and the saved message names the folder', () => {
  const get = pure();
  const worst = get('rmWorst')([{ method: 'M-SRV', p_ign_pa: 4e6 }, { method: 'M-TL', p_ign_pa: 5e6 }, { method: 'M-MP', p_ign_pa: 5e6 }]);
  assert.equal(worst.method, 'M-TL');
  assert.equal(get('rmSavedText')(['/home/u/Documents/Brennock/Test plans/CAMP-REF-BATES-50 REF-BATES-50 N1.json', 'b'], 'REF-BATES-50'),
    'Saved 2 test plans in /home/u/Documents/Brennock/Test plans. Open Tamsel and pick REF-BATES-50 on its test setup page.');
  assert.equal(get('rmSavedText')(['C:\\Users\\u\\Documents/Brennock/Test plans/a.json'], 'REF-EB-50-HI'),
    'Saved 1 test plan in C:\\Users\\u\\Documents/Brennock/Test plans. Open Tamsel and pick REF-EB-50-HI on its test setup page.');
  assert.equal(get('rmSizable')({ tabs: [{ a: 5e-5, n: 0 }] }), false);
  assert.equal(get('rmSizable')({ tabs: [] }), false);
  assert.equal(get('rmSizable')({ tabs: [{ a: 5e-5, n: 0.35 }] }), true);
});

// ---------------------------------------------------------------- the card

function design(n = 0.35) {
  return {
    name: 'Mine',
    grains: [{ od: 0.05, length: 0.1, inhibit_top: false, inhibit_bottom: false, sections: [{ kind: 'round', length: 0.1, count: 0, start: { core_d: 0.02, tip_d: 0, width: 0, offset: 0 }, end: null }] }],
    nozzle: { throat_d: 0.01 },
    propellant: { name: 'Worked', density: 1800, tabs: [{ a: 5e-5, n, min_pressure: 1e6, max_pressure: 8e6 }] },
    limits: { max_mass_flux: 700, max_pressure: 5e6, min_port_throat: 1.5 },
    research: [],
  };
}

function instance(hardware) {
  const ignition = [{ method: 'M-SRV', p_ign_pa: 4e6, ratio: 1, peak_eps: 1 }, { method: 'M-TL', p_ign_pa: 4.4e6, ratio: 1.1, peak_eps: 1.2 }, { method: 'M-MP', p_ign_pa: 4.4e6, ratio: 1.1, peak_eps: 1.1 }];
  const blockers = hardware.placeholder ? ['The hardware profile is still Ketterly\'s placeholder.'] : [];
  return {
    design_id: 'REF-BATES-50', purpose: 'base_rate', propellant: 'Worked', hardware, seg_len_m: 0.09, segments: 2, core_d_m: 0.03,
    grain_od_m: hardware.grain_od_m, total_grain_len_m: 0.183, grain_mass_kg: 0.4, burn_area_m2: 0.03, burn_area_upstream_m2: 0.029, taps: ['head', 'mid', 'aft'],
    nozzles: [{ id: 'N2', target_pa: 4e6, throat_d_m: 0.0139, throat_raw_m: 0.01391, kn: 145.2, p0_pa: 4.0e6, ap_over_at: 4.66, g_aft: 540, r0_mm_s: 10.2, above_caution: false, eps_aft: [], ignition, blockers: [] }],
    worst_p_pa: 4.4e6, worst_method: 'Threshold-linear (empirical)', allowable_pa: hardware.case_rating_pa / hardware.safety_factor, hardware_ok: true,
    blockers, cautions: ['This is a research test motor.'],
  };
}

const SHEET = { steps: ['Cast 2 segments.'], inhibit: 'Inhibit the outside.', tap_positions: ['Head: in the forward closure.'], safety: ['Safe.', 'Really.'] };

async function card(answers = {}, motor = design(), units = 'si') {
  const b = bridge({
    reference_designs: DESIGNS, reference_hardware: { ...PLACEHOLDER }, reference_instance: (a) => instance(a.request.hardware),
    reference_build_sheet: SHEET, reference_hardware_save: null, set_dirty: null, ...answers,
  });
  const page = await loadIndex({ bridge: b, storage: { 'ketterly-units': units } });
  page.get('S').motor = motor;
  await page.get('rmRefresh(true)');
  await settle();
  const calls = (name) => plain(b.calls.filter(([n]) => n === name).map(([, a]) => a));
  const $ = (id) => page.document.getElementById(id);
  return { ...page, b, calls, $ };
}

test('on the placeholder the warning shows, the instance is blocked and no plan can be saved', async () => {
  const { $, calls, document } = await card();
  assert.equal($('rm-placeholder').hidden, false);
  assert.equal($('rm-hw-od').value, '50');
  assert.equal($('rm-design').value, 'REF-BATES-50');
  assert.match($('rm-check').textContent, /^This design cannot be sent to a test stand yet — 1 thing to fix\./);
  const save = $('rm-save-btn');
  assert.equal(save.disabled, true);
  assert.equal(save.title, 'Fix the items above first. A plan sized to placeholder hardware looks checked and is not.');
  const sized = calls('reference_instance').at(-1);
  assert.deepEqual(sized.request, { design: 'REF-BATES-50', hardware: PLACEHOLDER, targets: null, run: sized.request.run });
  assert.equal(sized.units, 'si', 'the page\'s units come beside the request');
  assert.equal(calls('reference_hardware_save').length, 0, 'the placeholder is never kept');
  // The nozzle row, the models at ignition and the transducer line, on the first of the highest.
  const text = $('rm-nozzles').textContent;
  assert.match(text, /N24\.00 MPa13\.9 mmfrom 13\.910 mm145\.2 · 4\.00 MPa4\.66540 kg\/m²·s/);
  assert.match(text, /At ignition, every model: M-SRV 4\.00 MPa \(×1\.000\) · M-TL 4\.40 MPa \(×1\.100\) · M-MP 4\.40 MPa \(×1\.100\)/);
  assert.match(text, /The transducer must read at least 6\.60 MPa — 1\.5 × the worst model, which is M-TL, not whichever model you have selected\./);
  assert.match($('rm-sheet').textContent, /Build sheet.*Cast 2 segments\..*Inhibit: Inhibit the outside\./s);
  assert.match(document.querySelector('.rm-grain').textContent, /Pressure tapshead, mid and aft/);
});

test('Open as a design on the placeholder opens it, and says that its notes hold what stands before a test stand', async () => {
  const opened = { ...design(), name: 'REF-BATES-50 · Worked · N2', grains: [design().grains[0], design().grains[0]], notes: 'Generated from reference design REF-BATES-50 (Base-rate series: measuring a and n). Not ready for a test stand yet: The hardware profile is still Ketterly\'s placeholder.' };
  const { $, calls, get } = await card({ reference_as_motor: opened });
  Object.assign(get('S'), { path: '/m/mine.kty' });
  Object.assign(get('S').motor, { id: 'ktd_0123456789abcdef01234567', revision: 3, content_sha256: 'ab'.repeat(32) });
  const fitKey = get('currentFitKey()');
  $('rm-open-btn').click();
  await settle();
  // A new design without a file, where a calibration from firings still holds.
  assert.deepEqual([get('S').path, get('S').motor.id, get('S').motor.revision], [null, undefined, undefined]);
  assert.equal(get('currentFitKey()'), fitKey);
  const sent = calls('reference_as_motor');
  assert.equal(sent.length, 1);
  assert.equal(sent[0].nozzle, 'N2');
  assert.equal(sent[0].request.hardware.placeholder, true);
  assert.equal(get('S').motor.name, 'REF-BATES-50 · Worked · N2');
  assert.equal($('rm-msg').textContent, 'Loaded REF-BATES-50 N2 as the design on screen. The gaps between segments are not in Ketterly\'s motor model, so the stack is 2 grains of propellant with no spacer. It is not ready for a test stand yet; the design\'s notes say why.');
});

test('the sizing is asked again in the units the user switches to', async () => {
  const { calls, get } = await card();
  get('setUnitSystem')('imperial');
  get('tellParts')('unitsChanged');
  await settle();
  assert.equal(calls('reference_instance').at(-1).units, 'imperial');
  assert.equal(calls('reference_build_sheet').at(-1).units, 'imperial');
});

test('a real change of a box makes the profile the user\'s, keeps it, and allows the plans', async () => {
  const { $, calls, document, get } = await card();
  $('rm-hw-od').value = '50.00002';  // a rounding step of the shown value
  $('rm-hw-od').dispatchEvent(new document.defaultView.Event('change'));
  await settle();
  assert.equal(calls('reference_instance').at(-1).request.hardware.placeholder, true);
  assert.equal($('rm-placeholder').hidden, false);
  $('rm-hw-rating').value = '12';
  $('rm-hw-rating').dispatchEvent(new document.defaultView.Event('change'));
  await settle();
  const hardware = calls('reference_instance').at(-1).request.hardware;
  assert.equal(hardware.placeholder, false);
  assert.equal(hardware.case_rating_pa, 12e6);
  assert.deepEqual(calls('reference_hardware_save'), [{ hardware }]);
  assert.equal($('rm-placeholder').hidden, true);
  assert.equal($('rm-save-btn').disabled, false);
  assert.match($('rm-check').textContent, /^Hardware check passes: the worst model is Threshold-linear \(empirical\) at 4\.40 MPa against an allowable of 8\.00 MPa\./);
  // A zero is ignored: the box shows the profile in use again.
  $('rm-hw-sf').value = '0';
  $('rm-hw-sf').dispatchEvent(new document.defaultView.Event('change'));
  await settle();
  assert.equal($('rm-hw-sf').value, '1.5');
  assert.equal(calls('reference_hardware_save').length, 1, 'an unchanged profile is not kept again');
  assert.equal(get('RM').hardware.safety_factor, 1.5);
});

test('switching units with the Burn page shown keeps nothing and leaves the placeholder a placeholder', async () => {
  const { $, calls, get } = await card({}, design(), 'imperial');
  assert.equal($('rm-hw-od').value, '1.9685');
  // As the frame switches: the Burn page is drawn again in the new units
  // before its parts hear of the switch.
  get('setUnitSystem')('si');
  get('tellParts')('burnDrawing');
  get('tellParts')('unitsChanged');
  await settle();
  assert.equal(calls('reference_hardware_save').length, 0);
  assert.deepEqual(plain(get('RM').hardware), PLACEHOLDER);
  assert.deepEqual(calls('reference_instance').at(-1).request.hardware, PLACEHOLDER);
  assert.deepEqual(HW_IDS.map((id) => $(id).value), ['50', '600', '10', '1.5', '3', '0.1']);
  assert.equal($('rm-placeholder').hidden, false);
});

test('values typed while a sizing runs are kept and sized as soon as it ends', async () => {
  let held = null;
  const { $, calls, document, get } = await card({
    reference_instance: (a) => (held ? held.then(() => instance(a.request.hardware)) : instance(a.request.hardware)),
  });
  let release;
  held = new Promise((resolve) => { release = resolve; });
  const type = (id, value) => {
    $(id).value = value;
    $(id).dispatchEvent(new document.defaultView.Event('change'));
  };
  type('rm-hw-rating', '12');
  await settle();
  assert.equal(get('RM').busy, true);
  type('rm-hw-od', '38');
  await settle();
  held = null;
  release();
  await settle();
  await settle();
  assert.equal($('rm-hw-od').value, '38');
  assert.equal($('rm-hw-rating').value, '12');
  const sized = calls('reference_instance').at(-1).request.hardware;
  assert.equal(sized.grain_od_m, 0.038);
  assert.equal(sized.case_rating_pa, 12e6);
  assert.deepEqual(calls('reference_hardware_save').at(-1), { hardware: sized });
  assert.equal(get('RM').busy, false);
});

test('a propellant that burns at a constant rate sends nothing', async () => {
  const { $, calls } = await card({}, design(0));
  assert.equal(calls('reference_instance').length, 0);
  assert.equal($('rm-msg').textContent, 'Worked burns at a constant rate (n = 0), so a reference motor cannot be sized for a target pressure. Choose a propellant with a fitted a and n, such as Wimpy Red, with Change… on the Propellant card.');
  assert.equal($('rm-save-btn'), null);
});

test('a saved profile that is not used says why, and a sizing refusal is said as it came', async () => {
  const fallback = 'The saved hardware profile /x/reference-hardware.json is not used: it is not valid JSON (x).';
  const { $, get } = await card({
    reference_hardware: { ...PLACEHOLDER, fallback },
    reference_instance: new Error('This propellant has no density, so no grain mass or Kn can be worked out.'),
  });
  assert.equal($('rm-fallback').textContent, fallback);
  assert.equal($('rm-fallback').hidden, false);
  assert.equal(get('RM').hardware.fallback, undefined, 'the reason is not sent back as part of the profile');
  assert.equal($('rm-msg').textContent, 'This propellant has no density, so no grain mass or Kn can be worked out.');
  assert.equal(get('RM').instance, null);
});

test('saving the plans names the campaign and says where they went', async () => {
  const paths = ['/docs/Brennock/Test plans/CAMP-REF-BATES-50 REF-BATES-50 N2.json'];
  const own = { ...PLACEHOLDER, placeholder: false };
  const { $, calls } = await card({ reference_hardware: own, save_test_plans: paths });
  $('rm-save-btn').click();
  await settle();
  const sent = calls('save_test_plans');
  assert.equal(sent.length, 1);
  assert.equal(sent[0].campaign, 'CAMP-REF-BATES-50');
  assert.deepEqual(sent[0].request.hardware, own);
  assert.equal($('rm-msg').textContent, 'Saved 1 test plan in /docs/Brennock/Test plans. Open Tamsel and pick REF-BATES-50 on its test setup page.');
});

test('Compare models predicts the design on screen and shows the spread, the peaks below the baseline and the refusals', async () => {
  const comparison = {
    spread_pc: 12.345, baseline_p_ignition_pa: 4e6, baseline_peak_pressure_pa: 5e6,
    models: [
      { method: 'M-MP', method_name: 'Mukunda–Paul', p_ignition_pa: 4.2e6, p_ignition_ratio: 1.05, peak_pressure_pa: 4.9e6, peak_pressure_ratio: 0.98, peak_eps: 1.3, burn_time_s: 1.8 },
      { method: 'M-LR', method_name: 'Lenoir–Robillard', p_ignition_pa: 4.6e6, p_ignition_ratio: 1.15, peak_pressure_pa: 5.2e6, peak_pressure_ratio: 1.04, peak_eps: 1.5, burn_time_s: 1.7 },
    ],
    refused: [['M-TL', 'M-TL: not recorded: G_th, k_G'], ['M-KG', 'it is provisional.']],
  };
  const constant = (key, label) => ({ key, label, role: 'constant', state: 'missing' });
  const all = [{ readiness: { method: 'M-TL', rows: [constant('G_th', 'Threshold mass flux'), constant('k_G', 'Slope above the threshold')] } }];
  const { $, calls } = await card({ compare_models: comparison, erosive_inputs_all: all });
  $('rm-compare-btn').click();
  assert.equal($('rm-compare-msg').textContent, 'Predicting with every method that can run…', 'said beside the button');
  assert.equal($('rm-compare-msg').hidden, false);
  await settle();
  const sent = calls('compare_models');
  assert.equal(sent.length, 1);
  assert.equal(sent[0].motor.name, 'Mine', 'the design on screen, not the reference motor');
  const text = $('rm-compare').textContent;
  assert.match(text, /^The models disagree by 12\.3 percentage points on the ignition pressure\./);
  assert.match(text, /No erosive model4\.00 MPa1\.0005\.00 MPa1\.0001\.000—/);
  assert.match(text, /M-MPMukunda–Paul4\.20 MPa1\.0504\.90 MPa0\.9801\.3001\.800 s/);
  assert.match(text, /A peak below the no-erosion peak is not an error\./);
  const refusals = Array.from($('rm-compare').querySelectorAll('p.small.muted')).map((p) => p.textContent);
  assert.deepEqual(refusals, [
    'M-TL cannot run: the threshold mass flux and slope above the threshold are not recorded for this propellant. Fit them from your own erosive firings with Calibrate from tests… on the Burn page, or predict with another method.',
    'M-KG did not run: it is provisional.',
  ]);
  assert.equal($('rm-compare').querySelectorAll('td.eb-r-caveat').length, 1);
  assert.equal($('rm-msg').hidden, true);
  assert.equal($('rm-compare-msg').hidden, true, 'nothing left to say once drawn');
});

test('a comparison of a design that has since changed is marked stale until it is run again, and a failure is said beside the button', async () => {
  const comparison = { spread_pc: 1, baseline_p_ignition_pa: 4e6, baseline_peak_pressure_pa: 5e6, models: [], refused: [] };
  const answers = [comparison, comparison, comparison, new Error('The design has no grains.')];
  const { $, calls, get } = await card({ compare_models: () => { const a = answers.shift(); if (a instanceof Error) throw a.message; return a; } });
  const box = () => $('rm-compare').querySelector('.rm-compare-box');
  $('rm-compare-btn').click();
  await settle();
  assert.equal(box().classList.contains('rm-stale'), false);
  assert.equal($('rm-compare-again'), null);
  for (const [what, edit, moment] of [
    ['an edit', 'S.motor.nozzle.throat_d = 0.012', 'edited'],
    ['another design', 'S.motor = { ...S.motor, name: "Other" }', 'loaded'],
  ]) {
    get(edit);
    get(`tellParts(${JSON.stringify(moment)})`);
    assert.equal(box().classList.contains('rm-stale'), true, what);
    assert.match(box().querySelector('.rm-stale-note').textContent, /^The design has changed since these were predicted, so they describe the earlier design\./, what);
    $('rm-compare-again').click();
    await settle();
    assert.equal(box().classList.contains('rm-stale'), false, what + ', compared again');
  }
  assert.equal(calls('compare_models').at(-1).motor.name, 'Other', 'the design on screen');
  get('S.motor.nozzle.throat_d = 0.013');
  $('rm-compare-btn').click();
  await settle();
  assert.equal($('rm-compare-msg').textContent, 'The design has no grains.');
  assert.equal($('rm-compare').textContent, '', 'a failed comparison leaves none');
});
