import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadScripts, plain } from './scripts.mjs';
import { loadIndex, answeringBridge as bridge } from './page.mjs';

const PURE = ['units.js', 'format.js', 'base.js', 'design-state.js', 'file-faults.js', 'results.js', 'prediction-state.js',
  'eb-prediction.js', 'erosive-inputs.js', 'ombrant-state.js', 'eb-figures.js', 'eb-guide-pages.js', 'eb-guide.js', 'eb-checklist.js', 'firings-fit.js'];
// The constants as the checklist's report names them.
const CONSTANT_ROWS = [
  { key: 'beta', label: 'Blowing constant', symbol: 'β', role: 'constant' },
  { key: 'G_th', label: 'Threshold mass flux', symbol: 'G_th', role: 'constant' },
  { key: 'k_G', label: 'Slope above the threshold', symbol: 'k_G', role: 'constant' },
];
const pure = (units = 'si') => {
  const { get } = loadScripts(PURE, { storage: { 'ketterly-units': units } });
  get('EI').data = { readiness: { rows: CONSTANT_ROWS } };
  return get;
};
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

const METHODS = [
  { code: 'M-SRV', name: 'Saint-Robert/Vieille (no erosive model)', computes: true, characterized_requires: 'validation' },
  { code: 'M-LR', name: 'Lenoir–Robillard', computes: true, characterized_requires: 'calibration' },
  { code: 'M-KG', name: 'King', computes: false, characterized_requires: 'validation' },
  { code: 'M-MP', name: 'Mukunda–Paul', computes: true, characterized_requires: 'validation' },
];

function design() {
  return {
    name: 'Narrow BATES',
    grains: [{ od: 0.054, length: 0.1, inhibit_top: false, inhibit_bottom: false, sections: [{ kind: 'round', length: 0.1, count: 0, start: { core_d: 0.016, tip_d: 0, width: 0, offset: 0 }, end: null }] }],
    nozzle: { throat_d: 0.012 },
    propellant: { name: 'KNSB', notes: 'batch 4', density: 1841 },
    limits: { max_mass_flux: 700, max_pressure: 5e6, min_port_throat: 1.5 },
    research: [],
  };
}

// A fit answer as the native side gives it: the record, and beside it what
// its firings determine of each constant and the sentences saying so, in the
// units asked for; every constant determined unless `found` says otherwise.
function answered(fit, found = {}) {
  const determined = Object.fromEntries(Object.keys(fit.params).map((name) => [name, 'determined']));
  return {
    ...fit,
    determinacy: {
      units: 'si', no_erosion: false, no_erosion_text: null, bound_text: null, above_flux_text: null, prediction_text: null, refusal: null,
      ...found, constants: { ...determined, ...(found.constants || {}) },
    },
  };
}

const FIT = answered({
  method: 'M-LR', method_version: '1', params: { beta: 118.7 }, rms_rel: 0.0134,
  per_test: [{ id: 'HI', rms_rel: 0.01, samples: 40 }, { id: 'MID', rms_rel: 0.02, samples: 35 }],
  tests: ['HI', 'MID'], evaluations: 61, exhausted: false, valid_g: [0, 950], valid_p_pa: [2e5, 4.5e6],
  provenance: 'synthetic', units: { beta: '-' }, notes: ['HI: the design on screen was used.'],
  settings: { alpha_mode: 'computed' }, window: 'early_erosive', metric: 'log_pressure', peak_eps: 1.3,
  basis_missing: 'The propellant has no Ombrant id and revision, so there is no published law to send this against.',
});

// What the native side says of beta on the upper end of its range, and the
// fit answer that says it.
const BETA_UPPER = 'beta ended at 500.00, the upper end of the range it was searched over: the firings show less erosion than M-LR gives anywhere in that range, so they do not determine it.';
const OPEN_TAIL = 'A constant the firings do not determine is no calibration for Ombrant to keep; ';
const HIGHER_FLUX = 'fit again with firings that reach a higher mass flux.';
const betaUpper = (fit = FIT) => answered({ ...fit, params: { beta: 500 } }, {
  constants: { beta: 'upper_edge' }, bound_text: BETA_UPPER, refusal: BETA_UPPER + ' ' + OPEN_TAIL + HIGHER_FLUX,
  prediction_text: 'The firings did not determine beta, so a prediction with it shows what that value does, not what the firings say.',
});

function report(method, pass) {
  return {
    method, method_version: '1', tolerance_pc: 10, validated: pass, worst_error_pc: pass ? 4.25 : 15,
    per_test: [{ test_id: 'HI', pass, predicted_peak_pa: pass ? 4.2e6 : 3.4e6, measured_peak_pa: 4e6, peak_error_pc: pass ? 4.25 : -15, integral_error_pc: -2 }],
    cautions: ['Compared over the early, erosive window only.'], provenance: 'synthetic', window: 'early_erosive',
    basis_missing: 'No basis.',
  };
}

test('the fit button follows the method: calibrate, validate, or nothing', () => {
  const route = pure()('fitRoute');
  const cases = [
    [null, null, 'Nothing to calibrate', 'The control applies no erosion, so there is nothing to calibrate or validate.'],
    [METHODS[0], null, 'Nothing to calibrate', 'The control applies no erosion, so there is nothing to calibrate or validate.'],
    [METHODS[2], null, 'Nothing to calibrate', 'M-KG is provisional and Ketterly computes nothing for it.'],
    [METHODS[1], 'calibrate_erosive', 'Calibrate from tests…', 'Fit M-LR\'s constants to your own erosive firings — at least two, at different mass fluxes, from one batch. One firing fixes a point; two fix a slope.'],
    [METHODS[3], 'validate_erosive', 'Validate against tests…', 'M-MP has nothing to fit, so this compares its prediction with your erosive firings and says whether it agrees within 10% — the only way to find out whether it is right for this propellant.'],
  ];
  for (const [entry, command, text, tip] of cases) assert.deepEqual(plain(route(entry)), { command, text, tip });
});

test('fitted values keep five significant figures', () => {
  const text = pure()('fitValueText');
  const cases = [[0.01, '0.010000'], [0.0099, '9.9000e-3'], [100000, '1.0000e+5'], [900, '900.00'], [2.5e-4, '2.5000e-4'], [2.5, '2.5000'], [0, '0.0000'], [99999, '99999']];
  for (const [v, shown] of cases) assert.equal(text(v), shown, String(v));
});

test('a result is kept through a rename of the propellant and dropped by any other change', () => {
  const key = pure()('fitKey');
  const base = design();
  const kept = structuredClone(base);
  kept.propellant.name = 'KNSB fine';
  kept.propellant.notes = 'batch 5';
  kept.name = 'Another name';
  assert.equal(key(1, kept), key(1, base));
  const changed = structuredClone(base);
  changed.propellant.density = 1800;
  assert.notEqual(key(1, changed), key(1, base));
  assert.notEqual(key(2, base), key(1, base), 'another design opened');
});

test('a residual of exactly 2% reads as not following the measurement', () => {
  const summary = pure()('fitSummary');
  const close = plain(summary({ ...FIT, rms_rel: 0.0199 }));
  assert.ok(close.judgement.startsWith('The predicted curve matches'));
  const edge = plain(summary({ ...FIT, rms_rel: 0.02, tests: ['HI'], exhausted: true }));
  assert.ok(edge.judgement.startsWith('The predicted curve does not follow'));
  assert.equal(edge.heading, 'Calibrated M-LR to 1 firing: HI.');
  assert.ok(edge.exhausted.startsWith('The search ran out of attempts'));
  assert.deepEqual(edge.rows[0], ['Blowing constant β', '118.70']);
  assert.deepEqual(edge.rows[1], ['Residual', '2.00% in pressure, over the early erosive window of 75 samples']);
});

test('the fitted constants are named as the checklist names them, each in the chosen units', () => {
  // 151.55 kg/(m² s) is 0.21555 lb/(in² s); a slope of 2.0066e-4 m² s/kg is 0.14108 in² s/lb.
  const tl = { ...FIT, method: 'M-TL', params: { G_th: 151.55, k_G: 2.0066e-4, gamma: 2 }, units: { G_th: 'kg/(m2 s)', k_G: 'm2 s/kg', gamma: '-' } };
  const cases = [
    ['imperial', [['Threshold mass flux', '0.21555 lb/in²·s'], ['Slope above the threshold', '0.14108 in²·s/lb'], ['gamma', '2.0000']]],
    ['si', [['Threshold mass flux', '151.55 kg/m²·s'], ['Slope above the threshold', '2.0066e-4 m²·s/kg'], ['gamma', '2.0000']]],
  ];
  for (const [units, rows] of cases) assert.deepEqual(plain(pure(units)('fitSummary')(tl)).rows.slice(0, 3), rows, units);
});

test('the progress line of a running calibration or validation', () => {
  const fitProgressText = pure()('fitProgressText');
  const point = (rms) => ({ values: [118.7], ok: true, curve_error: rms });
  const cases = [
    ['calibration', null, 'Calibrating: predicting the firings at the first constants…'],
    ['calibration', { evaluations: 16, best: point(0.034123), stage: 0, stages: 3 }, 'Calibrating: Step 1 of 3 · 16 evaluations · best so far 3.41% in pressure.'],
    ['calibration', { evaluations: 240, best: point(0.0089), stage: 2, stages: 3 }, 'Calibrating: Step 3 of 3 · 240 evaluations · best so far 0.89% in pressure.'],
    ['calibration', { evaluations: 5, best: { values: [] } }, 'Calibrating: 5 evaluations.'],
    ['calibration', { evaluations: 1, best: point(0.5), stage: 0, stages: 3 }, 'Calibrating: Step 1 of 3 · 1 evaluation · best so far 50.00% in pressure.'],
    ['validation', { evaluations: 0, best: {} }, 'Validating: predicting the first firing…'],
    ['validation', { evaluations: 1, best: {} }, 'Validating: 1 firing compared with the prediction so far.'],
    ['validation', { evaluations: 7, best: {} }, 'Validating: 7 firings compared with the prediction so far.'],
    // Three firings against two methods: the second method's third firing, not six firings.
    ['validation', { evaluations: 3, best: {}, stage: 1, stages: 2 }, 'Validating: method 2 of 2 · 3 firings compared with its prediction so far.'],
    ['validation', { evaluations: 1, best: {}, stage: 0, stages: 2 }, 'Validating: method 1 of 2 · 1 firing compared with its prediction so far.'],
    ['validation', { evaluations: 2, best: {}, stage: 0, stages: 1 }, 'Validating: 2 firings compared with the prediction so far.'],
  ];
  for (const [purpose, payload, text] of cases) assert.equal(fitProgressText(purpose, payload), text, JSON.stringify(payload));
});

test('a constant that ended on an edge of its range is said to be no fit, with what that edge means, in the chosen units', () => {
  // The sentences as the native side words them, in the units the page asked for, naming constants by their keys.
  const tl = {
    ...FIT, method: 'M-TL', params: { G_th: 5000, k_G: 1e-7 }, units: { G_th: 'kg/(m2 s)', k_G: 'm2 s/kg' },
  };
  const atOrAbove = ': the firings show no erosion below it, so the threshold lies at or above it and they do not determine it.';
  const atOrBelow = ': the firings erode from the lowest mass flux they reach, so the threshold lies at or below it and they do not determine it.';
  const kGLower = 'ended at 1.0000e-7 m²·s/kg, the lower end of the range it was searched over: the firings show less erosion than M-TL gives anywhere in that range, so they do not determine it.';
  const cases = [
    ['si', betaUpper(), ['Blowing constant β', '500.00'],
      'Blowing constant β ended at 500.00, the upper end of the range it was searched over: the firings show less erosion than M-LR gives anywhere in that range, so they do not determine it.'],
    ['si', answered({ ...FIT, params: { beta: 5 } }, { constants: { beta: 'lower_edge' },
      bound_text: 'beta ended at 5.0000, the lower end of the range it was searched over: the firings show more erosion than M-LR gives anywhere in that range, so they do not determine it.' }),
    ['Blowing constant β', '5.0000'],
    'Blowing constant β ended at 5.0000, the lower end of the range it was searched over: the firings show more erosion than M-LR gives anywhere in that range, so they do not determine it.'],
    ['si', answered(tl, { constants: { G_th: 'upper_edge', k_G: 'lower_edge' },
      bound_text: 'G_th ended at 5000.0 kg/m²·s, the upper end of the range it was searched over' + atOrAbove + ' k_G ' + kGLower }),
    ['Threshold mass flux', '5000.0 kg/m²·s'],
    'Threshold mass flux ended at 5000.0 kg/m²·s, the upper end of the range it was searched over' + atOrAbove + ' Slope above the threshold ' + kGLower],
    ['imperial', answered(tl, { units: 'imperial', constants: { G_th: 'upper_edge' },
      bound_text: 'G_th ended at 7.1117 lb/in²·s, the upper end of the range it was searched over' + atOrAbove }),
    ['Threshold mass flux', '7.1117 lb/in²·s'],
    'Threshold mass flux ended at 7.1117 lb/in²·s, the upper end of the range it was searched over' + atOrAbove],
    ['imperial', answered({ ...tl, params: { G_th: 5000, k_G: 0.01 } }, { units: 'imperial', constants: { k_G: 'upper_edge' },
      bound_text: 'k_G ended at 7.0307 in²·s/lb, the upper end of the range it was searched over: the firings show more erosion than M-TL gives anywhere in that range, so they do not determine it.' }),
    ['Threshold mass flux', '7.1117 lb/in²·s'],
    'Slope above the threshold ended at 7.0307 in²·s/lb, the upper end of the range it was searched over: the firings show more erosion than M-TL gives anywhere in that range, so they do not determine it.'],
    // Eroding firings that take the threshold down to the lowest value searched.
    ['si', answered({ ...tl, params: { G_th: 10, k_G: 2e-4 } }, { constants: { G_th: 'lower_edge' },
      bound_text: 'G_th ended at 10.000 kg/m²·s, the lower end of the range it was searched over' + atOrBelow }),
    ['Threshold mass flux', '10.000 kg/m²·s'],
    'Threshold mass flux ended at 10.000 kg/m²·s, the lower end of the range it was searched over' + atOrBelow],
    ['imperial', answered({ ...tl, params: { G_th: 10, k_G: 2e-4 } }, { units: 'imperial', constants: { G_th: 'lower_edge' },
      bound_text: 'G_th ended at 0.014223 lb/in²·s, the lower end of the range it was searched over' + atOrBelow }),
    ['Threshold mass flux', '0.014223 lb/in²·s'],
    'Threshold mass flux ended at 0.014223 lb/in²·s, the lower end of the range it was searched over' + atOrBelow],
    ['si', FIT, ['Blowing constant β', '118.70'], null],
  ];
  for (const [units, fit, row, bound] of cases) {
    const said = plain(pure(units)('fitSummary')(fit));
    const what = units + ' ' + JSON.stringify(fit.determinacy.constants);
    assert.deepEqual(said.rows[0], row, what);
    assert.equal(said.bound, bound, what);
    assert.equal(said.noErosion, null, what);
  }
});

test('the page follows what the native side found of each constant, whatever the fit\'s own labels say', () => {
  const get = pure('si');
  // Labelled on an edge, found determined: nothing is said, nothing is marked, nothing held back.
  const labelled = answered({ ...FIT, at_bound: { beta: 'upper' } });
  const said = plain(get('fitSummary')(labelled));
  assert.equal(said.bound, null);
  assert.equal(get('fitUndeterminedReason')(labelled), null);
  assert.equal(get('fitApplyTip')(labelled), 'Predict with these parameters instead of the propellant\'s own.');
  assert.deepEqual(plain(get('fitOpenNames')(labelled)), []);
  // Unlabelled, found on its upper edge: said, marked and held back as the native side words it.
  const unlabelled = betaUpper();
  assert.equal(unlabelled.at_bound, undefined);
  assert.ok(plain(get('fitSummary')(unlabelled)).bound.startsWith('Blowing constant β ended at 500.00, the upper end'));
  assert.equal(get('fitUndeterminedReason')(unlabelled), 'Blowing constant β ended at 500.00, the upper end of the range it was searched over: the firings show less erosion than M-LR gives anywhere in that range, so they do not determine it. ' + OPEN_TAIL + HIGHER_FLUX);
  assert.deepEqual(plain(get('fitOpenNames')(unlabelled)), ['beta']);
  // A refusal the native side gives with no constant open holds the fit back too.
  const unsaid = answered({ ...FIT, peak_eps: undefined }, { refusal: 'This calibration does not say how much erosion its constants predict in the firings, so it cannot be sent. Run it again.' });
  assert.equal(get('fitUndeterminedReason')(unsaid), unsaid.determinacy.refusal);
});

test('a constant on an edge of its search, or a threshold above the flux the firings reached, is no calibration to send', () => {
  // G_th 1.504 lb/in²·s over firings that reached 0.89 lb/in²·s.
  const tl = { ...FIT, method: 'M-TL', params: { G_th: 1057.4166, k_G: 2e-4 }, units: { G_th: 'kg/(m2 s)', k_G: 'm2 s/kg' }, valid_g: [0, 625.7319] };
  const aboveWords = (value, flux) => 'is ' + value + ', above the ' + flux + ' the firings reached, so they do not determine it.';
  const above = 'Threshold mass flux ' + aboveWords('1.5040 lb/in²·s', '0.89 lb/in²·s');
  const aboveSi = 'Threshold mass flux ' + aboveWords('1057.4 kg/m²·s', '626 kg/m²·s');
  const kGLower = 'ended at 1.0000e-7 m²·s/kg, the lower end of the range it was searched over: the firings show less erosion than M-TL gives anywhere in that range, so they do not determine it.';
  const gThLowerWords = 'ended at 10.000 kg/m²·s, the lower end of the range it was searched over: the firings erode from the lowest mass flux they reach, so the threshold lies at or below it and they do not determine it.';
  const kGUpperWords = 'ended at 0.010000 m²·s/kg, the upper end of the range it was searched over: the firings show more erosion than M-TL gives anywhere in that range, so they do not determine it.';
  const lowerAdvice = 'fit again with firings that include a lower mass flux, below where the erosion begins';
  const predictionWords = (names) => 'The firings did not determine ' + names + (names.includes(' or ')
    ? ', so a prediction with them shows what those values do, not what the firings say.'
    : ', so a prediction with it shows what that value does, not what the firings say.');
  const cases = [
    ['imperial', answered(tl, { units: 'imperial', constants: { G_th: 'above_flux' }, above_flux_text: 'G_th ' + aboveWords('1.5040 lb/in²·s', '0.89 lb/in²·s'),
      refusal: 'G_th ' + aboveWords('1.5040 lb/in²·s', '0.89 lb/in²·s') + ' ' + OPEN_TAIL + HIGHER_FLUX, prediction_text: predictionWords('G_th') }),
    above, above + ' ' + OPEN_TAIL + HIGHER_FLUX,
    'The firings did not determine threshold mass flux, so a prediction with it shows what that value does, not what the firings say.'],
    ['si', answered({ ...tl, params: { G_th: 1057.4166, k_G: 1e-7 } }, { constants: { G_th: 'above_flux', k_G: 'lower_edge' },
      bound_text: 'k_G ' + kGLower, above_flux_text: 'G_th ' + aboveWords('1057.4 kg/m²·s', '626 kg/m²·s'),
      refusal: 'k_G ' + kGLower + ' G_th ' + aboveWords('1057.4 kg/m²·s', '626 kg/m²·s') + ' ' + OPEN_TAIL + HIGHER_FLUX,
      prediction_text: predictionWords('k_G or G_th') }),
    aboveSi, 'Slope above the threshold ' + kGLower + ' ' + aboveSi + ' ' + OPEN_TAIL + HIGHER_FLUX,
    'The firings did not determine slope above the threshold or threshold mass flux, so a prediction with them shows what those values do, not what the firings say.'],
    ['si', betaUpper(), null,
      'Blowing constant β ended at 500.00, the upper end of the range it was searched over: the firings show less erosion than M-LR gives anywhere in that range, so they do not determine it. ' + OPEN_TAIL + HIGHER_FLUX,
      'The firings did not determine blowing constant β, so a prediction with it shows what that value does, not what the firings say.'],
    // Below the flux reached: nothing open.
    ['si', answered({ ...tl, params: { G_th: 300, k_G: 2e-4 } }), null, null, null],
    // A lower edge asks for firings below where the erosion begins; each edge brings its own advice, said once.
    ['si', answered({ ...tl, params: { G_th: 10, k_G: 2e-4 } }, { constants: { G_th: 'lower_edge' }, bound_text: 'G_th ' + gThLowerWords,
      refusal: 'G_th ' + gThLowerWords + ' ' + OPEN_TAIL + lowerAdvice + '.', prediction_text: predictionWords('G_th') }),
    null, 'Threshold mass flux ' + gThLowerWords + ' ' + OPEN_TAIL + lowerAdvice + '.',
    'The firings did not determine threshold mass flux, so a prediction with it shows what that value does, not what the firings say.'],
    ['si', answered({ ...tl, params: { G_th: 10, k_G: 0.01 } }, { constants: { G_th: 'lower_edge', k_G: 'upper_edge' },
      bound_text: 'G_th ' + gThLowerWords + ' k_G ' + kGUpperWords,
      refusal: 'G_th ' + gThLowerWords + ' k_G ' + kGUpperWords + ' ' + OPEN_TAIL + lowerAdvice + ' and check that the design on screen is the motor that was fired.',
      prediction_text: predictionWords('G_th or k_G') }),
    null,
    'Threshold mass flux ' + gThLowerWords + ' Slope above the threshold ' + kGUpperWords + ' ' + OPEN_TAIL + lowerAdvice + ' and check that the design on screen is the motor that was fired.',
    'The firings did not determine threshold mass flux or slope above the threshold, so a prediction with them shows what those values do, not what the firings say.'],
  ];
  const tip = 'Predict with these parameters instead of the propellant\'s own.';
  for (const [units, fit, caution, reason, applyCaution] of cases) {
    const get = pure(units);
    const what = units + ' ' + JSON.stringify(fit.params);
    assert.equal(plain(get('fitSummary')(fit)).aboveFlux, caution, what);
    assert.equal(get('fitUndeterminedReason')(fit), reason, what);
    assert.equal(get('fitApplyTip')(fit), applyCaution ? tip + ' ' + applyCaution : tip, what);
  }
});

test('firings that show no erosion up to their highest flux determine no constant, and are no calibration to send', () => {
  // Two firings fired without erosion: M-TL ends inside both ranges, its
  // threshold below the highest flux, and erodes by 0.015% there.
  const flat = { ...FIT, method: 'M-TL', params: { G_th: 533, k_G: 1.6e-6 }, units: { G_th: 'kg/(m2 s)', k_G: 'm2 s/kg' },
    valid_g: [0, 627.3], rms_rel: 0.004, peak_eps: 1.00015 };
  const none = (flux, names) => 'These firings show no erosion up to their highest mass flux, ' + flux + ': at the constants fitted to them M-TL burns the propellant at most 1.00015 times its own rate, which is 1 within the fit\'s tolerance, so they determine neither ' + names + '.';
  const noneFound = (units, flux) => answered(flat, { units, no_erosion: true, constants: { G_th: 'no_erosion', k_G: 'no_erosion' },
    no_erosion_text: none(flux, 'G_th nor k_G'), refusal: none(flux, 'G_th nor k_G') + ' ' + OPEN_TAIL + HIGHER_FLUX,
    prediction_text: 'The firings did not determine G_th or k_G, so a prediction with them shows what those values do, not what the firings say.' });
  const cases = [
    ['si', noneFound('si', '627 kg/m²·s'), none('627 kg/m²·s', 'threshold mass flux nor slope above the threshold')],
    ['imperial', noneFound('imperial', '0.89 lb/in²·s'), none('0.89 lb/in²·s', 'threshold mass flux nor slope above the threshold')],
    ['si', answered({ ...flat, peak_eps: 1.0041 }), null],
    ['si', answered({ ...FIT, rms_rel: 0.004, peak_eps: 1.0002 }, { no_erosion: true, constants: { beta: 'no_erosion' },
      no_erosion_text: 'These firings show no erosion up to their highest mass flux, 950 kg/m²·s: at the constants fitted to them M-LR burns the propellant at most 1.00020 times its own rate, which is 1 within the fit\'s tolerance, so they do not determine beta.',
      refusal: 'These firings show no erosion up to their highest mass flux, 950 kg/m²·s: at the constants fitted to them M-LR burns the propellant at most 1.00020 times its own rate, which is 1 within the fit\'s tolerance, so they do not determine beta. ' + OPEN_TAIL + HIGHER_FLUX }),
    'These firings show no erosion up to their highest mass flux, 950 kg/m²·s: at the constants fitted to them M-LR burns the propellant at most 1.00020 times its own rate, which is 1 within the fit\'s tolerance, so they do not determine blowing constant β.'],
  ];
  for (const [units, fit, said] of cases) {
    const get = pure(units);
    const what = units + ' ' + JSON.stringify(fit.peak_eps) + ' ' + fit.rms_rel;
    const summary = plain(get('fitSummary')(fit));
    assert.equal(summary.noErosion, said, what);
    if (!said) continue;
    // Nothing else to say of the constants, every one of them open, and nothing to send.
    assert.equal(summary.bound, null, what);
    assert.equal(summary.aboveFlux, null, what);
    assert.deepEqual(plain(get('fitOpenNames')(fit)), Object.keys(fit.params), what);
    assert.equal(get('fitUndeterminedReason')(fit), said + ' ' + OPEN_TAIL + HIGHER_FLUX, what);
  }
});

// The whole page with a design on screen, the method list answered and the
// firings dialog stubbed to answer two loaded traces (with `chooser` false,
// the page's own dialog).
async function fitPage(answers = {}, { chooser = true, units = 'si' } = {}) {
  const b = bridge({
    erosive_methods: METHODS, erosive_inputs: new Error('no checklist here'), predict_erosive: new Error('no prediction here'),
    liner_exposure: new Error('no liner'), set_dirty: null,
    load_traces: (args) => args.paths.map((path, i) => ({ id: 'T' + (i + 1), path })),
    calibrate_erosive: FIT, validate_erosive: [report('M-MP', true), report('M-MA', false)],
    ...answers,
  });
  const before = 'globalThis.chosen = []; globalThis.chooseFirings = async (route, preselected) => { chosen.push([route, preselected]); return [{ id: "T1", path: "/f/HI/samples.csv" }, { id: "T2", path: "/f/MID/samples.csv" }]; };';
  const page = await loadIndex({ bridge: b, storage: { 'ketterly-units': units } });
  const { get, document } = page;
  // The page's own dialog is replaced once every script has loaded.
  if (chooser) page.window.eval(before);
  get('S').motor = design();
  await settle(); await settle();
  const calls = (name) => plain(b.calls.filter(([n]) => n === name).map(([, a]) => a));
  const pick = (code) => {
    const select = document.getElementById('eb-method');
    select.value = code;
    select.dispatchEvent(new document.defaultView.Event('change'));
  };
  const settled = async () => { for (let i = 0; i < 6; i++) await settle(); };
  const click = async (id) => { document.getElementById(id).click(); await settled(); };
  const box = () => document.getElementById('eb-fit-result');
  return { ...page, b, calls, pick, click, box, settled };
}

test('a calibration shows its fit, and a change of the propellant drops it with a note', async () => {
  const { get, document, calls, pick, click, box } = await fitPage();
  pick('M-LR');
  const button = document.getElementById('eb-fit');
  assert.equal(button.textContent, 'Calibrate from tests…');
  assert.equal(button.disabled, false);
  await click('eb-fit');
  assert.deepEqual(plain(get('chosen')), [[plain(get('fitRoute')(METHODS[1])), []]]);
  assert.deepEqual(calls('load_traces'), [], 'the traces the dialog loaded are not loaded again');
  const sent = calls('calibrate_erosive');
  assert.equal(sent.length, 1);
  assert.equal(sent[0].method, 'M-LR');
  assert.deepEqual(sent[0].traces.map((t) => t.id), ['T1', 'T2']);
  assert.equal(sent[0].hardware, null);
  assert.equal(sent[0].units, 'si', 'its sentences are worded in the chosen units');
  assert.equal(box().querySelector('h3').textContent, 'Calibrated M-LR to 2 firings: HI, MID.');
  assert.equal(box().querySelector('td').textContent, '118.70');
  assert.ok(box().textContent.includes('Not sent to Ombrant. The propellant has no Ombrant id'));
  assert.ok(box().textContent.includes('Provenance: synthetic.'));

  get('S.motor.propellant.name = "KNSB renamed"');
  get('renderFit()');
  assert.ok(get('P.fit'), 'a rename keeps the calibration');
  get('S.motor.propellant.density = 1800');
  get('renderFit()');
  assert.equal(get('P.fit'), null);
  assert.equal(box().textContent, 'The M-LR calibration was dropped: it was worked out for another design or another revision of the propellant, not the one now on screen. Run it again from your firings.');
});

test('a change of units has the native side word the fit again in the new units, and keeps what it found', async () => {
  const atOrAbove = ', the upper end of the range it was searched over: the firings show no erosion below it, so the threshold lies at or above it and they do not determine it.';
  // With a basis, so that what the firings left open is why it is not sent.
  const { basis_missing: _, ...own } = FIT;
  const basis = { propellant: { id: 'bkp_0123456789abcdef01234567', revision: 3, name: 'KNSB' }, law: { a_mm_s: 5, n: 0.3, p_ref_Pa: 1e6 } };
  const fit = answered({ ...own, basis, method: 'M-TL', params: { G_th: 5000, k_G: 2e-4 }, units: { G_th: 'kg/(m2 s)', k_G: 'm2 s/kg' } },
    { constants: { G_th: 'upper_edge' }, bound_text: 'G_th ended at 5000.0 kg/m²·s' + atOrAbove, refusal: 'G_th ended at 5000.0 kg/m²·s' + atOrAbove + ' ' + OPEN_TAIL + HIGHER_FLUX });
  const { pick, click, box, calls, document, window, settled } = await fitPage({
    calibrate_erosive: fit,
    fit_determinacy: (args) => ({ ...args.fit.determinacy, units: args.units, bound_text: 'G_th ended at 7.1117 lb/in²·s' + atOrAbove,
      refusal: 'G_th ended at 7.1117 lb/in²·s' + atOrAbove + ' ' + OPEN_TAIL + HIGHER_FLUX }),
  });
  pick('M-LR');
  await click('eb-fit');
  assert.equal(box().querySelector('.fit-bound').textContent, 'G_th ended at 5000.0 kg/m²·s' + atOrAbove);
  assert.ok(box().querySelector('.fit-send').textContent.includes('5000.0 kg/m²·s'));
  assert.deepEqual(calls('fit_determinacy'), [], 'a fit worded in the chosen units is not worded again');

  const select = document.getElementById('unit-system');
  select.value = 'imperial';
  select.dispatchEvent(new window.Event('change'));
  await settled();
  const asked = calls('fit_determinacy');
  assert.equal(asked.length, 1);
  assert.equal(asked[0].units, 'imperial');
  assert.deepEqual(asked[0].fit.params, fit.params);
  assert.equal(box().querySelector('.fit-bound').textContent, 'G_th ended at 7.1117 lb/in²·s' + atOrAbove);
  assert.ok(box().querySelector('.fit-send').textContent.includes('7.1117 lb/in²·s'));
  assert.equal(box().querySelector('td').textContent, '7.1117 lb/in²·s');
  assert.equal(box().querySelector('tbody tr').classList.contains('eb-r-caveat'), true);
});

test('a validation shows one block per report and one send row; a failure shows its sentence', async () => {
  const { calls, pick, click, box, get } = await fitPage();
  pick('M-MP');
  await click('eb-fit');
  assert.equal(calls('validate_erosive')[0].tolerancePc, null);
  const headings = Array.from(box().querySelectorAll('h3')).map((h) => h.textContent);
  assert.deepEqual(headings, [
    'M-MP agrees with your firings: every test within ±10%, worst 4.3%.',
    'M-MA does not agree with your firings: worst error 15.0%, outside ±10%.',
  ]);
  assert.equal(box().querySelectorAll('.fit-send').length, 1);
  assert.equal(box().querySelectorAll('tr.eb-r-caveat').length, 1);
  assert.ok(box().textContent.includes('+4.3%'));
  assert.ok(box().textContent.includes('A failed validation is a useful result'));
  assert.equal(get('P.fit'), null);
});

test('a fit on the edge of its range is marked, and its notes follow the unit choice', async () => {
  const notes = ['Grain temperature: the 298.15 K recorded with the firings was used.',
    'Batch bkb_01234567 has no measured density, so the recipe\'s density, 1841 kg/m3, was used.'];
  const fit = { ...betaUpper(), notes };
  const cases = [
    ['imperial', ['Grain temperature: the 77 °F recorded with the firings was used.',
      'Batch bkb_01234567 has no measured density, so the recipe\'s density, 0.06651 lb/in³, was used.']],
    ['si', ['Grain temperature: the 25 °C recorded with the firings was used.',
      'Batch bkb_01234567 has no measured density, so the recipe\'s density, 1.841 g/cm³, was used.']],
  ];
  // The checklist's report of the chosen method names its constant.
  const checklist = { readiness: { method: 'M-LR', rows: [{ ...CONSTANT_ROWS[0], state: 'caveat', unit: '-', value: 53, reasons: [] }], missing_count: 0 },
    method_name: 'Lenoir–Robillard', computes: true, headline: 'Can predict', status_label: 'Can predict' };
  for (const [units, shown] of cases) {
    // The checklist answers after the fit is shown.
    let answer;
    const later = new Promise((resolve) => { answer = resolve; });
    const { pick, click, box } = await fitPage({ calibrate_erosive: fit, erosive_inputs: () => later }, { units });
    pick('M-LR');
    await click('eb-fit');
    assert.ok(box().querySelector('.fit-bound').textContent.startsWith('beta ended at 500.00'), 'no name before the checklist gives it');
    answer(checklist);
    for (let i = 0; i < 4; i++) await settle();
    assert.ok(box().querySelector('.fit-bound').textContent.startsWith('Blowing constant β ended at 500.00, the upper end'));
    assert.equal(box().querySelector('tbody th').textContent, 'Blowing constant β');
    const rows = [...box().querySelectorAll('tbody tr')];
    assert.deepEqual(rows.map((r) => r.classList.contains('eb-r-caveat')), [true, false, false]);
    assert.deepEqual([...box().querySelectorAll('p.muted.small')].map((p) => p.textContent), shown, units);
  }
});

test('cautions every report shares are said once, after the reports; each report keeps its own', async () => {
  const shared = 'The firings are synthetic, so this validation says the model agrees with another model\'s arithmetic.';
  // Each method's citation line names its method: it is said in that method's block, never shared.
  const citation = (code) => code + '\'s citation has not been compared with its paper, so what was validated is Ketterly\'s reading of the method.';
  const mp = { ...report('M-MP', true), cautions: ['Compared over the early, erosive window only: from ignition to 0.132 s.', shared, citation('M-MP'), 'The batch\'s measured density, 1750 kg/m3, was used in place of the recipe\'s.'] };
  const ma = { ...report('M-MA', false), cautions: ['Compared over the early, erosive window only: from ignition to 0.020 s.', shared, citation('M-MA'), 'The batch\'s measured density, 1750 kg/m3, was used in place of the recipe\'s.'] };
  const { pick, click, box } = await fitPage({ validate_erosive: [mp, ma] }, { units: 'imperial' });
  pick('M-MP');
  await click('eb-fit');
  const blocks = [...box().querySelectorAll('.fit-report')].map((b) => [...b.querySelectorAll('.eb-caution')].map((p) => p.textContent));
  assert.deepEqual(blocks, [
    ['Compared over the early, erosive window only: from ignition to 0.132 s.', citation('M-MP')],
    ['Compared over the early, erosive window only: from ignition to 0.020 s.', citation('M-MA')],
  ]);
  assert.equal(box().textContent.split(citation('M-MA')).length, 2, 'said once');
  assert.deepEqual([...box().querySelectorAll('.fit-shared .eb-caution')].map((p) => p.textContent),
    [shared, 'The batch\'s measured density, 0.06322 lb/in³, was used in place of the recipe\'s.']);

  // A single report keeps every caution in its own block.
  const one = await fitPage({ validate_erosive: [mp] });
  one.pick('M-MP');
  await one.click('eb-fit');
  assert.equal(one.box().querySelectorAll('.fit-report .eb-caution').length, 4);
  assert.equal(one.box().querySelector('.fit-shared'), null);
});

test('a refused calibration shows the refusal and holds no result', async () => {
  const refusal = 'A calibration needs at least two erosive firings at different mass fluxes from the same batch, and this is one.';
  const { pick, click, box, get, document } = await fitPage({ calibrate_erosive: new Error(refusal) });
  pick('M-LR');
  await click('eb-fit');
  assert.equal(box().textContent, refusal);
  assert.equal(get('P.fit'), null);
  assert.equal(document.getElementById('eb-fit').disabled, false);
  pick('M-KG');
  assert.equal(document.getElementById('eb-fit').disabled, true);
  assert.equal(document.getElementById('eb-fit').textContent, 'Nothing to calibrate');
});

test('while a calibration runs the prediction waits, and says so', async () => {
  let finish;
  const pending = new Promise((resolve) => { finish = resolve; });
  const { pick, click, get, document } = await fitPage({ calibrate_erosive: () => pending });
  pick('M-LR');
  await click('eb-fit');
  assert.equal(get('P.busy'), true);
  assert.equal(document.getElementById('eb-prediction').textContent, 'Predicting…');
  assert.equal(document.getElementById('eb-fit').disabled, true);
  finish(FIT);
  for (let i = 0; i < 6; i++) await settle();
  assert.equal(get('P.busy'), false);
  assert.equal(document.getElementById('eb-fit').disabled, false);
  assert.notEqual(document.getElementById('eb-prediction').textContent, 'Predicting…');
});

test('a running calibration shows its progress and stops on Stop, ending as stopped rather than failed', async () => {
  let answer;
  const pending = new Promise((resolve, reject) => { answer = { resolve, reject }; });
  const stopped = 'The calibration was stopped before it finished, so there is no fit.';
  const { pick, click, get, calls, box, document } = await fitPage({ calibrate_erosive: () => pending, study_cancel: null });
  pick('M-LR');
  await click('eb-fit');
  assert.equal(document.getElementById('fit-progress-text').textContent, 'Calibrating: predicting the firings at the first constants…');
  get('onFitProgress({ evaluations: 32, stage: 0, stages: 3, best: { values: [90], curve_error: 0.05 } })');
  assert.equal(document.getElementById('fit-progress-text').textContent, 'Calibrating: Step 1 of 3 · 32 evaluations · best so far 5.00% in pressure.');
  assert.ok(document.getElementById('fit-progress'), 'a progress bar runs beside the line');

  await click('fit-stop');
  assert.equal(calls('study_cancel').length, 1);
  assert.equal(document.getElementById('fit-stop').disabled, true);
  assert.equal(document.getElementById('fit-stop').textContent, 'Stopping…');
  await click('fit-stop');
  assert.equal(calls('study_cancel').length, 1, 'a second press asks nothing more');

  answer.reject(stopped);
  for (let i = 0; i < 6; i++) await settle();
  assert.equal(get('P.busy'), false);
  assert.equal(get('P.fitError'), null);
  assert.equal(get('P.fit'), null);
  assert.equal(box().textContent, 'Stopped. ' + stopped);
  assert.equal(box().querySelector('[role="alert"]'), null, 'a stop the user asked for is no alarm');
  assert.equal(document.getElementById('eb-fit').disabled, false);
  get('onFitProgress({ evaluations: 48 })');
  assert.equal(box().textContent, 'Stopped. ' + stopped, 'a late report changes nothing');
});

// The design's simulation and an erosive prediction of it, for the Burn page.
function simAnswer() {
  const stations = [0.02, 0.05, 0.08];
  const steps = [];
  for (let k = 0; k < 20; k++) steps.push({ t: 0.1 * k, web: 0.0003 * k, pressure: 3e6, thrust: 200, kn: 250 });
  const snapshots = [];
  for (let k = 0; k < 21; k++) snapshots.push({ t: 0.1 * k, web: 0.0003 * k, flux: [100, 200, 300], port_d: [0.016, 0.016, 0.016] });
  return { summary: { designation: 'H200', burn_time: 2, peak_pressure: 3e6, throat_d: 0.012 }, steps, stations, snapshots, warnings: [] };
}

function predictAnswer(args) {
  return {
    method: args.method, notice: null, cautions: [],
    summary: { peak_eps: 1.4, peak_eps_z: 0.08, peak_eps_t: 0.2, peak_pressure: 3.4e6, peak_flux: 320, burn_time: 1.9, total_impulse: 390 },
    baseline: { peak_pressure: 3e6, peak_flux: 300, burn_time: 2, total_impulse: 400 },
    steps: [{ t: 0, thrust: 210, pressure: 3.1e6 }, { t: 1.9, thrust: 220, pressure: 3.4e6 }],
    stations: [0.02, 0.05, 0.08],
    snapshots: [{ t: 0, eps: [1, 1.2, 1.4], web: [0, 0, 0] }, { t: 1.9, eps: [1, 1.2, 1.4], web: [0.006, 0.0062, 0.0065] }],
  };
}

test('a run draws its own box as it starts, and the whole Burn page at its end only when the prediction drawn there is set aside', async () => {
  let answer = null;
  const { get, window, document, pick, click, box } = await fitPage({
    calibrate_erosive: () => new Promise((resolve) => { answer = resolve; }), predict_erosive: predictAnswer,
    cross_section: new Error('no cross-section here'), burn_field: new Error('no burn field here'),
  });
  get('S').sim = simAnswer();
  document.querySelector('nav.side button[data-view="burn"]').click();
  // The Burn page draws what is below its charts after a paint.
  const painted = async () => {
    await new Promise((resolve) => window.requestAnimationFrame(() => setTimeout(resolve, 0)));
    for (let i = 0; i < 6; i++) await settle();
  };
  const end = async () => { answer(FIT); await painted(); };
  pick('M-LR');
  await painted();
  // Each drawing of the Burn page draws its charts anew and counts its parts below them.
  const page = () => ({ below: get('BURN_BELOW.seq'), chart: document.querySelector('#chart-thrust svg') });
  const idle = page();
  assert.ok(idle.chart, 'the Burn page is drawn');

  await click('eb-fit');
  assert.equal(box().querySelector('#fit-progress-text').textContent, 'Calibrating: predicting the firings at the first constants…');
  assert.deepEqual(page(), idle, 'starting draws its box alone');
  await end();
  assert.equal(box().querySelector('h3').textContent, 'Calibrated M-LR to 2 firings: HI, MID.');
  assert.deepEqual(page(), idle, 'a fit that sets no prediction aside draws its box alone');

  await click('fit-apply');
  await painted();
  assert.ok(get('livePrediction()') && get('P.overrides'), 'the prediction with the fitted constants is drawn');
  const applied = page();
  assert.notDeepEqual(applied, idle);
  await click('eb-fit');
  assert.deepEqual(page(), applied);
  await end();
  assert.equal(get('P.overrides'), null);
  assert.equal(get('livePrediction()'), null, 'the new fit sets the constants the prediction used aside');
  const after = page();
  assert.ok(after.below > applied.below && after.chart !== applied.chart, 'the Burn page is drawn without that prediction');
});

test('files chosen in the firings dialog are opened and used as they came, and a cancelled choice changes nothing', async () => {
  const dialogOpen = (page) => page.document.getElementById('firings-dialog').hasAttribute('open');
  const loaded = await fitPage({ open_test_traces: [{ id: 'HI', path: '/f/HI/samples.csv' }] }, { chooser: false });
  loaded.pick('M-LR');
  await loaded.click('eb-fit');
  assert.equal(dialogOpen(loaded), true);
  assert.deepEqual(loaded.calls('calibrate_erosive'), [], 'nothing runs before the choice');
  await loaded.click('firings-browse');
  assert.deepEqual(loaded.calls('open_test_traces'), [{}]);
  assert.equal(dialogOpen(loaded), false);
  assert.deepEqual(loaded.calls('load_traces'), [], 'traces the dialog loaded are used as they came');
  assert.equal(loaded.calls('calibrate_erosive')[0].traces[0].id, 'HI');
  assert.ok(loaded.get('P.fit'));

  const cancelled = await fitPage({ open_test_traces: [] }, { chooser: false });
  cancelled.pick('M-LR');
  await cancelled.click('eb-fit');
  await cancelled.click('firings-browse');
  assert.deepEqual(cancelled.calls('open_test_traces'), [{}]);
  assert.equal(dialogOpen(cancelled), false);
  assert.deepEqual(cancelled.calls('calibrate_erosive'), []);
  assert.equal(cancelled.get('P.fit'), null);
  assert.equal(cancelled.get('P.fitError'), null);
  assert.equal(cancelled.get('P.busy'), false);
});

test('a fit with a basis is offered to Ombrant, and once sent the panel waits for the answer', async () => {
  const withBasis = { ...FIT, basis: { propellant: { id: 'bkp_0123456789abcdef01234567', revision: 3, name: 'KNSB' }, law: { a_mm_s: 5, n: 0.3, p_ref_Pa: 1e6 } } };
  delete withBasis.basis_missing;
  const { calls, pick, click, box, get } = await fitPage({
    calibrate_erosive: withBasis, send_results_to_ombrant: 'kts_20261217T190000Z_abcdef',
    ombrant_presence: { format: 'brennock.app', version: 1, app: 'Ombrant', app_version: '0.66.0', deep_link_scheme: 'ombrant',
      accepts: ['brennock.inbox-suggestion/1', 'brennock.inbox-suggestion/2'] },
    ombrant_replies: { replies: [], waiting: [], unreadable: [] },
  });
  await get('lkRefresh')();
  pick('M-LR');
  await click('eb-fit');
  assert.equal(box().querySelector('#fit-send').textContent, 'Send to Ombrant');
  await click('fit-send');
  const sent = calls('send_results_to_ombrant');
  assert.equal(sent.length, 1);
  assert.equal(sent[0].method, 'M-LR');
  assert.equal(sent[0].validation, null);
  assert.deepEqual(sent[0].fit.params, { beta: 118.7 });
  assert.deepEqual(sent[0].traces.map((t) => t.id), ['T1', 'T2']);
  assert.ok(box().querySelector('.fit-send').textContent.startsWith('Waiting for Ombrant. Open KNSB there and press Review'));
});

test('the send row follows Ombrant once the window comes back into focus', async () => {
  const withBasis = { ...FIT, basis: { propellant: { id: 'bkp_0123456789abcdef01234567', revision: 3, name: 'KNSB' }, law: { a_mm_s: 5, n: 0.3, p_ref_Pa: 1e6 } } };
  delete withBasis.basis_missing;
  let presence = null;
  const { pick, click, box, window } = await fitPage({
    calibrate_erosive: withBasis, ombrant_presence: () => presence, propellant_link: null,
    ombrant_replies: { replies: [], waiting: [], unreadable: [] },
  });
  pick('M-LR');
  await click('eb-fit');
  assert.ok(box().querySelector('.fit-send').textContent.startsWith('Ombrant keeps what a formulation carries. With Ombrant 0.66 or later'));
  // Ombrant is installed and opened while the window is elsewhere.
  presence = { format: 'brennock.app', version: 1, app: 'Ombrant', app_version: '0.66.0', deep_link_scheme: 'ombrant',
    accepts: ['brennock.inbox-suggestion/1', 'brennock.inbox-suggestion/2'] };
  window.dispatchEvent(new window.Event('focus'));
  for (let i = 0; i < 8; i++) await settle();
  assert.equal(box().querySelector('#fit-send').textContent, 'Send to Ombrant');
});

test('the Export page\'s Ombrant line: nothing to send, no basis, ready, then sent; a result for another propellant is dropped', async () => {
  const presence = (accepts) => ({ format: 'brennock.app', version: 1, app: 'Ombrant', app_version: accepts ? '0.66.0' : '0.60.0',
    deep_link_scheme: 'ombrant', accepts: accepts ? ['brennock.inbox-suggestion/1', 'brennock.inbox-suggestion/2'] : ['brennock.inbox-suggestion/1'] });
  const withBasis = { ...FIT, basis: { propellant: { id: 'bkp_0123456789abcdef01234567', revision: 3, name: 'KNSB' }, law: { a_mm_s: 5, n: 0.3, p_ref_Pa: 1e6 } } };
  delete withBasis.basis_missing;
  const NOTHING = 'Calibrate or validate from your firings on the Burn page first. Needs Ombrant 0.66 or later, opened once.';
  const READY = 'A calibration or validation from your firings is ready to send.';
  const SENT = 'Already sent; waiting for Ombrant. Accept or decline it there.';
  const BETA_OPEN = 'beta ended at 500.00, the upper end of the range it was searched over: the firings show less erosion than M-LR gives anywhere in that range, so they do not determine it. ' + OPEN_TAIL + HIGHER_FLUX;
  // [what the Burn page ran, whether Ombrant takes results, the line's state, whether it can be pressed]
  const cases = [
    [null, true, NOTHING, false],
    [FIT, true, FIT.basis_missing, false],
    [withBasis, false, NOTHING, false],
    [withBasis, true, READY, true],
    ['validation', true, 'No basis.', false],
    // A constant on the edge of its search is no calibration, whether or not Ombrant takes results.
    [betaUpper(withBasis), true, BETA_OPEN, false],
    [betaUpper(withBasis), false, BETA_OPEN, false],
  ];
  for (const [ran, accepts, state, enabled] of cases) {
    const page = await fitPage({ calibrate_erosive: ran === 'validation' ? FIT : ran, ombrant_presence: presence(accepts),
      ombrant_replies: { replies: [], waiting: [], unreadable: [] }, send_results_to_ombrant: 'kts_20261217T190000_abcdef' });
    await page.get('lkRefresh')();
    if (ran) {
      page.pick(ran === 'validation' ? 'M-MP' : 'M-LR');
      await page.click('eb-fit');
    }
    page.get('showView')('export');
    await settle();
    const line = page.document.getElementById('bk-ombrant');
    const what = JSON.stringify([ran && (ran.method || ran), accepts]);
    assert.equal(line.querySelector('button').textContent, 'Send results to Ombrant');
    assert.equal(line.querySelector('.bk-state').textContent, state, what);
    assert.equal(line.querySelector('button').disabled, !enabled, what);
    if (!enabled) continue;
    line.querySelector('button').click();
    for (let i = 0; i < 6; i++) await settle();
    assert.equal(page.calls('send_results_to_ombrant').length, 1);
    const sent = page.document.getElementById('bk-ombrant');
    assert.equal(sent.querySelector('.bk-state.blocked').textContent, SENT);
    assert.equal(sent.querySelector('button').disabled, true);
    // A change of the propellant's numbers drops the result before the line is drawn.
    page.get('S.motor.propellant.density = 1800');
    page.get('renderBrennockExports()');
    assert.equal(page.document.getElementById('bk-ombrant').querySelector('.bk-state').textContent, NOTHING);
    assert.equal(page.get('P.fit'), null);
  }
});
