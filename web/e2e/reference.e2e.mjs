// The reference test motors on the Burn page, against the program's own
// sizing: on the placeholder profile the motor is sized and nothing may be
// sent; once the user's own hardware is entered it is kept for the next
// start, the build sheet shows, the test plans are filed in the temporary
// Documents folder for Tamsel, the motor opens as the design on screen (on
// the placeholder it asks for the hardware first), and the models are compared.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sessionPerFile, waitForPage } from './harness.mjs';
import { openBurnPage } from './design-page.mjs';

const file = sessionPerFile({
  ready: async ({ page }) => {
    await openBurnPage(page);
    await page.evaluate(() => openBurnPartOf('rm-card'));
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

test('the reference panel sizes a motor on your hardware, shows its build sheet, files its test plans, opens it as a design and compares the models', async () => {
  const { page, session } = file;
  const { program } = session;
  await waitForPage(page, 'the base-rate motor sized on the placeholder', () => RM.instance && !RM.busy && RM.instance.design_id === 'REF-BATES-50');
  assert.equal(await page.isVisible('#rm-placeholder'), true);
  assert.equal(await page.isDisabled('#rm-save-btn'), true);
  assert.match(await page.textContent('#rm-check'), /^This design cannot be sent to a test stand yet — 1 thing to fix\.The hardware profile is still Ketterly's placeholder/);
  assert.equal(await page.$$eval('#rm-nozzles tbody tr:not(.rm-ignition):not(.rm-nozzle-blockers)', (rows) => rows.length), 3);
  // Opening it as a design waits for the user's own hardware, and says so.
  const untouched = await page.evaluate(() => S.motor.name);
  await page.click('#rm-open-btn');
  await waitForPage(page, 'the placeholder refusal said', () => RM.msg.startsWith('Enter your own hardware'));
  assert.equal(await page.isVisible('#confirm-dialog'), false);
  assert.equal(await page.evaluate(() => S.motor.name), untouched);

  // The user's own case: a real change of one box makes the profile theirs.
  await page.fill('#rm-hw-rating', await page.evaluate(() => String(toDisp('pressure', 12e6))));
  await page.dispatchEvent('#rm-hw-rating', 'change');
  await waitForPage(page, 'the motor sized on the user\'s hardware', () => RM.instance && !RM.busy && RM.hardware.placeholder === false);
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

  // The build sheet opens under the nozzles.
  await page.click('#rm-sheet-btn');
  assert.equal(await page.$eval('#rm-sheet', (d) => d.open), true);
  assert.match(await page.textContent('#rm-sheet'), /Cast 2 segments, 90\.0 mm long, 50\.0 mm OD, on a 30\.0 mm mandrel\./);
  assert.match(await page.textContent('#rm-sheet'), /Drill the throats: N1 at .+ mm, N2 at .+ mm, N3 at .+ mm\./);

  // One plan per nozzle, into the temporary Documents folder.
  await page.click('#rm-save-btn');
  await waitForPage(page, 'the plans saved', () => RM.msg.startsWith('Saved '));
  const plans = path.join(program.documents, 'Brennock', 'Test plans');
  assert.equal(await page.textContent('#rm-msg'), `Saved 3 test plans in ${plans}. Open Tamsel and pick REF-BATES-50 on its test setup page.`);
  const names = fs.readdirSync(plans).sort();
  assert.deepEqual(names, ['CAMP-REF-BATES-50 REF-BATES-50 N1.json', 'CAMP-REF-BATES-50 REF-BATES-50 N2.json', 'CAMP-REF-BATES-50 REF-BATES-50 N3.json']);
  const sheetThroats = await page.evaluate(() => RM.instance.nozzles.map((n) => n.throat_d_m));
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
  const before = await page.evaluate(() => ({ name: S.motor.name, undo: S.undo.length }));
  await page.click('#rm-open-btn');
  if (await page.isVisible('#confirm-dialog')) await page.click('#confirm-buttons button:has-text("Don\'t save")');
  await waitForPage(page, 'the reference motor on screen', () => S.motor.name.startsWith('REF-BATES-50 · '));
  const motor = await page.evaluate(() => ({ name: S.motor.name, grains: S.motor.grains.length, throat: S.motor.nozzle.throat_d, dirty: S.dirty, undo: S.undo.length }));
  assert.equal(motor.name, 'REF-BATES-50 · Wimpy Red · N1');
  assert.equal(motor.grains, 2);
  assert.equal(motor.throat, sheetThroats[0]);
  assert.equal(motor.dirty, true);
  assert.equal(motor.undo, before.undo + 1);
  assert.match(await page.textContent('#rm-msg'), /^Loaded REF-BATES-50 N1 as the design on screen\. The gaps between segments are not in Ketterly's motor model, so the stack is 2 grains of propellant with no spacer\.$/);
  await page.evaluate(() => undo());
  assert.equal(await page.evaluate(() => S.motor.name), before.name);

  // Compare models predicts the design on screen with every method that runs.
  await page.click('#rm-compare-btn');
  await waitForPage(page, 'the comparison drawn', () => RM.compare !== null && !RM.msg.startsWith('Predicting'));
  const compare = await page.textContent('#rm-compare');
  assert.match(compare, /^The models disagree by \d+\.\d percentage points on the ignition pressure\./);
  assert.match(compare, /No erosive model/);
  const rows = await page.evaluate(() => RM.compare.models.length + RM.compare.refused.length);
  assert.ok(rows >= 5, String(rows));
  assert.ok(await page.evaluate(() => RM.compare.models.length) >= 1);
});
