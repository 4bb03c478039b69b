// The commands one edit on the Design page sends, as the program receives
// them: a box of the nozzle sends its simulation alone; a grain's box its
// simulation and the 3D model, and undo, redo and the view buttons the model
// of the grains now on screen. Undo and redo re-ask only what the step
// undone can change: the propellant's link and checklist for a propellant,
// and so does an edit of the propellant on its page.
// The shared folder (Wendle's cases and its side) is read once when the
// design's case link changes or another design comes in, and never for an
// edit, an undo or a unit change.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sessionPerFile, waitForPage } from './harness.mjs';
import { openTemplate, waitForDesign, waitForResults } from './design-page.mjs';

const CASE_A = 'wcc_aaaaaaaaaaaaaaaaaaaaaaaa';
const FOLDER = ['cases_list', 'wendle_state', 'case_suggestions', 'case_request_waiting'];

// Every command the page sends from now on, by name, and how many are still
// waiting for their answer; the grains and mode of each model asked for; the
// newest simulation whose answer the page's parts have heard.
function watchCommands() {
  const seen = { sent: [], open: 0, meshes: [], heard: pg.S.seq };
  window.__commands = seen;
  // Heard last: the parts hear a moment in their order, and this one is not among them.
  pg.registerPart('edit-commands-test', { simulated: () => { seen.heard = pg.S.seq; } });
  const open = XMLHttpRequest.prototype.open;
  const send = XMLHttpRequest.prototype.send;
  XMLHttpRequest.prototype.open = function (method, url, ...rest) {
    const match = /\/invoke\/([^?]+)$/.exec(url);
    this.command = match ? decodeURIComponent(match[1]) : null;
    return open.call(this, method, url, ...rest);
  };
  XMLHttpRequest.prototype.send = function (body) {
    if (this.command) {
      seen.sent.push(this.command);
      seen.open += 1;
      this.addEventListener('loadend', () => { seen.open -= 1; }, { once: true });
      if (this.command === 'preview_meshes') {
        const args = JSON.parse(body);
        seen.meshes.push({ grains: JSON.stringify(args.motor.grains), mode: args.mode });
      }
    }
    return send.call(this, body);
  };
}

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

// Nothing more to come of the last edit: its simulation answered, drawn and
// heard by every part, the model asked for or let be (or owed while the
// Design page is not in view), the Case card, the Ombrant link and the
// erosive checklist done, every command answered.
async function waitForQuiet(page) {
  await waitForResults(page);
  await waitForPage(page, 'the page done with the edit', () => !pg.S.simPending && window.__commands.heard === pg.S.seq &&
    pg.MV.timer === null && (!pg.MV.owed || !pg.MV.onScreen) && !pg.CS.busy && !pg.LK.busy && pg.EI.timer === null && !pg.EI.busy &&
    window.__commands.open === 0);
}

// The names of the commands `act` sends, in order of name.
async function commandsOf(page, act) {
  const from = await page.evaluate(() => window.__commands.sent.length);
  await act();
  await waitForQuiet(page);
  return page.evaluate((n) => window.__commands.sent.slice(n).sort(), from);
}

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
    ['another propellant keystroke', propellantKeystroke, ['erosive_inputs', 'propellant_edited', 'propellant_link', 'simulate']],
    ['back to the Design page', nav('design'), []],
  ];
  for (const [what, act, sent] of rows) assert.deepEqual(await commandsOf(page, act), sent, what);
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
