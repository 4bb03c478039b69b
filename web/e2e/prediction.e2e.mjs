// The erosive prediction on the Burn page against the program's own
// prediction: a star motor predicted with M-LR drawn beside the baseline on
// the charts and along the core, kept live through an edit with one prediction
// after the pause, saved for Tamsel through the save dialog, cleared, and a
// failing method shown once and not run again until the design changes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sessionPerFile, waitForPage, waitUntil } from './harness.mjs';
import { openTemplate, waitForDesign, waitForResults } from './design-page.mjs';

const asked = [];  // the method of every predict_erosive the page sent, in order

const file = sessionPerFile({
  ready: async ({ page }) => {
    page.on('request', (request) => {
      if (/\/invoke\/predict_erosive\b/.test(request.url())) asked.push(JSON.parse(request.postData() || '{}').method);
    });
    await waitForDesign(page, 'BATES stack');
    await waitForResults(page);
    await page.click('#btn-new');
    await waitForPage(page, 'the New dialog', () => document.getElementById('new-dialog').open);
    await page.click('#template-list button.template:has(h3:text-is("Star"))');
    await waitForDesign(page, 'Star');
    await waitForResults(page);
    await page.click('nav.side button.nav[data-view="burn"]');
    await waitForPage(page, 'the Burn page with its parts', () => !document.getElementById('burn-parts').hidden);
    await waitForPage(page, 'the method list', () => document.querySelectorAll('#eb-method option').length > 0);
  },
});

// Types a grain length longer by `more` (in the unit shown) on the Design
// page, waits for its simulation, and comes back to the Burn page.
async function editLength(page, more) {
  await page.click('nav.side button.nav[data-view="design"]');
  const length = page.locator('#grain-list input[aria-label="Grain length"]').first();
  await length.fill(String(Number(await length.inputValue()) + more));
  await waitForResults(page);
  await page.click('nav.side button.nav[data-view="burn"]');
}

const legend = (page, id) => page.$$eval(`#${id} .chart-legend-item`, (items) => items.map((n) => n.textContent));

// Waits for the prediction that runs now to have answered; resolves with its method.
async function predictionSettled(page, what) {
  await waitForPage(page, what, () => !pg.P.busy && (pg.P.prediction || pg.P.error) && pg.P.forKey === pg.currentMotorKey());
  return page.evaluate(() => (pg.P.prediction ? pg.P.prediction.method : null));
}

test('M-LR predicts the star motor: the summary, both curves on the thrust and pressure charts, and the view along the core', async () => {
  const { page, session } = file;
  await page.selectOption('#eb-method', 'M-LR');
  assert.equal(await page.isHidden('#eb-clear'), true);
  assert.equal(await page.textContent('#eb-prediction'), 'No prediction. Pick a method and press Predict to run it beside the standard simulation.');
  await page.click('#eb-predict');
  assert.equal(await predictionSettled(page, 'the M-LR prediction'), 'M-LR');
  assert.deepEqual(asked, ['M-LR']);
  assert.match(await page.textContent('#eb-prediction h3'), /^Lenoir–Robillard: the burn rate reaches \d+\.\d{3} times the propellant's own law\.$/);
  assert.deepEqual(await page.$$eval('#eb-prediction tr th', (ths) => ths.map((th) => th.textContent)), ['Peak pressure', 'Peak mass flux', 'Burn time', 'Total impulse']);
  // Impulse in the unit the result tiles write it in.
  assert.match(await page.textContent('#eb-prediction tr:last-child td'), /^[\d,]+ N·s against [\d,]+ N·s$/);
  assert.match(await page.textContent('#tiles'), / N·s total impulse/);
  assert.equal(await page.isVisible('#eb-clear'), true);
  // The page is in imperial units: every number of the cautions is too.
  const cautions = await page.$$eval('#eb-prediction .eb-caution', (ps) => ps.map((p) => p.textContent));
  assert.ok(cautions.some((c) => /^The head-to-aft pressure difference shown is the momentum pressure drop alone, \d[\d.,]* psi at its largest\./.test(c)), cautions.join(' | '));
  for (const c of cautions) assert.doesNotMatch(c, /\d (MPa|Pa|kg\/\(m2 s\)|K|mm|m)\b/, 'an SI quantity left in a caution');

  await waitForPage(page, 'the prediction on the charts', () =>
    [...document.querySelectorAll('#chart-thrust .chart-legend-item')].some((n) => n.textContent === 'Predicted: M-LR'));
  assert.deepEqual(await legend(page, 'chart-thrust'), ['Ketterly baseline (no erosive burning)', 'Predicted: M-LR']);
  assert.deepEqual(await legend(page, 'chart-pressure'), ['Chamber pressure: Ketterly baseline (no erosive burning)', 'Predicted: M-LR', 'Limit']);
  assert.equal(await page.$$eval('#chart-thrust path.series', (paths) => paths.length), 2);

  // The liner strip gets its row with erosion from the prediction, drawn just
  // after the frame that shows the curves.
  await waitForPage(page, 'the liner strip with its row with erosion', () => /Rows: standard, then with erosion/.test(document.getElementById('side-view').textContent));
  assert.match(await page.textContent('#side-view'), /Rows: standard, then with erosion/);

  await page.click('#burn-step-5 .stephead button');
  await waitForPage(page, 'the view along the core', () => document.querySelectorAll('#ac-view svg rect.ac-cell').length > 0);
  assert.match(await page.getAttribute('#ac-view svg', 'aria-label'), /^Burn rate over base burn rate along the motor at \d+\.\d\d s, from Ketterly prediction: M-LR$/);
  assert.match(await page.textContent('#ac-note'), /^Ketterly's own prediction with M-LR\./);
  await session.assertDrawn(page.locator('#ac-view svg'), 'along-core', { minColours: 4 });
  session.assertNoProblems();
});

test('an edit runs the live prediction again once, after the pause; Save for Tamsel writes the document', async () => {
  const { page, session } = file;
  const before = asked.length;
  await page.click('nav.side button.nav[data-view="design"]');
  const length = page.locator('#grain-list input[aria-label="Grain length"]').first();
  const was = Number(await length.inputValue());
  // Three keystrokes' worth of edits, quicker than the pause between them.
  for (const step of [1, 2, 3]) await length.fill(String(was + step / 10));
  await waitForResults(page);
  await page.click('nav.side button.nav[data-view="burn"]');
  await predictionSettled(page, 'the prediction of the edited design');
  await waitUntil('no prediction waiting', () => page.evaluate(() => pg.P.timer === null && !pg.P.busy));
  assert.equal(asked.length - before, 1, `one prediction for the edits, not ${asked.length - before}`);
  assert.equal(await page.evaluate(() => pg.livePrediction() !== null), true);

  const saved = path.join(session.program.home, 'Star M-LR prediction.json');
  session.program.answerDialogs(saved);
  await page.click('#eb-prediction button:text-is("Save for Tamsel…")');
  await waitForPage(page, 'the save reported', () => /^Saved the prediction to /.test(document.getElementById('status').textContent));
  assert.equal(await page.textContent('#status'), `Saved the prediction to ${saved}.`);
  assert.equal(session.program.dialogAnswersLeft(), 0);
  const document = JSON.parse(fs.readFileSync(saved, 'utf8'));
  assert.equal(document.format, 'brennock.eb-prediction');
  session.assertNoProblems();
});

test('a method whose prediction fails shows the error and is not run again until the design changes', async () => {
  const { page, session } = file;
  const before = asked.length;
  // The prediction is live: a change of method runs the new one after the pause.
  await page.selectOption('#eb-method', 'M-TL');
  await waitUntil('the M-TL prediction asked for', () => asked.length === before + 1);
  assert.equal(await predictionSettled(page, 'the refused prediction'), null);
  const error = await page.textContent('#eb-prediction .error');
  assert.ok(error.length > 0, 'the refusal is shown');
  assert.match(await page.textContent('#erosion-note'), /^The erosive prediction could not run\. /);
  // Another simulation of the same design asks for a re-run, which finds the failure already holds for it.
  await page.evaluate(() => pg.tellParts('simulated'));
  await waitForPage(page, 'the re-run timer to have fired', () => pg.P.timer === null && !pg.P.busy);
  assert.equal(asked.length, before + 1, 'not retried for the same design');
  await editLength(page, 0.1);
  await waitUntil('the prediction asked for again', () => asked.length === before + 2);
  assert.deepEqual(asked.slice(before), ['M-TL', 'M-TL']);
  await predictionSettled(page, 'the second refusal');
  session.assertNoProblems();
});

test('Clear turns the prediction off: no curve, no re-run after an edit', async () => {
  const { page, session } = file;
  await page.selectOption('#eb-method', 'M-LR');
  await predictionSettled(page, 'M-LR again');
  await page.click('nav.side button.nav[data-view="burn"]');
  await page.click('#eb-clear');
  assert.equal(await page.evaluate(() => JSON.stringify([pg.P.live, pg.P.prediction, pg.P.timer])), '[false,null,null]');
  assert.equal(await page.isHidden('#eb-clear'), true);
  assert.deepEqual(await legend(page, 'chart-thrust'), []);
  const before = asked.length;
  await editLength(page, 0.1);
  assert.equal(await page.evaluate(() => pg.P.timer), null, 'no re-run waits');
  assert.equal(asked.length, before);
  session.assertNoProblems();
});

test('a BATES with a 0.675 in core predicted with M-LR: the verdict names the erosive mass flux its tile shows in red', async () => {
  const { page, session } = file;
  await openTemplate(page, 'BATES stack');
  await page.locator('#grain-list input[aria-label="Core diameter"]').first().fill('0.675');
  await waitForResults(page);
  assert.equal(await page.getAttribute('#verdict', 'class'), 'verdict ok', 'the standard simulation is within every limit');
  await page.click('nav.side button.nav[data-view="burn"]');
  await page.selectOption('#eb-method', 'M-LR');
  await page.click('#eb-predict');
  assert.equal(await predictionSettled(page, 'the M-LR prediction of the narrow core'), 'M-LR');
  await page.click('nav.side button.nav[data-view="design"]');
  await waitForPage(page, 'the erosion lines under the tiles', () => document.querySelectorAll('#tiles .ero').length > 0);
  const fluxLine = page.locator('#tiles .tile:has(.k:text-is("Peak mass flux")) .ero');
  assert.equal(await fluxLine.getAttribute('class'), 'ero worse', 'the erosive flux is drawn red');
  const [, flux] = /^with erosion: ([\d.]+ lb\/in²·s)/.exec(await fluxLine.textContent());
  assert.equal(await page.getAttribute('#verdict', 'class'), 'verdict bad');
  assert.match(await page.textContent('#verdict b'), /^Outside (a limit|\d limits)$/);
  const whats = await page.$$eval('#verdict .what', (items) => items.map((w) => w.textContent));
  assert.ok(whats.includes(`With erosive burning (M-LR Lenoir–Robillard), mass flux reaches ${flux} (limit 2.00).`), whats.join(' | '));
  session.assertNoProblems();
});

test('the control predicts no erosion and says it applies none, not that it stayed below a threshold', async () => {
  const { page, session } = file;
  await page.click('nav.side button.nav[data-view="burn"]');
  await page.selectOption('#eb-method', 'M-SRV');
  await waitForPage(page, 'the M-SRV prediction', () => !pg.P.busy && pg.P.prediction && pg.P.prediction.method === 'M-SRV' && pg.P.forKey === pg.currentMotorKey());
  assert.equal(await page.textContent('#eb-prediction h3'), 'Saint-Robert/Vieille (no erosive model): no erosive burning anywhere in this motor.');
  assert.equal(await page.textContent('#eb-prediction h3 + p'),
    'The control applies no erosive augmentation: the burn rate is the propellant\'s own law everywhere, so this prediction is the standard simulation.');
  session.assertNoProblems();
});
