// The Erosive inputs checklist on the Burn page, against the program's own
// readiness: the template's propellant checked for a method, an input typed
// in the checklist changing that input's readiness, the grain
// temperature refused and taken, and every method side by side.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { sessionPerFile, waitForPage } from './harness.mjs';
import { openBurnPage } from './design-page.mjs';

const file = sessionPerFile({
  ready: async ({ page }) => {
    await openBurnPage(page);
  },
});

// Waits for the checklist of a method to be drawn; resolves with its answer's
// method code and missing count as the page holds them.
async function checklistFor(page, code) {
  await waitForPage(page, `the checklist of ${code}`, (c) => {
    const head = document.querySelector('#eb-inputs h3');
    return head && !pg.EI.busy && pg.EI.data && pg.EI.data.readiness && pg.EI.data.readiness.method === c;
  }, code);
  return page.evaluate(() => ({ missing: pg.EI.data.readiness.missing_count, rows: pg.EI.data.readiness.rows.length }));
}

const rowCells = (page, key) => page.$eval(`#eb-inputs tr[data-key="${key}"]`, (tr) => [tr.className, ...Array.from(tr.cells).map((c) => c.textContent)]);

test('the template\'s propellant, checked for the chosen method: groups, rows with their states and reasons, and the Predict button', async () => {
  const { page, session } = file;
  assert.equal(await page.inputValue('#eb-method'), 'M-MP', 'M-MP is chosen first');
  const options = await page.$$eval('#eb-method option', (os) => os.map((o) => o.value));
  assert.deepEqual(options, ['M-SRV', 'M-LR', 'M-KG', 'M-MP', 'M-MA', 'M-TL']);
  const { missing, rows } = await checklistFor(page, 'M-MP');
  assert.ok(rows > 0);
  assert.match(await page.textContent('#eb-inputs h3'), /^Erosive burning \(Mukunda–Paul\) — /);
  const groups = await page.$$eval('#eb-inputs tr.eb-group', (trs) => trs.map((tr) => tr.textContent));
  assert.equal(groups[0], 'Base (every model)');
  const known = ['Base (every model)', 'Propellant properties for this model', 'Worked out from the above', 'Model constants', 'Run conditions for this prediction', 'Computed at prediction time (nothing to do)'];
  assert.deepEqual(groups, known.filter((g) => groups.includes(g)), 'the groups in their order');
  // Every row says its state in words, and a row that is not met says why.
  const marks = await page.$$eval('#eb-inputs tr[data-key]', (trs) => trs.map((tr) => [tr.className, tr.cells[0].textContent, tr.cells[2].textContent]));
  assert.equal(marks.length, rows);
  const words = { 'eb-r-met': '✅ Met', 'eb-r-caveat': '⚠ Caveat', 'eb-r-missing': '❌ Missing', 'eb-r-info': 'ℹ Info', 'eb-r-blocked': '⊘ Blocked' };
  for (const [state, mark] of marks) assert.equal(mark, words[state], state);
  const reasoned = marks.filter(([state]) => state === 'eb-r-caveat' || state === 'eb-r-missing' || state === 'eb-r-blocked');
  for (const [, , value] of reasoned) assert.ok(value.length > 0, 'a row that is not met says why');
  const predict = await page.$eval('#eb-predict', (b) => [b.textContent, b.dataset.mode]);
  assert.deepEqual(predict, missing > 0 ? [`${missing} input${missing > 1 ? 's' : ''} needed — show me`, 'goto'] : ['Predict', 'predict']);
  assert.match(await page.textContent('#eb-inputs'), /The standard burn simulation above is unaffected\./);
  assert.equal(missing, 0, 'Wimpy Red carries all that M-MP needs, some of it estimated');
  assert.equal(await page.textContent('#eb-inputs .eb-ready'), 'Can predict, with estimates. Press Predict to run it. Having every input is not the same as the answer being right: see Method for what this one cannot tell you.');
  assert.deepEqual(await rowCells(page, 'mu_gas').then((c) => c.slice(0, 3)), ['eb-r-caveat', '⚠ Caveat', 'Gas viscosity at chamber temperature μ']);
  session.assertNoProblems();
});

test('a value typed in the checklist changes that input\'s readiness, is kept in the design, and goes with Undo', async () => {
  const { page, session } = file;
  await page.selectOption('#eb-method', 'M-LR');
  await checklistFor(page, 'M-LR');
  // The grain temperature is a default for Wimpy Red: usable, not met. The
  // page is in imperial units, so it reads in °F and is typed in °F.
  const before = await rowCells(page, 'T_initial');
  assert.equal(before[0], 'eb-r-caveat');
  assert.match(before[3], /^77 °F · estimated · .*a default, because nothing states it/);
  const undoBefore = await page.evaluate(() => pg.S.undo.length);
  await page.click('#eb-inputs tr[data-key="T_initial"] button:text-is("Change")');
  assert.equal(await page.inputValue('#eb-edit-value'), '77');
  await page.fill('#eb-edit-value', '65');
  await page.selectOption('#eb-edit-provenance', 'literature');
  await page.click('#eb-inputs button:text-is("Save for this prediction")');
  assert.equal(await page.textContent('#eb-inputs-msg'), 'A literature value needs its citation, or it is an estimate.');
  await page.selectOption('#eb-edit-provenance', 'measured');
  await page.fill('#eb-edit-note', 'thermocouple on the case');
  await page.click('#eb-inputs button:text-is("Save for this prediction")');
  await waitForPage(page, 'the checklist with the value entered', () =>
    !pg.EI.busy && pg.EI.key && /^65 °F/.test(document.querySelector('#eb-inputs tr[data-key="T_initial"] td:nth-child(3)')?.textContent || ''));
  const after = await rowCells(page, 'T_initial');
  assert.match(after[3], /^65 °F · measured/);
  assert.equal(after[0], 'eb-r-met', 'a measured temperature meets the input');
  assert.notDeepEqual(after, before);
  const [kept] = await page.evaluate(() => pg.S.motor.erosive_inputs.overrides);
  assert.deepEqual({ ...kept, value: Math.round(kept.value * 1e6) / 1e6 }, { key: 'T_initial', value: 291.483333, provenance: 'measured', note: 'thermocouple on the case' }, 'kept in kelvin');
  assert.match(await page.textContent('#eb-inputs'), /1 value entered here and not in Ombrant\./);
  assert.equal(await page.evaluate(() => pg.S.undo.length), undoBefore + 1, 'one undo point for the value');
  await page.keyboard.press('Control+z');
  await waitForPage(page, 'the checklist without the value', () =>
    !pg.EI.busy && pg.EI.key && /^77 °F/.test(document.querySelector('#eb-inputs tr[data-key="T_initial"] td:nth-child(3)')?.textContent || ''));
  assert.equal(await page.evaluate(() => pg.S.motor.erosive_inputs), undefined);
  session.assertNoProblems();
});

test('the grain temperature: minus 400 °F is refused by its box, 68 °F measured is kept in the design', async () => {
  const { page, session } = file;
  assert.equal(await page.textContent('.eb-temp-row [data-q="temp"]'), 'Grain temperature at firing (°F)');
  await page.fill('#eb-t-initial', '-400');
  await page.dispatchEvent('#eb-t-initial', 'change');
  assert.equal(await page.$eval('#eb-t-initial', (b) => b.validationMessage), 'That is 33 K. Enter the grain temperature in °F.');
  assert.equal(await page.evaluate(() => pg.S.motor.erosive_inputs), undefined, 'a refused value changes nothing');
  const undoBefore = await page.evaluate(() => pg.S.undo.length);
  await page.fill('#eb-t-initial', '68');
  await page.dispatchEvent('#eb-t-initial', 'change');
  await page.check('#eb-t-initial-measured');
  await waitForPage(page, 'the run condition in the design', () =>
    pg.S.motor.erosive_inputs && pg.S.motor.erosive_inputs.t_initial_measured === true && !pg.EI.busy);
  assert.ok(Math.abs(await page.evaluate(() => pg.S.motor.erosive_inputs.t_initial) - 293.15) < 1e-9);
  assert.equal(await page.$eval('#eb-t-initial', (b) => b.validationMessage), '');
  // Both edits come within the undo window and make one point, unless the
  // machine is slow enough to part them.
  const [points, dirty] = await page.evaluate((n) => [pg.S.undo.length - n, pg.S.dirty], undoBefore);
  assert.ok(points === 1 || points === 2, `${points} undo points`);
  assert.equal(dirty, true);
  // Undo takes it back out of the design and out of the box.
  for (let k = 0; k < points; k++) await page.keyboard.press('Control+z');
  await waitForPage(page, 'the temperature undone', () => !pg.S.motor.erosive_inputs && document.getElementById('eb-t-initial').value === '');
  assert.equal(await page.isChecked('#eb-t-initial-measured'), false);
  session.assertNoProblems();
});

test('All models shows the five methods side by side, with what each still needs', async () => {
  const { page, session } = file;
  await page.click('#eb-all-models');
  await page.locator('#eb-inputs table.eb-matrix').waitFor();
  const head = await page.$$eval('#eb-inputs table.eb-matrix thead th', (ths) => ths.map((th) => th.textContent));
  assert.deepEqual(head, ['Input', 'M-LR', 'M-KG', 'M-MP', 'M-MA', 'M-TL']);
  const last = await page.$$eval('#eb-inputs table.eb-matrix tbody tr', (trs) => trs.slice(-2).map((tr) => Array.from(tr.cells).map((c) => c.textContent)));
  assert.equal(last[0][0], 'Status');
  assert.match(last[0][2], /^◌ /, 'M-KG is provisional');
  assert.equal(last[1][0], 'Inputs needed');
  const counts = await page.evaluate(() => pg.EI.all.map((m) => String(m.readiness.missing_count)));
  assert.deepEqual(last[1].slice(1), counts);
  assert.equal(await page.textContent('#eb-all-models'), 'Hide the other models');
  session.assertNoProblems();
});

test('the checklist reads in the chosen units: imperial, then SI', async () => {
  const { page, session } = file;
  const values = () => page.$$eval('#eb-inputs tr[data-key]', (trs) => Object.fromEntries(trs.map((tr) => [tr.dataset.key, tr.cells[2].textContent])));
  await page.selectOption('#eb-method', 'M-LR');
  await checklistFor(page, 'M-LR');
  assert.equal(await page.inputValue('#unit-system'), 'imperial');
  let shown = await values();
  assert.match(shown.rho_p, /^0\.06\d* lb\/in³ · /, 'the density in pounds per cubic inch');
  assert.match(shown.mu_gas, /^[\d.]+e-5 lb\/ft·s · /, 'the viscosity in pounds per foot-second');
  assert.match(shown.T_initial, /^77 °F · /);
  assert.doesNotMatch(Object.values(shown).join(' '), /kg\/m3|Pa s|\d K\b/, 'no SI left in imperial');

  await page.selectOption('#unit-system', 'si');
  await waitForPage(page, 'the checklist in SI', () => /g\/cm³/.test(document.querySelector('#eb-inputs tr[data-key="rho_p"]')?.cells[2].textContent || ''));
  shown = await values();
  assert.match(shown.rho_p, /^1\.\d+ g\/cm³ · /);
  assert.match(shown.mu_gas, /^[\d.]+e-5 Pa·s · /);
  assert.match(shown.T_initial, /^25 °C · /);
  await page.selectOption('#unit-system', 'imperial');
  session.assertNoProblems();
});

test('the cross-section\'s Section box lists the sections of the grain cut', async () => {
  const { page, session } = file;
  await waitForPage(page, 'the Section box filled', () => document.getElementById('xs-section').options.length > 0);
  const [options, sections, chosen] = await page.evaluate(() => {
    const box = document.getElementById('xs-section');
    const grain = pg.S.motor.grains[Number(document.getElementById('xs-grain').value) || 0];
    return [Array.from(box.options).map((o) => o.textContent), pg.sectionLabels(grain), box.value];
  });
  assert.deepEqual(options, sections);
  assert.ok(Number(chosen) >= 0 && Number(chosen) < options.length, 'the section cut is the one chosen');
  session.assertNoProblems();
});
