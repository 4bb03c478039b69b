// A reference motor opened as a design over a saved design, as a new user
// does it by habit: the reference motor is a new design with no file, so
// Ctrl+S asks where it goes and the saved design's file keeps its revisions;
// Undo brings the saved design back with its file and id, and Redo the
// reference motor, unsaved again. The file dialogs are answered from the
// program's answer queue; the files are checked on the disk.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sessionPerFile, waitForPage, waitUntil } from './harness.mjs';
import { waitForDesign, waitForResults } from './design-page.mjs';

const file = sessionPerFile({
  ready: async ({ page }) => {
    await waitForDesign(page, 'BATES stack');
    await waitForResults(page);
  },
});

const CORE = '#grain-list input[aria-label="Core diameter"]';

async function typeCore(page, text) {
  await page.click('nav.side button.nav[data-view="design"]');
  await page.focus(CORE);
  await page.keyboard.press('Control+a');
  await page.keyboard.type(text);
  await waitForPage(page, `the core typed as ${text}`, (t) => pg.S.dirty && Math.abs(pg.S.motor.grains[0].sections[0].start.core_d - Number(t) * 0.0254) < 1e-9, text);
}

// Ctrl+S, and the design saved into `file` as `revision`.
async function saveInto(page, file, revision) {
  await page.keyboard.press('Control+s');
  await waitForPage(page, `the design saved into ${path.basename(file)} as revision ${revision}`, ([f, r]) =>
    !pg.S.dirty && pg.S.path === f && pg.S.motor.revision === r, [file, revision]);
}

// What the page holds of the document on screen.
function onScreen(page) {
  return page.evaluate(() => ({ name: pg.S.motor.name, path: pg.S.path, id: pg.S.motor.id, dirty: pg.S.dirty }));
}

const startStep = (page) => page.textContent('#start-template');

test('a reference motor opened over a saved design is a new design: Save asks where, and Undo brings the saved one back with its file', async () => {
  const { page, session } = file;
  const { program } = session;
  const mine = path.join(program.motors, 'mine.kty');
  const ref = path.join(program.motors, 'ref.kty');
  fs.mkdirSync(program.motors, { recursive: true });

  // The BATES template saved as mine.kty, and a second revision of it.
  program.answerDialogs(mine);
  await page.click('#btn-save-menu');
  await page.click('#btn-save-as');
  await waitForPage(page, 'the design saved as mine.kty', (f) => !pg.S.dirty && pg.S.path === f, mine);
  await typeCore(page, '1.25');
  await saveInto(page, mine, 2);
  assert.equal(program.dialogAnswersLeft(), 0);
  const saved = fs.readFileSync(mine, 'utf8');
  const savedDesign = JSON.parse(saved).motor;
  assert.equal(savedDesign.revision, 2);
  const id = savedDesign.id;
  const bates = { name: 'BATES stack', path: mine, id, dirty: true };

  // Burn → Reference test motors → Open as a design: the design was saved, so nothing is asked.
  await page.click('nav.side button.nav[data-view="burn"]');
  await waitForPage(page, 'the Burn page with its parts', () => !document.getElementById('burn-parts').hidden);
  await page.evaluate(() => pg.openBurnPartOf('rm-card'));
  await waitForPage(page, 'the base-rate motor sized', () => pg.RM.instance && !pg.RM.busy && pg.RM.instance.design_id === 'REF-BATES-50');
  await page.click('#rm-open-btn');
  await waitForPage(page, 'the reference motor on screen', () => pg.S.motor.name.startsWith('REF-BATES-50 · '));
  assert.equal(await page.evaluate(() => document.getElementById('confirm-dialog').open), false);
  const refName = (await onScreen(page)).name;
  const fresh = { name: refName, path: null, id: undefined, dirty: true };
  assert.deepEqual(await onScreen(page), fresh);
  // The newcomer card does not call it a template.
  assert.equal(await startStep(page), `Start from a template with New…; the design on screen, ${refName}, uses Wimpy Red, a real propellant.`);

  // Ctrl+S asks where the new design goes; cancelled, nothing is written.
  program.answerDialogs('');
  await page.keyboard.press('Control+s');
  await waitUntil('the save to ask for a file', () => program.dialogAnswersLeft() === 0);

  // Undo brings the saved design back with its file and id; Redo the reference motor, unsaved again.
  await page.keyboard.press('Control+z');
  await waitForPage(page, 'the saved design back', () => pg.S.motor.name === 'BATES stack');
  assert.deepEqual(await onScreen(page), bates);
  assert.equal(await startStep(page), 'Start from a template with New…; this BATES stack uses Wimpy Red, a real propellant.');
  await page.keyboard.press('Control+y');
  await waitForPage(page, 'the reference motor back', () => pg.S.motor.name.startsWith('REF-BATES-50 · '));
  assert.deepEqual(await onScreen(page), fresh);

  // Saved, it goes into a file of its own as a design of its own.
  program.answerDialogs(ref);
  await saveInto(page, ref, 1);
  assert.equal(program.dialogAnswersLeft(), 0);
  const refDesign = JSON.parse(fs.readFileSync(ref, 'utf8')).motor;
  assert.equal(refDesign.name, refName);
  assert.match(refDesign.id, /^ktd_[0-9a-f]{24}$/);
  assert.notEqual(refDesign.id, id);
  assert.equal(fs.readFileSync(mine, 'utf8'), saved, 'mine.kty is untouched');
  // Nothing filed under the saved design's id holds the reference motor.
  const loads = path.join(program.documents, 'Brennock', 'CaseLoads', id + '.json');
  await waitUntil('the reference motor\'s case loads written', () => fs.existsSync(path.join(program.documents, 'Brennock', 'CaseLoads', refDesign.id + '.json')));
  if (fs.existsSync(loads)) assert.doesNotMatch(fs.readFileSync(loads, 'utf8'), /REF-BATES-50/);

  // Undo again, one more edit, and Ctrl+S writes the saved design's next revision into its own file, asking nothing.
  await page.keyboard.press('Control+z');
  await waitForPage(page, 'the saved design back', () => pg.S.motor.name === 'BATES stack');
  assert.deepEqual(await onScreen(page), bates);
  await typeCore(page, '1.3');
  await saveInto(page, mine, 3);
  const again = JSON.parse(fs.readFileSync(mine, 'utf8')).motor;
  assert.deepEqual([again.name, again.id, again.revision], ['BATES stack', id, 3]);
  assert.ok(Math.abs(again.grains[0].sections[0].start.core_d - 1.3 * 0.0254) < 1e-9);
  assert.equal(JSON.parse(fs.readFileSync(ref, 'utf8')).motor.revision, 1, 'ref.kty is untouched');
  session.assertNoProblems();
});
