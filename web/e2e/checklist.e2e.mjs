// The Erosive inputs checklist on the Burn page, against the program as it
// stands: the method list from the program, the checklist's read refused
// with the router's sentence (this version does not serve readiness yet),
// the grain temperature refused and taken into the design, and Predict
// showing the router's sentence under the method.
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
  },
});

const NOT_SERVED = /^The command (\w+) is not available in this version of Ketterly yet; its work comes with a later version\.$/;

test('the method choice comes from the program, M-MP first, and the checklist shows why it cannot be read', async () => {
  const { page, session } = file;
  assert.equal(await page.inputValue('#eb-method'), 'M-MP');
  assert.deepEqual(await page.$$eval('#eb-method option', (os) => os.map((o) => o.value)), ['M-SRV', 'M-LR', 'M-KG', 'M-MP', 'M-MA', 'M-TL']);
  await page.locator('#eb-inputs .error').waitFor();
  assert.match(await page.textContent('#eb-inputs .error'), NOT_SERVED);
  assert.deepEqual(await page.$eval('#eb-predict', (b) => [b.textContent, b.dataset.mode, b.disabled]), ['Predict', 'predict', false]);
  assert.equal(await page.$eval('#eb-inputs-msg', (p) => p.hidden), true, 'no message before the first');
  // Another method asks again, and says the same.
  const asked = await page.evaluate(() => EI.asked);
  await page.selectOption('#eb-method', 'M-LR');
  await waitForPage(page, 'the checklist asked again for M-LR', (before) => EI.asked !== before && !EI.busy, asked);
  assert.match(await page.textContent('#eb-inputs .error'), NOT_SERVED);
  session.assertNoProblems();
});

test('the grain temperature: minus 400 °F is refused by its box, 68 °F measured is kept in the design', async () => {
  const { page, session } = file;
  assert.equal(await page.textContent('.eb-temp-row [data-q="temp"]'), 'Grain temperature at firing (°F)');
  await page.fill('#eb-t-initial', '-400');
  await page.dispatchEvent('#eb-t-initial', 'change');
  assert.equal(await page.$eval('#eb-t-initial', (b) => b.validationMessage), 'That is 33 K. Enter the grain temperature in °F.');
  assert.equal(await page.evaluate(() => S.motor.erosive_inputs), undefined, 'a refused value changes nothing');
  const undoBefore = await page.evaluate(() => S.undo.length);
  await page.fill('#eb-t-initial', '68');
  await page.dispatchEvent('#eb-t-initial', 'change');
  await page.check('#eb-t-initial-measured');
  await waitForPage(page, 'the run condition in the design', () =>
    S.motor.erosive_inputs && S.motor.erosive_inputs.t_initial_measured === true && !EI.busy);
  assert.ok(Math.abs(await page.evaluate(() => S.motor.erosive_inputs.t_initial) - 293.15) < 1e-9);
  assert.equal(await page.$eval('#eb-t-initial', (b) => b.validationMessage), '');
  // Both edits come within the undo window and make one point, unless the
  // machine is slow enough to part them.
  const [points, dirty] = await page.evaluate((n) => [S.undo.length - n, S.dirty], undoBefore);
  assert.ok(points === 1 || points === 2, `${points} undo points`);
  assert.equal(dirty, true);
  // Undo takes it back out of the design and out of the box.
  for (let k = 0; k < points; k++) await page.keyboard.press('Control+z');
  await waitForPage(page, 'the temperature undone', () => !S.motor.erosive_inputs && document.getElementById('eb-t-initial').value === '');
  assert.equal(await page.isChecked('#eb-t-initial-measured'), false);
  session.assertNoProblems();
});

test('Predict asks the program, and its sentence stands under the method', async () => {
  const { page, session } = file;
  await page.click('#eb-predict');
  await page.locator('#eb-prediction .error').waitFor();
  assert.match(await page.textContent('#eb-prediction .error'), NOT_SERVED);
  assert.equal(await page.$eval('#eb-predict', (b) => b.disabled), false);
  session.assertNoProblems();
});
