// The commands one edit on the Design page sends, as the program receives
// them: a box of the nozzle sends its simulation alone; a grain's box its
// simulation and the 3D model, and undo, redo and the view buttons the model
// of the grains now on screen. Undo and redo re-ask only what the step
// undone can change: the propellant's link and checklist for a propellant,
// on its page too, where the library is read only as the page opens, and so
// does an edit of the propellant on its page.
// The shared folder (Wendle's cases and its side) is read once when the
// design's case link changes or another design comes in, and never for an
// edit, an undo or a unit change: with a Wendle suggestion waiting, a grain's
// diameter asks again only for the suggestions, judged against it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sessionPerFile, waitForPage } from './harness.mjs';
import { openTemplate, waitForDesign, waitForResults } from './design-page.mjs';
import { commandsOf, waitForQuiet, watchCommands } from './sent-commands.mjs';

const CASE_A = 'wcc_aaaaaaaaaaaaaaaaaaaaaaaa';
const FOLDER = ['cases_list', 'wendle_state', 'case_suggestions', 'case_request_waiting'];

const file = sessionPerFile({
  ready: async ({ page, session }) => {
    const cases = path.join(session.program.documents, 'Brennock', 'Cases');
    fs.mkdirSync(cases, { recursive: true });
    fs.writeFileSync(path.join(cases, CASE_A + '.wndl'), JSON.stringify({
      format: 'brennock.wendle.design', version: 1, saved_utc: '2026-03-01T10:00:00Z', case: { id: CASE_A, revision: 3, name: 'Alpha tube' },
      interface: { pressure_basis: 'gauge', proof_tested: true, meop: 8000000, bore_d: 0.2, grain_length: 2 },
    }));
    await waitForDesign(page, 'BATES stack');
    await waitForResults(page);
    await waitForPage(page, 'the model drawn', () => document.getElementById('viewer-msg').textContent.startsWith('Drag to turn'));
    await page.evaluate(watchCommands);
    await waitForQuiet(page);
    // The throat used as typed, and the design changed once already, so that
    // no edit below also tells the program of unsaved changes (set_dirty).
    if (await page.$eval('#noz-throat', (box) => box.disabled)) await page.selectOption('#noz-sizing', 'fixed');
    await typeInto(page, '#noz-exit', '5');
    await waitForQuiet(page);
  },
});

async function typeInto(page, selector, key) {
  await page.focus(selector);
  await page.keyboard.press('End');
  await page.keyboard.press(key);
}

test('an edit sends its simulation, and the model only when the grains or the view changed', async () => {
  const { page, session } = file;
  const throat = '#noz-throat';
  const core = '#grain-list input[aria-label="Core diameter"]';
  const rows = [
    ['a throat keystroke', () => typeInto(page, throat, '5'), ['simulate']],
    ['a throat keystroke back', () => typeInto(page, throat, 'Backspace'), ['simulate']],
    ['the exit diameter', () => typeInto(page, '#noz-exit', '5'), ['simulate']],
    ['a core diameter keystroke', () => typeInto(page, core, '6'), ['preview_meshes', 'simulate']],
    ['undo', () => page.click('#btn-undo'), ['preview_meshes', 'simulate']],
    ['redo', () => page.click('#btn-redo'), ['preview_meshes', 'simulate']],
    ['the Mandrel view', () => page.click('#view-mode button[data-mode="mandrel"]'), ['preview_meshes']],
    ['a throat keystroke in the Mandrel view', () => typeInto(page, throat, '5'), ['simulate']],
    ['the Grain view', () => page.click('#view-mode button[data-mode="grain"]'), ['preview_meshes']],
  ];
  for (const [what, act, sent] of rows) {
    assert.deepEqual(await commandsOf(page, act), sent, what);
    if (!sent.includes('preview_meshes')) continue;
    // The model asked for is that of the grains on screen, in the view chosen.
    const asked = await page.evaluate(() => ({ grains: window.__commands.meshes.at(-1).grains, now: JSON.stringify(pg.S.motor.grains) }));
    assert.equal(asked.grains, asked.now, what);
  }
  assert.deepEqual(await page.evaluate(() => window.__commands.meshes.slice(-2).map((m) => m.mode)), ['mandrel', 'grain']);
  session.assertNoProblems();
});

test('undo and redo re-ask only what the step undone can change, and a unit change reads no folder', async () => {
  const { page, session } = file;
  const nav = (view) => () => page.click(`nav.side button.nav[data-view="${view}"]`);
  const undo = () => page.keyboard.press('Control+z');
  const redo = () => page.keyboard.press('Control+y');
  // A propellant changed on its page, and back on the Design page once the
  // engine has brought its laws in line.
  const propellantEdit = async () => {
    await nav('propellant')();
    const density = Number(await page.inputValue('#prop-density'));
    await page.fill('#prop-density', String(Number((1.1 * density).toFixed(4))));
    await waitForPage(page, 'the laws brought in line', () => window.__commands.sent.includes('propellant_edited') && window.__commands.open === 0);
    await nav('design')();
  };
  // One keystroke in a propellant box on its page, and the laws brought in line after it.
  const propellantKeystroke = async () => {
    const from = await page.evaluate(() => window.__commands.sent.length);
    await typeInto(page, '#prop-density', '1');
    await waitForPage(page, 'the laws brought in line', (n) => window.__commands.sent.slice(n).includes('propellant_edited') && window.__commands.open === 0, from);
  };
  const sameUnits = await page.inputValue('#unit-system');
  const otherUnits = sameUnits === 'si' ? 'imperial' : 'si';
  const ofPropellant = ['erosive_inputs', 'propellant_link', 'simulate'];
  const rows = [
    ['a throat keystroke', () => typeInto(page, '#noz-throat', '5'), ['simulate']],
    ['its undo', undo, ['simulate']],
    ['its redo', redo, ['simulate']],
    ['a core diameter keystroke', () => typeInto(page, '#grain-list input[aria-label="Core diameter"]', '6'), ['preview_meshes', 'simulate']],
    ['its undo', undo, ['preview_meshes', 'simulate']],
    ['its redo', redo, ['preview_meshes', 'simulate']],
    ['the Export page opened', nav('export'), ['case_suggestions', 'cases_list', 'flight_state', 'mandrel_plan', 'skarrow_accepts', 'wendle_state']],
    // The reference motors' build sheet is written in the user's units.
    ['a unit change on the Export page', () => page.selectOption('#unit-system', otherUnits), ['reference_build_sheet', 'reference_instance']],
    ['the unit change back', () => page.selectOption('#unit-system', sameUnits), ['reference_build_sheet', 'reference_instance']],
    // Taking the core diameter back and forth again: the mandrels' plan follows the grains.
    ['an undo on the Export page', undo, ['flight_state', 'mandrel_plan', 'simulate']],
    ['a redo on the Export page', redo, ['flight_state', 'mandrel_plan', 'simulate']],
    ['back to the Design page', nav('design'), []],
    // Its page, opened for it, reads the library; the edit re-asks only what
    // depends on the propellant, never Ombrant's presence or replies.
    ['a propellant edited', propellantEdit, ['erosive_inputs', 'library_list', 'propellant_edited', 'propellant_link', 'simulate']],
    ['its undo', undo, ofPropellant],
    ['its redo', redo, ofPropellant],
    ['the Propellant page opened', nav('propellant'), ['library_list']],
    ['a propellant keystroke', propellantKeystroke, ['erosive_inputs', 'propellant_edited', 'propellant_link', 'simulate']],
    // Undone on its page, the propellant's library is drawn from the listing read when the page opened.
    ['its undo on the Propellant page', undo, ofPropellant],
    ['its redo on the Propellant page', redo, ofPropellant],
    ['another propellant keystroke', propellantKeystroke, ['erosive_inputs', 'propellant_edited', 'propellant_link', 'simulate']],
    ['back to the Design page', nav('design'), []],
  ];
  for (const [what, act, sent] of rows) assert.deepEqual(await commandsOf(page, act), sent, what);
  session.assertNoProblems();
});

test('Ctrl+Z in a text box takes back that box\'s own typing only, never the last typing in a number box', async () => {
  const { page, session } = file;
  const nav = (view) => page.click(`nav.side button.nav[data-view="${view}"]`);
  const retype = async (selector, text) => {
    await page.focus(selector);
    await page.keyboard.press('Control+a');
    await page.keyboard.type(text);
  };
  const undoIn = (selector) => async () => {
    await page.click(selector);
    await page.keyboard.press('Control+z');
  };
  // What a refused undo must leave as it was: the design, its undo points and the box's text.
  const standing = (box) => page.evaluate((id) => ({
    design: JSON.stringify(pg.S.motor), points: pg.S.undo.length, text: document.querySelector(id).value,
  }), box);
  const core = '#grain-list input[aria-label="Core diameter"]';
  const rows = [
    // view, number box, typed per unit system, the text box Ctrl+Z is pressed in
    ['design', core, { imperial: '1.25', si: '31.75' }, '#motor-name'],
    ['propellant', '#prop-density', { imperial: '0.06', si: '1.75' }, '#prop-name'],
  ];
  const units = await page.inputValue('#unit-system');
  for (const system of [units, units === 'si' ? 'imperial' : 'si']) {
    await page.selectOption('#unit-system', system);
    await waitForQuiet(page);
    for (const [view, box, typed, textBox] of rows) {
      await nav(view);
      await commandsOf(page, () => retype(box, typed[system]));
      const typedIn = await standing(box);
      assert.equal(typedIn.text, typed[system], `${box} in ${system}`);
      assert.deepEqual(await commandsOf(page, undoIn(textBox)), [], `Ctrl+Z in ${textBox} after ${box} in ${system}`);
      assert.deepEqual(await standing(box), typedIn, `Ctrl+Z in ${textBox} after ${box} in ${system}`);
    }
  }
  // The text box's own typing is still its own to take back, a keystroke
  // at a time; a Ctrl+Z more meets the number boxes' typing and is refused.
  await nav('design');
  const name = await page.inputValue('#motor-name');
  await page.focus('#motor-name');
  await page.keyboard.press('End');
  await page.keyboard.type(' mk2');
  await waitForPage(page, 'the name typed', (n) => pg.S.motor.name === n + ' mk2', name);
  for (let i = 0; i < 5; i++) await page.keyboard.press('Control+z');
  await waitForPage(page, 'the name\'s typing taken back', (n) => pg.S.motor.name === n, name);
  assert.equal(await page.inputValue('#motor-name'), name);
  await page.selectOption('#unit-system', units);
  await waitForQuiet(page);
  session.assertNoProblems();
});

test('a case linked or another design opened reads the shared folder once', async () => {
  const { page, session } = file;
  const folderReads = (sent) => FOLDER.map((name) => sent.filter((n) => n === name).length);
  await page.evaluate(() => pg.csRefresh());
  await waitForPage(page, 'the case in the list', () => document.querySelectorAll('#case-pick option').length === 2);
  await waitForQuiet(page);

  // Linking takes the case's rating as the limit: simulated again, and
  // checked against the case once as it is linked and once with the new simulation.
  const linked = await commandsOf(page, () => page.selectOption('#case-pick', { index: 1 }));
  assert.deepEqual(linked, ['case_suggestions', 'cases_list', 'check_case', 'check_case', 'simulate', 'wendle_state']);
  assert.equal(await page.evaluate(() => pg.S.motor.case.id), CASE_A);
  // With a case linked, a throat keystroke is checked against the case read last.
  assert.deepEqual(await commandsOf(page, () => typeInto(page, '#noz-throat', '5')), ['check_case', 'simulate']);

  const opened = await commandsOf(page, () => openTemplate(page, 'Taper + finocyl'));
  assert.deepEqual(folderReads(opened), [1, 1, 1, 0], `a template opened: ${opened.join(', ')}`);
  assert.equal(opened.filter((n) => n === 'preview_meshes').length, 1, `a template opened: ${opened.join(', ')}`);
  assert.equal(opened.filter((n) => n === 'simulate').length, 1, `a template opened: ${opened.join(', ')}`);
  // And the new design's edits read nothing of the folder; the first tells
  // the program of unsaved changes again.
  assert.deepEqual(await commandsOf(page, () => typeInto(page, '#noz-exit', '5')), ['set_dirty', 'simulate']);
  assert.deepEqual(await commandsOf(page, () => typeInto(page, '#noz-exit', 'Backspace')), ['simulate']);
  session.assertNoProblems();
});

test('with a Wendle suggestion waiting, a grain diameter edit asks again only for the suggestions judged against it', async () => {
  const { page, session } = file;
  const inbox = path.join(session.program.documents, 'Brennock', 'Inbox', 'Ketterly');
  fs.mkdirSync(inbox, { recursive: true });
  // For any design, so its grain OD is checked against the grains on screen.
  fs.writeFileSync(path.join(inbox, 'wnd_edits.json'), JSON.stringify({
    format: 'brennock.case-suggestion', version: 1, id: 'wnd_edits', case: { id: CASE_A, revision: 3, name: 'Alpha tube' },
    values: [{ key: 'grain_od', value: 0.03, unit: 'm', provenance: 'computed' }], created_utc: '2026-12-17T11:00:00Z',
  }));
  await page.evaluate(() => pg.csRefresh());
  await waitForPage(page, 'the suggestion on the card', () => document.querySelector('#case-requests .cr-suggestion[data-id="wnd_edits"]'));
  await waitForQuiet(page);
  const od = '#grain-list input[aria-label="Outside diameter"]';
  const ofGrains = ['case_suggestions', 'preview_meshes', 'simulate'];
  const rows = [
    ['a grain OD keystroke', () => typeInto(page, od, '5'), ofGrains],
    ['its undo', () => page.keyboard.press('Control+z'), ofGrains],
    ['its redo', () => page.keyboard.press('Control+y'), ofGrains],
    ['an exit diameter keystroke', () => typeInto(page, '#noz-exit', 'Backspace'), ['simulate']],
  ];
  for (const [what, act, sent] of rows) assert.deepEqual(await commandsOf(page, act), sent, what);
  // What the suggestion's check counts is that of the grains on screen.
  const shrinks = await page.evaluate(() => ({
    shown: pg.CR.suggestions.waiting.find((v) => v.id === 'wnd_edits').checks[0].shrinks,
    wider: pg.S.motor.grains.filter((g) => g.od > 0.03 * (1 + 1e-9)).length,
  }));
  assert.equal(shrinks.shown, shrinks.wider);
  // Linking a case still reads the whole folder again.
  await waitForPage(page, 'the case in the list', () => document.querySelectorAll('#case-pick option').length === 2);
  const linked = await commandsOf(page, () => page.selectOption('#case-pick', { index: 1 }));
  assert.deepEqual(FOLDER.map((name) => linked.filter((n) => n === name).length), [1, 1, 1, 0], linked.join(', '));
  session.assertNoProblems();
});
