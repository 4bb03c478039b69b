// Calibrating Lenoir–Robillard on the Burn page against firings made from the
// program's own prediction of the design on screen at a known beta: the
// firings are written into the temporary Documents/Brennock as the test-stand
// program publishes them, with their campaign; the Choose firings dialog
// lists them, the chosen ones load through the program's own load_traces, the
// calibration runs in the program and the page shows its fit.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { availableParallelism } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { sessionPerFile, waitForPage } from './harness.mjs';
import { waitForDesign, waitForResults } from './design-page.mjs';
import { usableCampaign, writeCampaigns } from './campaigns.mjs';

const file = sessionPerFile({
  ready: async ({ page }) => {
    await waitForDesign(page, 'BATES stack');
    await waitForResults(page);
    await page.click('nav.side button.nav[data-view="burn"]');
    await waitForPage(page, 'the Burn page with its parts', () => !document.getElementById('burn-parts').hidden);
    await waitForPage(page, 'the method list', () => document.querySelectorAll('#eb-method option').length > 0);
  },
});

// A head-end trace sampled at 1 kHz from the program's own prediction of the
// design on screen with `method` and its `overrides` (fired through a fixed
// throat `widen` times the design's when given), with ambient samples before
// ignition and after burnout.
function sampledPrediction(page, method, overrides, widen = null, resolution = null) {
  return page.evaluate(async ([made, given, wider, res]) => {
    const motor = pg.deepCopy(pg.S.motor);
    if (wider !== null) motor.nozzle = { ...motor.nozzle, throat_d: motor.nozzle.throat_d * wider, sizing: { mode: 'fixed' } };
    if (res !== null) motor.limits = { ...motor.limits, resolution: res };
    const prediction = await pg.invoke('predict_erosive', { motor, method: made, overrides: given, run: null });
    const dt = 0.001;
    const ends = [];
    let t = 0;
    for (const step of prediction.steps) ends.push((t += step.dt));
    const pAt = (tau) => {
      const k = ends.findIndex((end) => end >= tau);
      return k < 0 ? 101325 : prediction.steps[k].pressure;
    };
    const samples = new Array(20).fill(101325);
    for (let i = 0; i * dt <= t; i++) samples.push(pAt(i * dt));
    for (let i = 0; i < 20; i++) samples.push(101325);
    return samples;
  }, [method, overrides, widen, resolution]);
}

// Two firings sampled from the prediction at beta 120, published with their
// campaign; written once.
async function writeFirings(page) {
  const brennock = path.join(file.session.program.documents, 'Brennock');
  if (fs.existsSync(path.join(brennock, 'Campaigns', 'lr.json'))) return;
  const made = await sampledPrediction(page, 'M-LR', { beta: 120 });
  assert.ok(made.length > 100, 'the firings hold a burn');

  for (const [folder, id, number] of [['run_1_HI', 'TAM-0001-HI', 'HI'], ['run_2_MID', 'TAM-0002-MID', 'MID']]) {
    const dir = path.join(brennock, 'Firings', folder);
    fs.mkdirSync(dir, { recursive: true });
    const lines = ['t_s,P_head_Pa', ...made.map((p, i) => `${(i * 0.001).toFixed(6)},${p}`)];
    fs.writeFileSync(path.join(dir, 'samples.csv'), lines.join('\n') + '\n');
    fs.writeFileSync(path.join(dir, 'samples.evidence.json'), JSON.stringify({
      schema: 'brennock.erosive', schema_version: 2, test_id: id, test_number: number, test_type: 'erosive_characterization',
      sample_rate_hz: 1000, provenance: 'synthetic', started_utc: '2026-05-01T10:00:00Z', conditions: { p_amb_Pa: 101325 },
    }));
  }
  writeCampaigns(brennock, 'lr', [usableCampaign('C-LR', 'LR erosive', ['TAM-0001-HI', 'TAM-0002-MID'])]);
}

// Chooses M-LR and opens the firings dialog for its calibration, the two
// published firings ticked.
async function openCalibrationDialog(page) {
  await page.selectOption('#eb-method', 'M-LR');
  await waitForPage(page, 'the fit button relabelled', () => document.getElementById('eb-fit').textContent === 'Calibrate from tests…');
  await writeFirings(page);
  // A prediction still running holds the fit button back.
  await waitForPage(page, 'no prediction running', () => !pg.P.busy && !document.getElementById('eb-fit').disabled);
  await page.click('#eb-fit');
  await waitForPage(page, 'the firings dialog with the campaign ticked', () =>
    document.getElementById('firings-dialog').open && document.querySelectorAll('#firings-list input:checked').length === 2);
  assert.ok((await page.textContent('#firings-list')).includes('LR erosive'));
  assert.equal(await page.textContent('#firings-go'), 'Calibrate from 2 firings');
}

// Chooses M-LR and starts its calibration from the two published firings.
async function startCalibration(page) {
  await openCalibrationDialog(page);
  await page.click('#firings-go');
}

// Waits until the Burn page has drawn everything it had to: no 3D frame or
// burn field pending, and a frame painted since, so that what was put off
// until after a paint has run as well.
async function waitForBurnDrawn(page) {
  const drawn = () => pg.B3.drawn && pg.B3.frame === null && Object.values(pg.B3.cache).every((c) => !c.fetching);
  await waitForPage(page, 'the Burn page and its 3D view drawn', drawn, undefined, 60000);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  await waitForPage(page, 'the Burn page and its 3D view drawn after a frame', drawn, undefined, 60000);
}

// The longest task the page may run while a calibration starts. The start once
// drew the whole Burn page and built its 3D view again, 0.4-0.8 s of the main
// thread with the Release program; it now draws the progress box alone, and
// no task passed about 0.2 s with the sanitized program on a loaded machine.
// The bound leaves room for a collection or a busy machine; the kept scene and
// charts are what tell a redraw. Two cores shared by the browser, the program
// and the test double it.
const START_TASK_MS = availableParallelism() >= 4 ? 1000 : 2000;
// Reports come after every evaluation; the sanitized program takes up to about
// 1.2 s between them on a loaded machine, where a report for each step of the
// search would leave ten seconds and more.
const REPORT_GAP_MS = 4000;
const REPORTS_WATCHED = 6;

test('a calibration of M-LR from two firings shows its fit under the prediction', async () => {
  const { page } = file;
  await startCalibration(page);
  await waitForPage(page, 'the calibration', () => !pg.P.busy && (pg.P.fit || pg.P.fitError), undefined, 240000);
  assert.equal(await page.evaluate(() => pg.P.fitError), null);
  assert.equal(await page.textContent('#eb-fit-result h3'), 'Calibrated M-LR to 2 firings: HI, MID.');
  const beta = await page.evaluate(() => pg.P.fit.params.beta);
  assert.ok(Math.abs(beta - 120) < 6, `beta ${beta} is within 5% of 120`);
  const rows = await page.$$eval('#eb-fit-result tr th', (ths) => ths.map((th) => th.textContent));
  assert.deepEqual(rows, ['Blowing constant β', 'Residual', 'Fitted over']);
  assert.match(await page.textContent('#eb-fit-result'), /Provenance: synthetic\./);
  // The traces the calibration used are the ones the program loaded from the firing folders.
  assert.deepEqual(await page.evaluate(() => pg.P.traces.map((t) => [t.id, t.record_id, t.path.endsWith('samples.csv')])),
    [['HI', 'TAM-0001-HI', true], ['MID', 'TAM-0002-MID', true]]);

  await page.click('#fit-apply');
  await waitForPage(page, 'the prediction with the fitted beta', () => !pg.P.busy && pg.P.prediction && pg.P.overrides);
  assert.equal(await page.evaluate(() => pg.P.overrides.beta), beta);
});

test('a calibration starts without drawing the Burn page again, shows its progress as it comes, and Stop ends it within about a second', async () => {
  const { page } = file;
  await page.evaluate(() => { pg.P.fit = null; pg.P.overrides = null; pg.P.live = false; });
  await openCalibrationDialog(page);
  await waitForBurnDrawn(page);
  // What the page does from Go on: its long tasks, the reports it hears, the
  // charts and the 3D scene it had drawn, and when a click on Stop is handled.
  await page.evaluate(() => {
    const watch = { scene: pg.B3.drawn, chart: document.querySelector('#chart-thrust svg'), long: [], reports: [], go: null, stop: null };
    watch.observer = new PerformanceObserver((list) => { for (const e of list.getEntries()) watch.long.push(e); });
    watch.observer.observe({ type: 'longtask' });
    watch.unlisten = ketterly.listen('study-progress', () => watch.reports.push(performance.now()));
    document.getElementById('firings-go').addEventListener('click', () => { watch.go = performance.now(); }, { capture: true, once: true });
    document.getElementById('eb-fit-result').addEventListener('click', (event) => {
      if (event.target.id === 'fit-stop' && !watch.stop) watch.stop = performance.now() - event.timeStamp;
    }, { capture: true });
    window.fitStart = watch;
  });
  await page.click('#firings-go');
  await waitForPage(page, 'a progress report of the calibration', () =>
    /Calibrating: Step \d of 3 · \d+ evaluations · best so far/.test(document.getElementById('fit-progress-text')?.textContent || ''),
  undefined, 120000);
  assert.equal(await page.isVisible('#fit-progress'), true);
  await waitForPage(page, `${REPORTS_WATCHED} progress reports and nothing of the Burn page left to draw`, (n) =>
    window.fitStart.reports.length >= n && pg.B3.frame === null, REPORTS_WATCHED, 120000);
  const start = await page.evaluate(() => {
    const watch = window.fitStart;
    const gaps = watch.reports.slice(1).map((t, i) => t - watch.reports[i]);
    return {
      sceneKept: pg.B3.drawn === watch.scene,
      chartKept: document.querySelector('#chart-thrust svg') === watch.chart,
      longest: Math.max(0, ...watch.long.filter((e) => e.startTime + e.duration >= watch.go).map((e) => e.duration)),
      gap: Math.max(...gaps),
      first: watch.reports[0] - watch.go,
    };
  });
  // Starting changes nothing the charts or the 3D view draw.
  assert.ok(start.sceneKept, 'the 3D view was built again as the calibration started');
  assert.ok(start.chartKept, 'the charts were drawn again as the calibration started');
  const said = `longest task ${Math.round(start.longest)} ms, first report ${Math.round(start.first)} ms after Go, longest gap between reports ${Math.round(start.gap)} ms`;
  console.log(said);
  assert.ok(start.longest < START_TASK_MS, said);
  assert.ok(start.gap < REPORT_GAP_MS, said);
  const pressed = Date.now();
  await page.click('#fit-stop');
  await waitForPage(page, 'the calibration to end', () => !pg.P.busy, undefined, 10000);
  const took = Date.now() - pressed;
  // The predictions under way look at the stop between their steps, so it
  // reaches them at once; the bound leaves room for the sanitized build on a
  // loaded machine. Without the stop the search runs for many more seconds.
  assert.ok(took < 6000, `the calibration ended ${took} ms after Stop`);
  const stopWaited = await page.evaluate(() => {
    const watch = window.fitStart;
    watch.observer.disconnect();
    watch.unlisten();
    return watch.stop;
  });
  // A page with no long task in hand takes the click at once.
  assert.ok(stopWaited !== null && stopWaited < START_TASK_MS, `Stop was handled ${stopWaited} ms after the click`);
  assert.equal(await page.textContent('#fit-stopped'), 'Stopped. The calibration was stopped before it finished, so there is no fit.');
  assert.equal(await page.evaluate(() => pg.P.fit), null);
  assert.equal(await page.evaluate(() => pg.P.fitError), null);
  assert.equal(await page.isEnabled('#eb-fit'), true);
});

test('validating from the same firings reads as a validation, and each report names one window with shared cautions once', async () => {
  const { page } = file;
  await writeFirings(page);
  await page.selectOption('#eb-method', 'M-MP');
  await waitForPage(page, 'the fit button relabelled', () => document.getElementById('eb-fit').textContent === 'Validate against tests…');
  const tip = await page.getAttribute('#eb-fit', 'title');
  await page.click('#eb-fit');
  await waitForPage(page, 'the firings dialog with the campaign ticked', () =>
    document.getElementById('firings-dialog').open && document.querySelectorAll('#firings-list input:checked').length === 2);
  assert.equal(await page.textContent('#firings-title'), 'Validate against which firings?');
  assert.equal(await page.textContent('#firings-why'), tip);
  assert.equal(await page.textContent('#firings-go'), 'Validate against 2 firings');
  await page.click('#firings-go');
  await waitForPage(page, 'the validation', () => !pg.P.busy && (pg.P.validation || pg.P.fitError), undefined, 240000);
  assert.equal(await page.evaluate(() => pg.P.fitError), null);

  const shown = await page.$$eval('#eb-fit-result .fit-report', (blocks) => blocks.map((b) => ({
    heading: b.querySelector('h3').textContent,
    cautions: [...b.querySelectorAll('.eb-caution')].map((p) => p.textContent),
  })));
  assert.deepEqual(shown.map((b) => b.heading.split(' ')[0]), await page.evaluate(() => pg.P.validation.map((r) => r.method)));
  assert.ok(shown.length >= 1 && shown[0].heading.startsWith('M-MP '), shown[0].heading);
  // Each report names one window: its own, or the one all reports share, said once after them.
  const isWindow = (c) => c.startsWith('Compared over the early, erosive window only');
  const shared = await page.$$eval('#eb-fit-result .fit-shared .eb-caution', (ps) => ps.map((p) => p.textContent));
  assert.ok(shared.filter(isWindow).length <= 1, shared.join(' | '));
  for (const block of shown) {
    const windows = block.cautions.filter(isWindow).length + shared.filter(isWindow).length;
    assert.equal(windows, 1, block.heading + ': ' + block.cautions.join(' | ') + ' || ' + shared.join(' | '));
  }
  // King computes nothing and is left out without a word.
  const all = await page.textContent('#eb-fit-result');
  assert.ok(!all.includes('M-KG'), all);
  // The synthetic firings are said once however many methods were validated.
  assert.equal(all.split('The firings are synthetic').length - 1, 1, all);
});

// Calibrates M-TL in the program from two firings sampled from its own
// prediction with `method` and `overrides`, through the design's throat and
// one 15% wider, and holds the fit as a run from firings leaves it, with the
// basis it would carry for a published propellant, so that the send row says
// what the firings themselves allow.
async function heldThresholdFit(page, method, overrides) {
  await page.selectOption('#eb-method', 'M-TL');
  await waitForPage(page, 'no prediction running', () => !pg.P.busy);
  const made = [await sampledPrediction(page, method, overrides, 1, 'draft'), await sampledPrediction(page, method, overrides, 1.15, 'draft')];
  const firings = path.join(file.session.program.documents, 'Brennock', 'Firings');
  return page.evaluate(async ([hi, mid, folder]) => {
    // Each record names the design, saved under this id, and the throat it was fired with. The
    // firings are made and fitted at the draft resolution: the words are the same, at a
    // fraction of the fit's hundreds of marches.
    const draft = pg.deepCopy(pg.S.motor);
    const motor = { ...draft, limits: { ...draft.limits, resolution: 'draft' }, id: 'ktd_00112233445566778899aabb' };
    const throat = motor.nozzle.throat_d;
    const trace = (id, samples, throatD) => ({ id, dt: 0.001, p_head: samples, p_amb: 101325, test_type: 'erosive_characterization',
      provenance: 'synthetic', path: folder + '/' + id + '/samples.csv', truth_peak_pa: null, design_id: motor.id, throat_d_m: throatD });
    const traces = [trace('HI', hi, throat), trace('MID', mid, throat * 1.15)];
    const fit = await pg.invoke('calibrate_erosive', { motor, traces, run: null, hardware: null, method: 'M-TL', units: pg.unitSystem() });
    delete fit.basis_missing;
    fit.basis = { propellant: { id: 'bkp_0123456789abcdef01234567', revision: 1, name: 'KNSB' }, law: { a_mm_s: 5, n: 0.3, p_ref_Pa: 1e6 } };
    Object.assign(pg.P, { fit, validation: null, sent: null, dropped: null, fitError: null, fitFor: pg.currentFitKey(), traces });
    // Coming back into focus draws the fit again.
    window.dispatchEvent(new Event('focus'));
    return fit;
  }, [...made, firings]);
}

test('M-TL fitted to firings without erosion says they determine neither constant and offers nothing to Ombrant', async () => {
  const { page } = file;
  const fit = await heldThresholdFit(page, 'M-SRV', {});
  assert.ok(fit.peak_eps >= 1 && fit.peak_eps - 1 <= Math.max(fit.rms_rel, 1e-3), JSON.stringify(fit));
  const none = /^These firings show no erosion up to their highest mass flux, [\d.,]+ (kg\/m²·s|lb\/in²·s): at the constants fitted to them M-TL burns the propellant at most 1\.\d{5} times its own rate, which is 1 within the fit's tolerance, so they determine neither (threshold mass flux|G_th) nor (slope above the threshold|k_G)\.$/;
  await waitForPage(page, 'the calibration drawn', () => /^Calibrated M-TL to 2 firings/.test(document.querySelector('#eb-fit-result h3')?.textContent || ''));
  assert.deepEqual(await page.$$eval('#eb-fit-result .fit-bound', (ps) => ps.length), 1);
  assert.match(await page.textContent('#eb-fit-result .fit-bound'), none);
  const row = await page.textContent('#eb-fit-result .fit-send');
  assert.ok(row.startsWith('Not sent to Ombrant. These firings show no erosion'), row);
  assert.ok(row.endsWith('fit again with firings that reach a higher mass flux.'), row);
  assert.equal(await page.$('#fit-send'), null, 'no Send to Ombrant button');
  // Both constants are marked as not fitted.
  assert.deepEqual(await page.$$eval('#eb-fit-result tbody tr', (rows) => rows.slice(0, 2).map((r) => r.classList.contains('eb-r-caveat'))), [true, true]);
  await page.evaluate(() => Object.assign(pg.P, { fit: null, sent: null, traces: null }));
});

test('M-TL fitted to firings that erode from the lowest flux says the threshold lies at or below the lower end of its range', async () => {
  const { page } = file;
  // A threshold below the lowest one searched.
  const fit = await heldThresholdFit(page, 'M-TL', { G_th: 2, k_G: 2e-4 });
  assert.equal(fit.at_bound && fit.at_bound.G_th, 'lower', JSON.stringify(fit));
  await waitForPage(page, 'the calibration drawn', () => /^Calibrated M-TL to 2 firings/.test(document.querySelector('#eb-fit-result h3')?.textContent || ''));
  const bound = await page.textContent('#eb-fit-result .fit-bound');
  assert.match(bound, /^(Threshold mass flux|G_th) ended at (10\.\d+ kg\/m²·s|0\.01422\d lb\/in²·s), the lower end of the range it was searched over: the firings erode from the lowest mass flux they reach, so the threshold lies at or below it and they do not determine it\./);
  assert.ok(!bound.includes('show no erosion'), bound);
  const row = await page.textContent('#eb-fit-result .fit-send');
  assert.ok(row.startsWith('Not sent to Ombrant. '), row);
  assert.ok(row.endsWith('fit again with firings that include a lower mass flux, below where the erosion begins.'), row);
  assert.ok(!row.includes('reach a higher mass flux'), row);
  assert.equal(await page.$('#fit-send'), null, 'no Send to Ombrant button');
  await page.evaluate(() => Object.assign(pg.P, { fit: null, sent: null, traces: null }));
});
