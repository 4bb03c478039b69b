// The reference test motors on the Burn page, against the program's own
// sizing, in inches and psi: on the placeholder profile the motor is sized,
// opens as a design whose notes say what stands before a test stand, and
// nothing may be sent; once the user's own hardware is entered it is kept for
// the next start, a weak case fails the hardware check in the chosen units,
// the build sheet shows (its throats in the drills' own millimetres), the test
// plans are filed in the temporary Documents folder for Tamsel, the motor opens
// as the design on screen, and the models are compared. A unit switch only
// shows the profile again, and values typed while a sizing runs are sized next.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sessionPerFile, waitForPage, waitUntil } from './harness.mjs';
import { openBurnPage } from './design-page.mjs';

const file = sessionPerFile({
  ready: async ({ page }) => {
    await page.selectOption('#unit-system', 'imperial');
    await openBurnPage(page);
    await page.evaluate(() => pg.openBurnPartOf('rm-card'));
  },
});

function filesNamed(folder, name) {
  const found = [];
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const where = path.join(folder, entry.name);
    if (entry.isDirectory()) found.push(...filesNamed(where, name));
    else if (entry.name === name) found.push(where);
  }
  return found;
}

const HW_BOXES = ['rm-hw-od', 'rm-hw-len', 'rm-hw-rating', 'rm-hw-sf', 'rm-hw-gap', 'rm-hw-drill'];

function hardwareBoxes(page) {
  return page.evaluate((ids) => ids.map((id) => document.getElementById(id).value), HW_BOXES);
}

// The sizing asked in `units` has ended.
function sizedIn(page, units) {
  return waitForPage(page, `the motor sized in ${units}`, (u) => !pg.RM.busy && pg.RM.instance && pg.RM.key && JSON.parse(pg.RM.key)[3] === u, units);
}

test('switching units with the Burn page shown writes nothing, keeps the placeholder and shows it in the new units', async () => {
  const { page, session } = file;
  const kept = () => filesNamed(path.join(session.program.home, '.local', 'share'), 'reference-hardware.json');
  await sizedIn(page, 'imperial');
  const imperialBoxes = ['1.9685', '23.622', '1450.4', '1.5', '0.11811', '0.003937'];
  assert.deepEqual(await hardwareBoxes(page), imperialBoxes);
  const placeholder = await page.evaluate(() => pg.RM.hardware);
  assert.equal(placeholder.placeholder, true);
  for (const [units, boxes, words] of [
    ['si', ['50', '600', '10', '1.5', '3', '0.1'], '50 mm grain OD, 0.6 m max grain length, 10 MPa case rating'],
    ['imperial', imperialBoxes, '1.97 in grain OD, 23.62 in max grain length, 1450 psi case rating'],
  ]) {
    await page.selectOption('#unit-system', units);
    await sizedIn(page, units);
    assert.deepEqual(await hardwareBoxes(page), boxes, units);
    assert.deepEqual(await page.evaluate(() => pg.RM.hardware), placeholder, units);
    assert.equal(await page.evaluate(() => pg.RM.kept), null, units);
    assert.equal(await page.isVisible('#rm-placeholder'), true, units);
    assert.equal(await page.isDisabled('#rm-save-btn'), true, units);
    assert.ok((await page.textContent('#rm-check')).includes('The hardware profile is still Ketterly\'s placeholder: ' + words), units);
  }
  assert.deepEqual(kept(), []);
});

test('the reference panel sizes a motor on your hardware, shows its build sheet, files its test plans, opens it as a design and compares the models', async () => {
  const { page, session } = file;
  const { program } = session;
  await waitForPage(page, 'the base-rate motor sized on the placeholder', () => pg.RM.instance && !pg.RM.busy && pg.RM.instance.design_id === 'REF-BATES-50');
  assert.equal(await page.isVisible('#rm-placeholder'), true);
  assert.equal(await page.isDisabled('#rm-save-btn'), true);
  assert.match(await page.textContent('#rm-body'), /the aft mass flux below the 1\.00 lb\/in²·s caution level/);
  const placeholderText = 'The hardware profile is still Ketterly\'s placeholder: 1.97 in grain OD, 23.62 in max grain length, 1450 psi case rating, safety factor 1.5.';
  assert.equal(await page.textContent('#rm-check'), 'This design cannot be sent to a test stand yet — 1 thing to fix.' + placeholderText +
    ' Enter your own case, mandrels and drills before sending a test plan to Tamsel.');
  assert.equal(await page.$$eval('#rm-nozzles tbody tr:not(.rm-ignition):not(.rm-nozzle-blockers)', (rows) => rows.length), 3);
  // A new user opens it as a design at once; its notes say what stands before a test stand.
  const untouched = await page.evaluate(() => pg.S.motor.name);
  await page.click('#rm-open-btn');
  if (await page.isVisible('#confirm-dialog')) await page.click('#confirm-buttons button:has-text("Don\'t save")');
  await waitForPage(page, 'the placeholder motor on screen', () => pg.S.motor.name.startsWith('REF-BATES-50 · '));
  const notes = await page.evaluate(() => pg.S.motor.notes);
  assert.ok(notes.startsWith('Generated from reference design REF-BATES-50 (Base-rate series: measuring a and n). Not ready for a test stand yet: ' + placeholderText), notes);
  assert.match(await page.textContent('#rm-msg'), /as the design on screen\..* It is not ready for a test stand yet; the design's notes say why\.$/);
  await page.evaluate(() => pg.undo());
  assert.equal(await page.evaluate(() => pg.S.motor.name), untouched);

  // The user's own case: a real change of one box makes the profile theirs.
  await page.fill('#rm-hw-rating', await page.evaluate(() => String(pg.toDisp('pressure', 12e6))));
  await page.dispatchEvent('#rm-hw-rating', 'change');
  await waitForPage(page, 'the motor sized on the user\'s hardware', () => pg.RM.instance && !pg.RM.busy && pg.RM.hardware.placeholder === false);
  assert.equal(await page.isVisible('#rm-placeholder'), false);
  assert.match(await page.textContent('#rm-check'), /^Hardware check passes: the worst model is .+ at .+ against an allowable of .+\.$/);
  assert.equal(await page.isDisabled('#rm-save-btn'), false);
  // Kept by the program for the next start.
  const kept = await (async () => {
    for (let i = 0; i < 50; i++) {
      const found = filesNamed(path.join(program.home, '.local', 'share'), 'reference-hardware.json');
      if (found.length) return found;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return [];
  })();
  assert.equal(kept.length, 1);
  const profile = JSON.parse(fs.readFileSync(kept[0], 'utf8'));
  assert.equal(profile.format, 'brennock.ketterly.reference-hardware');
  assert.ok(Math.abs(profile.hardware.case_rating_pa - 12e6) < 1, String(profile.hardware.case_rating_pa));
  assert.equal(profile.hardware.placeholder, false);

  // A case too weak for the worst model fails the check, in psi like its pass.
  await page.fill('#rm-hw-rating', '500');
  await page.dispatchEvent('#rm-hw-rating', 'change');
  await waitForPage(page, 'the weak case sized', () => pg.RM.instance && !pg.RM.busy && Math.abs(pg.RM.hardware.case_rating_pa - 500 * pg.PSI_PA) < 1);
  const failed = await page.textContent('#rm-check');
  assert.match(failed, /Hardware check failed: .+ predicts \d+ psi at ignition, above the 333 psi allowable \(500 psi case rating divided by a safety factor of 1\.50\)\. Open the core, open the throat, or use a stronger case\./);
  assert.doesNotMatch(failed, /MPa/);
  await page.fill('#rm-hw-rating', await page.evaluate(() => String(pg.toDisp('pressure', 12e6))));
  await page.dispatchEvent('#rm-hw-rating', 'change');
  await waitForPage(page, 'the case rated 12 MPa again', () => pg.RM.instance && !pg.RM.busy && Math.abs(pg.RM.hardware.case_rating_pa - 12e6) < 1);

  // The build sheet opens under the nozzles.
  await page.click('#rm-sheet-btn');
  assert.equal(await page.$eval('#rm-sheet', (d) => d.open), true);
  const sheet = await page.textContent('#rm-sheet');
  assert.match(sheet, /Cast 2 segments, 3\.543 in long, 1\.969 in OD, on a 1\.181 in mandrel\./);
  assert.match(sheet, /Measure every segment: mass to 0\.005 oz, and OD, core and length with calipers, three readings each\. Expected total 0\.\d{4} lb \(\d+\.\d{3} oz\)\./);
  assert.match(sheet, /Space the segments 0\.118 in apart\./);
  // The profile's 0.1 mm drill step is a metric drill set; the inches follow, as the nozzle table gives them.
  assert.match(sheet, /Drill the throats: N1 at \d+\.\d mm \(0\.\d{3} in\), N2 at \d+\.\d mm \(0\.\d{3} in\), N3 at \d+\.\d mm \(0\.\d{3} in\)\./);
  assert.match(sheet, /The worst model predicts \d+ psi at ignition against an allowable of 1160 psi\./);
  assert.doesNotMatch(sheet, /MPa|\d g\b/);

  // One plan per nozzle, into the temporary Documents folder.
  await page.click('#rm-save-btn');
  await waitForPage(page, 'the plans saved', () => pg.RM.msg.startsWith('Saved '));
  const plans = path.join(program.documents, 'Brennock', 'Test plans');
  assert.equal(await page.textContent('#rm-msg'), `Saved 3 test plans in ${plans}. Open Tamsel and pick REF-BATES-50 on its test setup page.`);
  const names = fs.readdirSync(plans).sort();
  assert.deepEqual(names, ['CAMP-REF-BATES-50 REF-BATES-50 N1.json', 'CAMP-REF-BATES-50 REF-BATES-50 N2.json', 'CAMP-REF-BATES-50 REF-BATES-50 N3.json']);
  const sheetThroats = await page.evaluate(() => pg.RM.instance.nozzles.map((n) => n.throat_d_m));
  names.forEach((name, i) => {
    const text = fs.readFileSync(path.join(plans, name), 'utf8');
    assert.ok(text.endsWith('}\n'));
    const plan = JSON.parse(text);
    assert.equal(plan.format, 'brennock.eb-test-plan');
    assert.equal(plan.campaign_id, 'CAMP-REF-BATES-50');
    assert.equal(plan.nozzle_id, `N${i + 1}`);
    assert.equal(plan.throat_d_m, sheetThroats[i]);
    assert.deepEqual(plan.channels.map((c) => c.kind), ['pressure_head']);
    assert.equal(plan.min_transducer_range_pa, 1.5 * plan.alarm_pressure_pa);
  });

  // Opened as the design on screen: an ordinary edit, which Undo takes back.
  const before = await page.evaluate(() => ({ name: pg.S.motor.name, undo: pg.S.undo.length }));
  await page.click('#rm-open-btn');
  if (await page.isVisible('#confirm-dialog')) await page.click('#confirm-buttons button:has-text("Don\'t save")');
  await waitForPage(page, 'the reference motor on screen', () => pg.S.motor.name.startsWith('REF-BATES-50 · '));
  const motor = await page.evaluate(() => ({ name: pg.S.motor.name, grains: pg.S.motor.grains.length, throat: pg.S.motor.nozzle.throat_d, dirty: pg.S.dirty, undo: pg.S.undo.length }));
  assert.equal(motor.name, 'REF-BATES-50 · Wimpy Red · N1');
  assert.equal(motor.grains, 2);
  assert.equal(motor.throat, sheetThroats[0]);
  assert.equal(motor.dirty, true);
  assert.equal(motor.undo, before.undo + 1);
  assert.match(await page.textContent('#rm-msg'), /^Loaded REF-BATES-50 N1 as the design on screen\. The gaps between segments are not in Ketterly's motor model, so the stack is 2 grains of propellant with no spacer\.$/);
  await page.evaluate(() => pg.undo());
  assert.equal(await page.evaluate(() => pg.S.motor.name), before.name);

  // Compare models predicts the design on screen with every method that runs.
  await page.click('#rm-compare-btn');
  await waitForPage(page, 'the comparison drawn', () => pg.RM.compare !== null && !pg.RM.msg.startsWith('Predicting'));
  const compare = await page.textContent('#rm-compare');
  assert.match(compare, /^The models disagree by \d+\.\d percentage points on the ignition pressure\./);
  assert.match(compare, /No erosive model/);
  const rows = await page.evaluate(() => pg.RM.compare.models.length + pg.RM.compare.refused.length);
  assert.ok(rows >= 5, String(rows));
  assert.ok(await page.evaluate(() => pg.RM.compare.models.length) >= 1);
});

test('values typed while a sizing runs are kept, and sized and kept once it ends', async () => {
  const { page, session } = file;
  await waitForPage(page, 'no sizing running', () => pg.RM.instance && !pg.RM.busy);
  // The sizing of the first value is held until the second has been typed.
  let reached;
  const asked = new Promise((resolve) => { reached = resolve; });
  let held = null;
  await page.route('**/invoke/reference_instance', (route) => { held = route; reached(); }, { times: 1 });
  await page.fill('#rm-hw-rating', '500');
  await page.dispatchEvent('#rm-hw-rating', 'change');
  await asked;
  assert.equal(await page.evaluate(() => pg.RM.busy), true);
  await page.fill('#rm-hw-od', '1.75');
  await page.dispatchEvent('#rm-hw-od', 'change');
  await held.continue();
  const od = 1.75 * 0.0254;
  await waitForPage(page, 'both typed values sized', (m) => !pg.RM.busy && pg.RM.instance &&
    Math.abs(pg.RM.hardware.grain_od_m - m) < 1e-12 && Math.abs(pg.RM.hardware.case_rating_pa - 500 * pg.PSI_PA) < 1e-6, od);
  assert.equal(await page.inputValue('#rm-hw-od'), '1.75');
  assert.equal(await page.inputValue('#rm-hw-rating'), '500');
  assert.ok(Math.abs(await page.evaluate(() => pg.RM.instance.grain_od_m) - od) < 1e-12);
  const profile = () => {
    const found = filesNamed(path.join(session.program.home, '.local', 'share'), 'reference-hardware.json');
    return found.length === 1 ? JSON.parse(fs.readFileSync(found[0], 'utf8')).hardware : null;
  };
  await waitUntil('the profile kept with both values', () => {
    const hw = profile();
    return hw && Math.abs(hw.grain_od_m - od) < 1e-12;
  });
  assert.ok(Math.abs(profile().case_rating_pa - 500 * 6894.757293168) < 1e-6);
  assert.equal(profile().placeholder, false);
});
