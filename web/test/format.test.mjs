import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inTimeZone, loadScripts } from './scripts.mjs';

const page = (storage = {}) => loadScripts(['units.js', 'format.js'], { storage });

test('fmt keeps small and large magnitudes readable', () => {
  const { get } = page();
  const fmt = get('fmt');
  const cases = [
    [0, 2, '0.00'],
    [0.004, 2, '0.00400'],
    [2500000, 2, '2.50e+6'],
    [undefined, 2, '–'],
    [null, 2, '–'],
    [NaN, 2, '–'],
    [Infinity, 2, '–'],
    [1e-7, 2, '1.00e-7'],
    [-0.004, 2, '-0.00400'],
    [-0, 2, '0.00'],
    [1234.5678, 2, '1,234.57'],
    [999999.994, 2, '999,999.99'],
    [0.05, 1, '0.0500'],
    [12.3456, 0, '12'],
  ];
  for (const [x, d, want] of cases) assert.equal(fmt(x, d), want, `fmt(${x}, ${d})`);
  assert.equal(fmt(3.14159), '3.14');
});

test('fmtList lists names as a sentence does', () => {
  const { get } = page();
  const fmtList = get('fmtList');
  const cases = [[[], ''], [['HI'], 'HI'], [['HI', 'LO'], 'HI and LO'], [['HI', 'LO', 'MID'], 'HI, LO and MID'], [['a', 'b', 'c', 'd'], 'a, b, c and d']];
  for (const [items, want] of cases) assert.equal(fmtList(items), want, JSON.stringify(items));
});

test('times: two decimals, and a trace reads as 0', () => {
  const ft = page().get('ft');
  assert.deepEqual([ft(0.004), ft(-0.0049), ft(0.005), ft(1.234), ft(12.5), ft(null)], ['0.00', '0.00', '0.01', '1.23', '12.50', '–']);
});

test('inputNum gives a typed value back as typed', () => {
  const { get } = page();
  const inputNum = get('inputNum');
  const cases = [
    [2606.9495, 0, '2606.9'],
    [1.22503, 0, '1.225'],
    [0, 0, '0'],
    [-0, 3, '0'],
    [undefined, 0, ''],
    [NaN, 0, ''],
    [123456.789, 1, '123456.79'],
    [0.000123456, 0, '0.0001235'],
    [2.5, 3, '2.5'],
    [1e-12, 0, '0'],
    [-38.1, 1, '-38.1'],
  ];
  for (const [x, d, want] of cases) assert.equal(inputNum(x, d), want, `inputNum(${x}, ${d})`);
});

test('a quantity round-trips through its shown unit in both systems', () => {
  for (const system of ['si', 'imperial']) {
    const { get } = page({ 'ketterly-units': system });
    const toDisp = get('toDisp');
    const fromDisp = get('fromDisp');
    for (const [q, v] of [['len', 0.0381], ['pressure', 6.9e6], ['flux', 1400], ['mass', 2.2], ['density', 1750], ['vel', 1500], ['rate', 0.009], ['temp', 293.15], ['perFlux', 2.0066e-4]]) {
      assert.ok(Math.abs(fromDisp(q, toDisp(q, v)) - v) <= 1e-12 * Math.abs(v), `${system} ${q}`);
    }
  }
});

test('shown values carry the unit of the chosen system', () => {
  const si = page({ 'ketterly-units': 'si' }).get;
  assert.equal(si('fqu')('len', 0.0381), '38.1 mm');
  assert.equal(si('fqu')('pressure', 6.9e6), '6.90 MPa');
  assert.equal(si('fqu')('temp', 293.15), '20.0 °C');
  assert.equal(si('fq')('len', 0.0381, 2), '38.100');
  const imperial = page().get;
  assert.equal(imperial('fqu')('len', 0.0381), '1.500 in');
  assert.equal(imperial('fqu')('pressure', 6894.757293168 * 1000), '1,000 psi');
  assert.equal(imperial('fqu')('temp', 373.15), '212 °F');
  assert.equal(imperial('fqu')('flux', 703.0695796391593), '1.00 lb/in²·s');
  assert.equal(imperial('fq')('len', 0.0381, -5), '2');
});

test('a slope per unit of mass flux is the inverse of a mass flux in both systems', () => {
  // One in²·s/lb is 1/703.07 m²·s/kg, so a slope times its threshold stays the same number.
  const kG = 2.0066e-4;
  const gTh = 151.55;
  const cases = [
    ['si', kG, '0.000201 m²·s/kg'],
    ['si', 1e-7, '1.00e-7 m²·s/kg'],
    ['imperial', kG, '0.1411 in²·s/lb'],
    ['imperial', 1 / 703.0695796391593, '1.0000 in²·s/lb'],
  ];
  for (const [system, v, shown] of cases) assert.equal(page({ 'ketterly-units': system }).get('fqu')('perFlux', v), shown, system + ' ' + v);
  const imperial = page().get;
  const product = imperial('toDisp')('perFlux', kG) * imperial('toDisp')('flux', gTh);
  assert.ok(Math.abs(product - kG * gTh) < 1e-12, 'k_G·G_th is the same pure number in either system');
  assert.equal(imperial('siQuantity')('m2 s/kg', 'k_G'), 'perFlux');
  assert.equal(imperial('fqText')('k_G at 1.0000e-4 m2 s/kg, the lower end'), 'k_G at 0.0703 in²·s/lb, the lower end');
});

test('the burn-rate coefficient converts with its exponent', () => {
  // 5 mm/s at 1 MPa with n = 0.35, held as m/s per Pa^n.
  const a = 0.005 / Math.pow(1e6, 0.35);
  const si = page({ 'ketterly-units': 'si' }).get;
  assert.ok(Math.abs(si('aToDisp')(a, 0.35) - 5) < 1e-12);
  assert.ok(Math.abs(si('aFromDisp')(5, 0.35) - a) < 1e-18);
  const imperial = page().get;
  // In in/s at 1 psi: r(1 psi) = a × 6894.76^n m/s.
  const want = a * Math.pow(6894.757293168, 0.35) / 0.0254;
  assert.ok(Math.abs(imperial('aToDisp')(a, 0.35) - want) < 1e-12);
  assert.ok(Math.abs(imperial('aFromDisp')(want, 0.35) - a) < 1e-18);
  assert.equal(imperial('fq')('a', a), '–', 'a plain conversion of a cannot be right without n');
});

test('the stored unit system: only "si" means SI', () => {
  for (const [stored, want] of [['si', 'si'], ['imperial', 'imperial'], ['SI', 'imperial'], ['metric', 'imperial'], [undefined, 'imperial']]) {
    const storage = stored === undefined ? {} : { 'ketterly-units': stored };
    assert.equal(page(storage).get('unitSystem()'), want, String(stored));
  }
});

test('choosing a unit system is remembered', () => {
  const { get, storage } = page();
  get('setUnitSystem')('si');
  assert.equal(storage.get('ketterly-units'), 'si');
  assert.equal(get('U')('len').u, 'mm');
});

// Each [text, in imperial, in SI] through the named function of format.js.
function inBothSystems(name, texts) {
  const imperial = page().get;
  const si = page({ 'ketterly-units': 'si' }).get;
  for (const [text, inImperial, inSi] of texts) {
    assert.equal(imperial(name)(text), inImperial, text);
    assert.equal(si(name)(text), inSi, text);
  }
}

test('a native sentence reads in the chosen units, with the page\'s usual decimals', () => {
  const texts = [
    ['12 of 40 stations passed 700 kg/(m2 s), where erosive burning is expected.',
      '12 of 40 stations passed 1.00 lb/in²·s, where erosive burning is expected.',
      '12 of 40 stations passed 700 kg/m²·s, where erosive burning is expected.'],
    ['The prediction reaches 7.2 MPa, above the 6.9 MPa the burn-rate law was fitted over.',
      'The prediction reaches 1,044 psi, above the 1,001 psi the burn-rate law was fitted over.',
      'The prediction reaches 7.20 MPa, above the 6.90 MPa the burn-rate law was fitted over.'],
    ['the momentum pressure drop alone, 0.123 MPa at its largest', 'the momentum pressure drop alone, 18 psi at its largest', 'the momentum pressure drop alone, 0.12 MPa at its largest'],
    ['from 1.345 to 2.494 at 6 MPa and a mass flux of 2000 kg/(m2 s).', 'from 1.345 to 2.494 at 870 psi and a mass flux of 2.84 lb/in²·s.', 'from 1.345 to 2.494 at 6.00 MPa and a mass flux of 2,000 kg/m²·s.'],
    ['a grain at 298.15 K', 'a grain at 77 °F', 'a grain at 25.0 °C'],
    ['Nothing to convert: 3 grains, 1.5 s.', 'Nothing to convert: 3 grains, 1.5 s.', 'Nothing to convert: 3 grains, 1.5 s.'],
  ];
  inBothSystems('fqText', texts);
});

test('the page\'s own words give each marked quantity in the chosen units', () => {
  const texts = [
    ['grains of {len 0.05 -1} with a {len 0.0145} core', 'grains of 1.97 in with a 0.571 in core', 'grains of 50 mm with a 14.5 mm core'],
    ['below {flux 700}, at {pressure 6e6 -2} and {flux 2000}', 'below 1.00 lb/in²·s, at 870 psi and 2.84 lb/in²·s', 'below 700 kg/m²·s, at 6 MPa and 2,000 kg/m²·s'],
    ['or {temp 298.15 -1}, and says so', 'or 77 °F, and says so', 'or 25 °C, and says so'],
    ['Unmarked: 50 mm, {len}, {len x}, {x}.', 'Unmarked: 50 mm, {len}, {len x}, {x}.', 'Unmarked: 50 mm, {len}, {len x}, {x}.'],
  ];
  inBothSystems('unitWords', texts);
});


// The worked examples' own numbers: SI keeps them as written; imperial gives
// each at the precision it was written with, at least three figures, so the
// example still works out.
test('quantities written as their SI text stay so in SI and are converted in imperial', () => {
  const texts = [
    ['cp {2,000 J/(kg·K)}, μ {8e-5 Pa·s}, ρp {1,700 kg/m³}', 'cp 0.478 BTU/lb·°F, μ 5.38e-5 lb/ft·s, ρp 0.0614 lb/in³', 'cp 2,000 J/(kg·K), μ 8e-5 Pa·s, ρp 1,700 kg/m³'],
    ['D_h = {0.03 m}, r0 = {8 mm/s}, r ≈ {11.567 mm/s}', 'D_h = 1.18 in, r0 = 0.315 in/s, r ≈ 0.45539 in/s', 'D_h = 0.03 m, r0 = 8 mm/s, r ≈ 11.567 mm/s'],
    ['T_f {2,800 K}, T_i {298.15 K}; {100 K|diff} more', 'T_f 4,580 °F, T_i 77 °F; 180 °F more', 'T_f 2,800 K, T_i 298.15 K; 100 K more'],
    ['G_th = {300 kg/(m²·s)}, at G = {400 kg/(m²·s)|bare}, k_G = {0.001 m²·s/kg}', 'G_th = 0.427 lb/in²·s, at G = 0.569, k_G = 0.703 in²·s/lb', 'G_th = 300 kg/(m²·s), at G = 400, k_G = 0.001 m²·s/kg'],
    ['above {700 kg/(m²·s)|2}{si:, about 1.0 lb/(in²·s)}.', 'above 1.0 lb/in²·s.', 'above 700 kg/(m²·s), about 1.0 lb/(in²·s).'],
    ['h0 ≈ {6,202 W/(m²·K)}, {100 µm}, a = {5e-5 m/s/Paⁿ|n=0.35}, at {3 MPa|bare} and {6 MPa}', 'h0 ≈ 1,092 BTU/h·ft²·°F, 0.00394 in, a = 0.0434 in/s/psiⁿ, at 435 and 870 psi', 'h0 ≈ 6,202 W/(m²·K), 100 µm, a = 5e-5 m/s/Paⁿ, at 3 and 6 MPa'],
    ['G, {kg/(m²·s)}; distance, {mm}', 'G, lb/in²·s; distance, in', 'G, kg/(m²·s); distance, mm'],
    ['Unknown: {3 furlongs}, {furlongs}, {metric:x}.', 'Unknown: {3 furlongs}, {furlongs}, {metric:x}.', 'Unknown: {3 furlongs}, {furlongs}, {metric:x}.'],
  ];
  inBothSystems('unitWords', texts);
  // The M-TL example works out in imperial as it does in SI: 1 + k_G (G - G_th).
  const [, imperial] = texts[3];
  const [gth, g, kg] = imperial.match(/[\d.]+(?= lb| in²|,)/g).map(Number);
  assert.ok(Math.abs(1 + kg * (g - gth) - 1.1) < 0.001, imperial);
});
test('fmtDate writes dates in the short form, a bare date as that very day wherever the user is', async () => {
  const fmtDate = page().get('fmtDate');
  for (const tz of ['America/Los_Angeles', 'UTC', 'Pacific/Kiritimati']) {
    await inTimeZone(tz, () => assert.equal(fmtDate('2026-12-18'), 'Dec 18, 2026', tz));
  }
  await inTimeZone('UTC', () => assert.equal(fmtDate('2025-03-07T09:05:02Z'), 'Mar 7, 2025'));
  for (const text of ['', 'soon', null, 20261218]) assert.equal(fmtDate(text), 'an unknown date', String(text));
  assert.equal(fmtDate('soon', 'soon'), 'soon');
});

test('fmtDateOfSeconds writes a moment in seconds since 1970 as the day it was where the user is', async () => {
  const fmtDateOfSeconds = page().get('fmtDateOfSeconds');
  // 1700000000 is 22:13 UTC on Nov 14, 2023: already the next day east of +02.
  for (const [tz, want] of [['America/Los_Angeles', 'Nov 14, 2023'], ['UTC', 'Nov 14, 2023'], ['Pacific/Kiritimati', 'Nov 15, 2023']]) {
    await inTimeZone(tz, () => assert.equal(fmtDateOfSeconds(1700000000), want, tz));
  }
  for (const seconds of [NaN, Infinity, null, '1700000000', 1e20]) assert.equal(fmtDateOfSeconds(seconds), 'an unknown date', String(seconds));
  assert.equal(fmtDateOfSeconds(NaN, ''), '');
});
