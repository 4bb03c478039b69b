// Calibrating Lenoir–Robillard on the Burn page against firings made from the
// program's own prediction of the design on screen at a known beta: the
// calibration runs in the program and the page shows its fit.
//
// Test hooks: the firings dialog (`chooseFirings`) is replaced with one that
// answers two paths, and `loadFiringTraces`, which turns chosen paths into
// loaded traces through `load_traces`, is replaced with one that answers the
// records this test built, so that the test depends on neither the dialog nor
// the trace files.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { sessionPerFile, waitForPage } from './harness.mjs';
import { waitForDesign, waitForResults } from './design-page.mjs';

const file = sessionPerFile({
  ready: async ({ page }) => {
    await waitForDesign(page, 'BATES stack');
    await waitForResults(page);
    await page.click('nav.side button.nav[data-view="burn"]');
    await waitForPage(page, 'the Burn page with its parts', () => !document.getElementById('burn-parts').hidden);
    await waitForPage(page, 'the method list', () => document.querySelectorAll('#eb-method option').length > 0);
  },
});

test('a calibration of M-LR from two firings shows its fit under the prediction', async () => {
  const { page } = file;
  await page.selectOption('#eb-method', 'M-LR');
  await waitForPage(page, 'the fit button relabelled', () => document.getElementById('eb-fit').textContent === 'Calibrate from tests…');

  // Two firings sampled at 1 kHz from the program's own prediction at beta 120.
  const made = await page.evaluate(async () => {
    const prediction = await invoke('predict_erosive', { motor: deepCopy(S.motor), method: 'M-LR', overrides: { beta: 120 }, run: null });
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
    const trace = (id) => ({ id, dt, p_head: samples, p_amb: 101325, test_type: 'erosive_characterization', provenance: 'synthetic', path: '/firings/' + id + '/samples.csv', truth_peak_pa: null });
    const traces = [trace('HI'), trace('MID')];
    globalThis.chooseFirings = async () => traces.map((x) => x.path);
    globalThis.loadFiringTraces = async () => traces;
    return samples.length;
  });
  assert.ok(made > 100, 'the firings hold a burn');

  await page.click('#eb-fit');
  await waitForPage(page, 'the calibration', () => !P.busy && (P.fit || P.fitError), undefined, 240000);
  assert.equal(await page.evaluate(() => P.fitError), null);
  assert.equal(await page.textContent('#eb-fit-result h3'), 'Calibrated M-LR to 2 firings: HI, MID.');
  const beta = await page.evaluate(() => P.fit.params.beta);
  assert.ok(Math.abs(beta - 120) < 6, `beta ${beta} is within 5% of 120`);
  const rows = await page.$$eval('#eb-fit-result tr th', (ths) => ths.map((th) => th.textContent));
  assert.deepEqual(rows, ['beta', 'Residual', 'Fitted over']);
  assert.match(await page.textContent('#eb-fit-result'), /Provenance: synthetic\./);

  await page.click('#fit-apply');
  await waitForPage(page, 'the prediction with the fitted beta', () => !P.busy && P.prediction && P.overrides);
  assert.equal(await page.evaluate(() => P.overrides.beta), beta);
});
