import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadScripts, plain } from './scripts.mjs';
import { loadIndex, answeringBridge as bridge } from './page.mjs';

const PURE = ['units.js', 'format.js', 'base.js', 'chart.js', 'burn-moment.js', 'burn.js', 'side-view.js', 'prediction-state.js', 'file-faults.js', 'results.js', 'grain-kinds.js', 'grains.js'];
const pure = () => loadScripts(PURE, { storage: { 'ketterly-units': 'si' } }).get;

test('the slider chooses a snapshot: 500 of 161 is 80, 1000 the last', () => {
  const get = pure();
  const cases = [
    [500, 161, 80], [1000, 161, 160], [0, 161, 0], [-20, 161, 0], [1400, 161, 160],
    [500, 1, 0], [999, 2, 1], [499, 2, 0], [500, 0, -1], ['', 10, 0],
  ];
  for (const [value, n, want] of cases) assert.equal(get(`snapIndexFor(${JSON.stringify(value)}, ${n})`), want, `${value} of ${n}`);
});

test('the time the flame reaches a web is read from the steps', () => {
  const get = pure();
  const steps = JSON.stringify([{ t: 0.1, web: 0.001 }, { t: 0.2, web: 0.002 }, { t: 0.4, web: 0.004 }]);
  const cases = [[0, 0], [0.001, 0], [0.0015, 0.15], [0.003, 0.3], [0.004, 0.4], [0.01, 0.4]];
  for (const [w, t] of cases) assert.ok(Math.abs(get(`timeAtWeb(${steps}, ${w})`) - t) < 1e-12, `web ${w}`);
});

test('an empty position box cuts in the middle of the shaped section; positions find their section', () => {
  const get = pure();
  const sec = (kind, length, end = null) => ({ kind, length, count: 0, start: { core_d: 0.02, tip_d: 0, width: 0, offset: 0 }, end });
  const grain = (sections) => JSON.stringify({ od: 0.1, length: sections.reduce((a, s) => a + s.length, 0), sections });
  const starred = grain([sec('round', 0.05), sec('star', 0.1), sec('round', 0.05)]);
  assert.ok(Math.abs(get(`defaultCut(${starred})`) - 0.1) < 1e-12);
  const rounds = grain([sec('round', 0.06), sec('round', 0.04)]);
  assert.ok(Math.abs(get(`defaultCut(${rounds})`) - 0.08) < 1e-12);
  assert.equal(get(`sectionAt(${starred}, 0.05 - 1e-13)`), 1, 'a cut on a boundary belongs to the section starting there');
  assert.equal(get(`sectionAt(${starred}, 0.049)`), 0);
  assert.equal(get(`sectionAt(${starred}, 0.2)`), 2);
  assert.deepEqual(plain(get(`sectionLabels(${grain([sec('round', 0.05), sec('star', 0.1, {})])})`)), ['1 · Round', '2 · Star taper']);
  const endBurner = grain([sec('solid', 0.07), sec('round', 0.03)]);
  assert.equal(get(`solidAt(${endBurner}, 0.02)`), true);
  assert.equal(get(`solidAt(${endBurner}, 0.09)`), false);
  assert.equal(get(`solidAt(${endBurner}, 0.1)`), false, 'the nozzle-end face is taken just inside the grain');
  const allSolid = grain([sec('solid', 0.1)]);
  assert.equal(get(`solidAt(${allSolid}, 0.1)`), true);
});

// A 4 x 4 slice: the corner cells lie outside the grain circle, cell (1, 1) is port.
function slice(values) {
  const cells = new Array(16).fill(5);
  for (const [i, j, v] of values) cells[j * 4 + i] = v;
  return JSON.stringify(cells);
}
const pixel = (px, i, j, n = 4) => Array.from(px.slice(((n - 1 - j) * n + i) * 4, ((n - 1 - j) * n + i) * 4 + 4));

test('cross-section pixels: the burning surface orange, burnt cells faded, the rest by when they burn', () => {
  const get = pure();
  const cells = slice([[1, 1, null], [2, 1, 0.2], [1, 2, 0], [2, 2, 2]]);
  const px = get(`crossSectionPixels(${cells}, 4, { web: 0.5, h: 0.5, tEnd: 4, dark: false, erosiveWeb: null, timeOf: (d) => d })`);
  assert.deepEqual(pixel(px, 0, 0), [0, 0, 0, 0], 'outside the grain is transparent');
  assert.deepEqual(pixel(px, 1, 1), [15, 27, 45, 255], 'the port next to propellant is the outline, in ink');
  assert.deepEqual(pixel(px, 2, 1), [242, 85, 27, 255], 'within 0.9 cell of the web: the burning surface');
  assert.deepEqual(pixel(px, 1, 2), [190, 172, 195, 255], 'burnt before the moment: faded toward the background');
  assert.deepEqual(pixel(px, 2, 2), [33, 145, 140, 255], 'burns halfway through the burn: the middle of the ramp');
  // Row j = 1 is drawn on pixel row 2: y runs upward.
  assert.deepEqual(Array.from(px.slice((2 * 4 + 2) * 4, (2 * 4 + 2) * 4 + 4)), [242, 85, 27, 255]);
});

test('cross-section pixels: the erosive line is dashed by sector, the outline follows the scheme', () => {
  const get = pure();
  // Cells (3, 2) and (3, 1) lie in sectors 26 and 21 of 48 around the axis.
  const cells = slice([[1, 1, null], [3, 2, 1], [3, 1, 1]]);
  const px = get(`crossSectionPixels(${cells}, 4, { web: 3, h: 0.5, tEnd: 10, dark: true, erosiveWeb: 1, timeOf: (d) => d })`);
  assert.deepEqual(pixel(px, 3, 2), [233, 237, 245, 255], 'an even sector on the erosive web: ink');
  const faded = pixel(px, 3, 1);
  assert.notDeepEqual(faded, [233, 237, 245, 255], 'an odd sector is a gap in the dashes');
  assert.ok(faded[0] < 80, 'and shows the burnt colour on the dark background');
  assert.deepEqual(pixel(px, 1, 1), [233, 237, 245, 255]);
});

test('an erosive prediction burns each station to its own web, held at its ends', () => {
  const get = pure();
  const pred = JSON.stringify({
    stations: [0.1, 0.2],
    snapshots: [{ t: 1, web: [0.001, 0.002] }, { t: 2, web: [0.003, 0.006] }],
  });
  const at = (z, t) => plain(get(`predictionWebAt(${pred}, ${z}, ${t})`));
  assert.deepEqual(at(0.05, 0.5), { web: 0.001, burntOut: false, lastT: 2, station: 0 });
  assert.ok(Math.abs(at(0.15, 1.5).web - 0.004) < 1e-12);
  assert.equal(at(0.1 + 1e-13, 1.5).station, 0, 'a point on a station takes that station');
  assert.deepEqual(at(0.5, 2), { web: 0.006, burntOut: false, lastT: 2, station: 1 });
  assert.equal(at(0.5, 2.5).burntOut, true);
  assert.equal(get(`predictionWebAt({ stations: [], snapshots: [] }, 0, 0)`), null);
});

test('liner: a station is uncovered by the earlier of its web and its end face', () => {
  const get = pure();
  const liner = JSON.stringify({ z: [0.025, 0.075, 0.125, 0.175], exposed_at: [1, null, 3, null], end_exposed_at: [null, 2, 2.5, null], burn_end: 4 });
  assert.deepEqual([0, 1, 2, 3].map((i) => get(`linerUncoveredAt(${liner}, ${i})`)), [1, 2, 2.5, null]);
  assert.deepEqual(plain(get(`linerExposures(${liner})`)), [3, 2, 1.5, 0]);
});

test('liner strip: cells run between station midpoints and darken with exposure', () => {
  const get = pure();
  const rows = JSON.stringify([{ z: [0.025, 0.075, 0.125], exposed_at: [null, 3, 2], end_exposed_at: [null, null, null], burn_end: 4 }]);
  const strip = plain(get(`linerStrip(${rows}, 480)`));
  assert.equal(strip.max, 2);
  const cells = strip.cells[0];
  assert.deepEqual(cells.map((c) => Math.round(c.x)), [0, 160, 320]);
  assert.deepEqual(cells.map((c) => Math.round(c.width)), [160, 160, 160]);
  assert.equal(cells[0].fill, 'var(--panel, #fff)');
  assert.equal(cells[1].fill, 'color-mix(in srgb, var(--bad, #c4400e) 58%, var(--panel, #fff))');
  assert.equal(cells[2].fill, 'color-mix(in srgb, var(--bad, #c4400e) 100%, var(--panel, #fff))');
  const one = plain(get(`linerStrip([{ z: [0.05], exposed_at: [null], end_exposed_at: [null], burn_end: 2 }], 600)`));
  assert.equal(one.max, 1e-9);
  assert.deepEqual([one.cells[0][0].x, one.cells[0][0].width], [0, 600], 'one station spans the strip');
});

test('liner sentences: the worst station of each row, and the erosive comparison', () => {
  const get = pure();
  const summary = (exposures, method, erosion) => plain(get(`linerSummary(${JSON.stringify(exposures)}, [[0.01, 0.02, 0.03], [0.01, 0.02, 0.03]], ${JSON.stringify(method)}, ${erosion})`));
  assert.deepEqual(summary([[0, 0, 0]], null, false), ['Standard simulation: the propellant covers the liner until burnout everywhere.']);
  assert.deepEqual(summary([[0.2, 0.5, 0.5], [0.2, 0.5, 1.5]], 'M-MP', true), [
    'Standard simulation: the liner is exposed for up to 0.50 s before burnout, 20.0 mm from the head end.',
    'With erosion (M-MP): up to 1.50 s, 30.0 mm from the head end (3.0× the standard simulation\'s 0.50 s there). That is the heat the liner and the case behind it must take.',
  ]);
  assert.equal(summary([[0.5, 0, 0], [0.5, 0, 0.8]], 'M-MP', true)[1],
    'With erosion (M-MP): up to 0.80 s, 30.0 mm from the head end where the standard simulation keeps it covered. That is the heat the liner and the case behind it must take.');
  assert.equal(summary([[0.5, 0, 0.004], [0.5, 0, 0.8]], 'M-MP', true)[1],
    'With erosion (M-MP): up to 0.80 s, 30.0 mm from the head end. That is the heat the liner and the case behind it must take.');
  assert.equal(summary([[0.5, 0, 0], [0.5, 0, 0]], 'M-SRV', false)[1], 'M-SRV predicts no erosive burning in this motor, so both halves are the same.');
});

// ---------------------------------------------------------------- the page

function simAnswer(count = 161) {
  const stations = [0.02, 0.06, 0.1];
  const steps = [];
  for (let k = 0; k < 50; k++) steps.push({ t: 0.05 + k * 0.04, web: 0.0002 * (k + 1), pressure: 3e6, thrust: 200 + k, kn: 250 });
  const snapshots = [];
  for (let k = 0; k < count; k++) snapshots.push({ t: k * 0.0125, web: k * 6e-5, flux: [100, 200 + k, 300], port_d: [0.02, 0.021, 0.022] });
  return {
    summary: { designation: 'H210', burn_time: 2.01, peak_pressure: 3e6, throat_d: 0.008 },
    steps, stations, snapshots, warnings: [],
  };
}

function bates(kind = 'round') {
  const section = kind === 'solid'
    ? [{ kind: 'solid', length: 0.07, count: 0, start: { core_d: 0, tip_d: 0, width: 0, offset: 0 }, end: null },
      { kind: 'round', length: 0.03, count: 0, start: { core_d: 0.02, tip_d: 0, width: 0, offset: 0 }, end: null }]
    : [{ kind, length: 0.1, count: kind === 'star' ? 6 : 0, start: { core_d: 0.02, tip_d: 0.04, width: 0, offset: 0 }, end: null }];
  return {
    name: 'Test motor',
    grains: [{ od: 0.05, length: 0.1, inhibit_top: kind === 'solid', inhibit_bottom: false, sections: section }],
    nozzle: {}, propellant: {}, limits: { max_mass_flux: 700, max_pressure: 5e6, min_port_throat: 1.5, ambient_pressure: 101325, resolution: 'normal' },
    research: [],
  };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
// jsdom draws no canvas: a stand-in context takes the pixels.
const CANVAS = 'HTMLCanvasElement.prototype.getContext = function () { return { clearRect() {}, beginPath() {}, arc() {}, fill() {}, createImageData: (w, h) => ({ data: new Uint8ClampedArray(w * h * 4) }), putImageData() {} }; };';

// The liner's exposure along three stations of a 2 s burn.
function linerRows(exposed) {
  return { z: [0.02, 0.06, 0.1], r_case: [0.025, 0.025, 0.025], exposed_at: exposed, end_exposed_at: [null, null, null], burn_end: 2 };
}

// A live M-MP prediction with both liner rows, eroding faster at the aft end.
function livePrediction() {
  return {
    method: 'M-MP',
    summary: { peak_eps: 1.4, peak_pressure: 3.5e6 },
    steps: [{ t: 0.1, thrust: 250, pressure: 3.2e6 }, { t: 1.9, thrust: 260, pressure: 3.5e6 }],
    stations: [0.02, 0.06, 0.1],
    snapshots: [{ t: 0, web: [0, 0, 0] }, { t: 2, web: [0.009, 0.01, 0.012] }],
    liner_baseline: linerRows([null, 1.5, null]),
    liner: linerRows([null, 1.0, 1.2]),
  };
}

async function burnPage(answers, motor = bates()) {
  const b = bridge(answers);
  const page = await loadIndex({ bridge: b, storage: { 'ketterly-units': 'si' }, before: CANVAS });
  page.get('S').motor = motor;
  return { ...page, b };
}

test('the Burn page without a simulation shows why and sends the user back to Design', async () => {
  const { document, get } = await burnPage({ liner_exposure: new Error('unused') });
  get('S.sim = null; S.simError = "The core is wider than grain 1."');
  document.querySelector('nav.side button[data-view="burn"]').click();
  assert.equal(document.getElementById('burn-empty').hidden, false);
  assert.equal(document.getElementById('burn-parts').hidden, true);
  assert.equal(document.getElementById('burn-empty-text').textContent, 'The core is wider than grain 1. Fix it on the Design page.');
  assert.equal(document.getElementById('burn-name').textContent, 'Test motor');
  document.querySelector('#burn-empty [data-goto="design"]').click();
  assert.equal(get('currentView()'), 'design');
});

test('the Burn page follows the slider and asks for the cross-section once per cut', async () => {
  const cells = new Array(180 * 180).fill(0.001);
  const { document, get, b, window } = await burnPage({
    cross_section: { n: 180, cells },
    liner_exposure: { z: [0.02, 0.06, 0.1], r_case: [0.025, 0.025, 0.025], exposed_at: [null, 1.5, null], end_exposed_at: [null, null, 1.8], burn_end: 2 },
  });
  get('S').sim = simAnswer();
  document.getElementById('burn-time').value = '500';
  document.querySelector('nav.side button[data-view="burn"]').click();
  assert.equal(get('snapIndex()'), 80);
  assert.equal(document.getElementById('burn-time-label').textContent, '1.00 s · web 4.8 mm · peak flux 300 kg/m²·s');
  assert.equal(document.getElementById('burn-parts').hidden, false);
  for (const id of ['chart-thrust', 'chart-pressure', 'chart-flux-t', 'chart-port', 'chart-kn']) {
    assert.ok(document.querySelector(`#${id} svg`), id + ' is drawn');
  }
  assert.match(document.querySelector('#chart-thrust .marker-label').textContent, /^1\.00 s$/);
  await settle();
  const asked = b.calls.filter(([name]) => name === 'cross_section');
  assert.equal(asked.length, 1);
  assert.deepEqual({ ...asked[0][1], motor: undefined }, { motor: undefined, grain: 0, z: 0.05, n: 180 });
  assert.equal(document.getElementById('xs-z').value, '50');
  assert.match(document.getElementById('xs-legend').textContent, /^Grain 1, 50\.0 mm from its head end\. The outline is the core as cast\./);

  const slider = document.getElementById('burn-time');
  slider.value = '1000';
  slider.dispatchEvent(new window.Event('input'));
  await settle();
  assert.equal(get('snapIndex()'), 160);
  assert.equal(b.calls.filter(([name]) => name === 'cross_section').length, 1, 'moving the slider only recolours');
  assert.match(document.getElementById('xs-legend').textContent, /burning surface at 2\.00 s\./);
  assert.equal(b.calls.filter(([name]) => name === 'liner_exposure').length, 1, 'the liner is asked once per design');
  assert.match(document.getElementById('side-view').textContent, /Standard simulation: the liner is exposed for up to 0\.50 s before burnout, 60\.0 mm from the head end\./);
  const chips = Array.from(document.querySelectorAll('#burn-stepbar .stepchip .chip-t')).map((n) => n.textContent);
  assert.deepEqual(chips, ['The burn', '3D burnback and liner', 'Erosive burning', 'Reference test motors', 'Research results']);
  assert.match(document.querySelector('#burn-stepbar .stepchip .chip-sum').textContent, /^H210: burns 2\.01 s, peak 3\.00 MPa$/);
});

test('the 3D view\'s own time slider moves the Burn page to its moment', async () => {
  const { document, get, window } = await burnPage({ cross_section: { n: 180, cells: new Array(180 * 180).fill(0.001) }, liner_exposure: linerRows([null, 1.5, null]) });
  get('S').sim = simAnswer();
  document.getElementById('burn-time').value = '0';
  document.querySelector('nav.side button[data-view="burn"]').click();
  assert.match(document.getElementById('burn-time-label').textContent, /^0\.00 s · /);
  const own = document.getElementById('b3-time');
  own.value = '500';
  own.dispatchEvent(new window.Event('input'));
  assert.equal(document.getElementById('burn-time').value, '500');
  assert.equal(get('snapIndex()'), 80);
  assert.equal(document.getElementById('burn-time-label').textContent, '1.00 s · web 4.8 mm · peak flux 300 kg/m²·s');
  assert.match(document.querySelector('#chart-thrust .marker-label').textContent, /^1\.00 s$/);
});

test('a cut in the solid part of an end burner draws the disc without asking the native side', async () => {
  const { document, b, window, get } = await burnPage({ cross_section: { n: 180, cells: [] }, liner_exposure: new Error('Liner exposure is not available in this version yet.') }, bates('solid'));
  get('S').sim = simAnswer();
  document.getElementById('xs-z').value = '20';
  document.querySelector('nav.side button[data-view="burn"]').click();
  await settle();
  assert.equal(b.calls.filter(([name]) => name === 'cross_section').length, 0);
  assert.match(document.getElementById('xs-legend').textContent, /^Grain 1, 20\.0 mm from its head end, is solid propellant here\./);
  const side = document.getElementById('side-view').textContent;
  assert.match(side, /Liner exposure needs the liner calculation, which did not run for this design\./);
  assert.match(side, /not available in this version yet/);
});

test('a cross-section error is the legend; an answer for an older cut is dropped', async () => {
  let release;
  const slow = new Promise((resolve) => { release = resolve; });
  let count = 0;
  const { document, b, window, get } = await burnPage({
    cross_section: (args) => {
      count += 1;
      if (count === 1) return slow.then(() => ({ n: 32, cells: new Array(32 * 32).fill(0.001) }));
      throw `No such grain. (${args.z})`;
    },
    liner_exposure: new Error('no liner'),
  });
  get('S').sim = simAnswer();
  document.querySelector('nav.side button[data-view="burn"]').click();
  const box = document.getElementById('xs-z');
  box.value = '30';
  box.dispatchEvent(new window.Event('input'));
  await settle();
  assert.equal(document.getElementById('xs-legend').textContent, 'No such grain. (0.03)');
  release();
  await settle();
  await settle();
  assert.equal(document.getElementById('xs-legend').textContent, 'No such grain. (0.03)', 'the late answer for 50 mm is not drawn');
  assert.equal(b.calls.filter(([name]) => name === 'cross_section').length, 2);
});

test('a live erosive prediction is drawn beside the baseline, dashed in the cross-section and as a second liner row', async () => {
  const pred = livePrediction();
  const { document, get, b } = await burnPage({ cross_section: { n: 32, cells: new Array(32 * 32).fill(0.002) } });
  get('S').sim = simAnswer();
  get('registerPart')('research', { livePrediction: () => pred });
  document.getElementById('burn-time').value = '500';
  document.querySelector('nav.side button[data-view="burn"]').click();
  await new Promise((resolve) => setTimeout(resolve, 0));
  const legend = (id) => Array.from(document.querySelectorAll(`#${id} .chart-legend-item`)).map((n) => n.textContent);
  assert.deepEqual(legend('chart-thrust'), ['Ketterly baseline (no erosive burning)', 'Predicted: M-MP']);
  assert.deepEqual(legend('chart-pressure'), ['Chamber pressure: Ketterly baseline (no erosive burning)', 'Predicted: M-MP', 'Limit']);
  const xs = document.getElementById('xs-legend').textContent;
  assert.match(xs, /the orange line is the burning surface at 1\.00 s without erosive burning\./);
  assert.match(xs, /Dashed line: the burning surface with erosive burning \(M-MP\) at the same moment, 5\.0 mm burnt here against 4\.8 mm without\.This view/);
  assert.equal(b.calls.filter(([name]) => name === 'liner_exposure').length, 0, 'the prediction brings both liner rows');
  const side = document.getElementById('side-view');
  assert.equal(side.querySelectorAll('rect').length, 6);
  assert.match(side.textContent, /Rows: standard, then with erosion/);
  assert.match(side.textContent, /With erosion \(M-MP\): up to 1\.00 s, 60\.0 mm from the head end \(2\.0× the standard simulation's 0\.50 s there\)\./);
  assert.equal(side.querySelector('rect title').textContent, '20.0 mm: liner covered until burnout');
});

test('the Burn page parts read the method, its checklist and the reference motors as the other tools hold them', async () => {
  const { loadPage } = await import('./page.mjs');
  const { get, close } = loadPage(['units.js', 'format.js', 'base.js', 'design-state.js', 'chart.js', 'steps.js', 'step-words.js', 'shell.js', 'burn-moment.js', 'burn.js', 'file-faults.js', 'results.js', 'prediction-state.js', 'eb-prediction.js', 'erosive-inputs.js', 'eb-guide.js', 'eb-checklist.js', 'reference-motors.js'], { storage: { 'ketterly-units': 'si' } });
  get('S').motor = bates();
  get('S').sim = simAnswer();
  const lines = () => plain(get('StepWords.burn(burnStepFacts()).steps.map((s) => s.summary)'));
  assert.deepEqual(lines(), [
    'H210: burns 2.01 s, peak 3.00 MPa',
    'The motor cut in half, burnt back to the moment chosen, and the liner\'s exposure',
    'No method chosen',
    'Your hardware is not entered: placeholders are in use',
    'None loaded',
  ]);
  get(`Object.assign(P, { methods: [{ code: 'M-MP', name: 'Mukunda-Paul', computes: true }, { code: 'M-KG', computes: false }], method: 'M-MP' });
    Object.assign(EI, { data: { readiness: { method: 'M-MP', missing_count: 2 } } });
    Object.assign(RM, { hardware: { placeholder: false }, design: 'REF-BATES-50', instance: { blockers: ['The case is too short.'] } });`);
  assert.deepEqual(lines().slice(2, 4), ['Mukunda-Paul: 2 inputs needed', 'REF-BATES-50: 1 thing to fix before a test plan']);
  get(`EI.data.readiness.method = 'M-LR'; RM.instance = null; P.method = 'M-KG';`);
  assert.deepEqual(lines().slice(2, 4), ['M-KG cannot be computed', 'REF-BATES-50']);
  get(`P.method = 'M-MP'; RM.instance = { blockers: [] };`);
  assert.deepEqual(lines().slice(2, 4), ['Mukunda-Paul', 'REF-BATES-50: sized and checked for your hardware'], 'a checklist made for another method counts nothing');
  close();
});

test('the five charts are measured before any is drawn, each at its own width', async () => {
  const { document, get } = await burnPage({ cross_section: { n: 32, cells: new Array(32 * 32).fill(0.002) }, liner_exposure: new Error('no liner') });
  get('S').sim = simAnswer();
  const ids = ['chart-thrust', 'chart-pressure', 'chart-flux-t', 'chart-port', 'chart-kn'];
  const reads = [];
  ids.forEach((id, k) => {
    const box = document.getElementById(id);
    Object.defineProperty(box, 'clientWidth', {
      configurable: true,
      get: () => {
        // A chart already drawn when a box is read means the page was laid out between them.
        reads.push([id, ids.filter((other) => document.querySelector(`#${other} svg`)).length]);
        return 500 + 100 * k;
      },
    });
  });
  document.querySelector('nav.side button[data-view="burn"]').click();
  assert.deepEqual(reads, ids.map((id) => [id, 0]));
  assert.deepEqual(ids.map((id) => document.querySelector(`#${id} svg`).getAttribute('width')), ['500', '600', '700', '800', '900']);
});

test('a new prediction draws the charts at once and the panels, cross-section and liner strip after the paint', async () => {
  const pred = livePrediction();
  const { document, get, window } = await burnPage({ cross_section: { n: 32, cells: new Array(32 * 32).fill(0.002) }, liner_exposure: linerRows([null, 1.5, null]) });
  get('S').sim = simAnswer();
  document.getElementById('burn-time').value = '500';
  // The browser's frames come when the test says, from the first drawing on:
  // a frame left pending by it would otherwise stand in for the one counted below.
  const frames = [];
  window.requestAnimationFrame = (f) => frames.push(f);
  const painted = async () => { for (const f of frames.splice(0)) f(0); await settle(); };
  document.querySelector('nav.side button[data-view="burn"]').click();
  await settle(); await settle();
  await painted();
  const legend = () => Array.from(document.querySelectorAll('#chart-thrust .chart-legend-item')).map((n) => n.textContent);
  const side = () => document.getElementById('side-view').textContent;
  const xs = () => document.getElementById('xs-legend').textContent;
  assert.doesNotMatch(side(), /then with erosion/);

  let live = null;
  get('registerPart')('research', { livePrediction: () => live });
  live = pred;
  get('renderBurnChartsFirst()');
  get('renderBurnChartsFirst()');
  assert.deepEqual(legend(), ['Ketterly baseline (no erosive burning)', 'Predicted: M-MP'], 'the curves at once');
  assert.doesNotMatch(side(), /then with erosion/, 'the liner strip waits for the paint');
  assert.doesNotMatch(xs(), /Dashed line/, 'so does the cross-section');
  await painted();
  assert.match(side(), /Rows: standard, then with erosion/);
  assert.match(xs(), /Dashed line: the burning surface with erosive burning \(M-MP\)/);
  assert.equal(frames.length, 1, 'one pass below the charts for two drawings, then only the 3D view\'s frame');

  // A whole drawing before the paint leaves nothing for the pass put off.
  live = null;
  get('renderBurnChartsFirst()');
  assert.deepEqual(legend(), [], 'the baseline alone has no legend');
  get('renderBurn()');
  assert.doesNotMatch(side(), /then with erosion/);
  const lined = document.querySelector('#side-view svg');
  await painted();
  assert.equal(document.querySelector('#side-view svg'), lined, 'the strip is not drawn a second time');
});

// The numbers of an SVG path's d, as [x, y] pairs.
const pathPoints = (d) => {
  const n = (d.match(/-?\d+(?:\.\d+)?/g) || []).map(Number);
  const out = [];
  for (let k = 0; k + 1 < n.length; k += 2) out.push([n[k], n[k + 1]]);
  return out;
};

test('a measured curve that outlasts the burn stays inside the plot at every width, and the time axis runs to its end', async () => {
  // The simulation burns 0.05 to 2.01 s; the firing was recorded for 3.2 s,
  // with a load cell that reads a little below zero before ignition.
  const measured = {
    label: 'Long firing', kind: 'measured',
    thrust: [[-0.2, -4], [0, 0], [0.3, 260], [2.4, 230], [3.2, 0]],
    pressure: [[-0.2, 101325], [0.3, 3.4e6], [2.4, 3.1e6], [3.2, 101325]],
  };
  const { document, get } = await burnPage({
    cross_section: { n: 32, cells: new Array(32 * 32).fill(0.002) }, liner_exposure: new Error('no liner'),
    research_assess: [{ state: { state: 'measured' } }], research_eligibility: null,
  }, { ...bates(), research: [measured] });
  get('S').sim = simAnswer();
  get('R.assessments = [{ state: { state: "measured" } }]; R.assessedFor = researchListKey(S.motor.research);');
  const width = { now: 800 };
  for (const id of ['chart-thrust', 'chart-pressure']) {
    Object.defineProperty(document.getElementById(id), 'clientWidth', { configurable: true, get: () => width.now });
  }
  document.querySelector('nav.side button[data-view="burn"]').click();
  // Narrower than a chart is ever drawn, narrow, wide; the last by a resize.
  for (const [now, resized] of [[200, false], [430, false], [1600, true]]) {
    width.now = now;
    if (resized) get('tellParts("resized")');
    else get('renderBurn()');
    for (const id of ['chart-thrust', 'chart-pressure']) {
      const svg = document.querySelector(`#${id} svg`);
      const W = Number(svg.getAttribute('width'));
      const H = Number(svg.getAttribute('height'));
      const box = { left: 64, right: W - 24, top: 14, bottom: H - 44 };
      const legend = Array.from(document.querySelectorAll(`#${id} .chart-legend-item`)).map((n) => n.textContent);
      assert.ok(legend.includes('Measured: Long firing'), `${id} at ${now} px draws the result`);
      const paths = Array.from(svg.querySelectorAll('path.series'));
      for (const path of paths) {
        for (const [x, y] of pathPoints(path.getAttribute('d'))) {
          assert.ok(x >= box.left - 0.05 && x <= box.right + 0.05 && y >= box.top - 0.05 && y <= box.bottom + 0.05,
            `${id} at ${now} px: (${x}, ${y}) lies outside the plot ${JSON.stringify(box)}`);
        }
      }
      // The measured curve ends where the time axis ends; the simulated burn before it.
      const ends = paths.map((p) => Math.max(...pathPoints(p.getAttribute('d')).map(([x]) => x)));
      const axis = svg.querySelector('line.axis');
      assert.equal(Number(axis.getAttribute('x2')), box.right);
      assert.ok(Math.abs(ends[paths.length - 1] - box.right) < 0.06, `${id} at ${now} px: the measured curve ends at the axis's end`);
      assert.ok(ends[0] < box.right - 0.3 * (box.right - box.left), `${id} at ${now} px: the burn ends well before it`);
      const times = Array.from(svg.querySelectorAll('text.tick')).filter((t) => t.getAttribute('text-anchor') === 'middle').map((t) => Number(t.textContent));
      assert.ok(times[times.length - 1] >= 3, `${id} at ${now} px: the time labels reach ${times[times.length - 1]} s`);
    }
  }
});
