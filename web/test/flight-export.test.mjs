// The Export page's thrust-curve card in jsdom: the boxes kept with the
// design, each value's source as the engine resolves it, what Skarrow
// already has, and the flight motor written to a file, into Skarrow's folder
// and again after a save.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { loadPage, plain, webDir } from './page.mjs';
import { motor, grain, fire } from './design-cards.mjs';
import { fakeClock, settle } from './fake-clock.mjs';

const SCRIPTS = ['units.js', 'format.js', 'base.js', 'design-state.js', 'chart.js', 'steps.js', 'step-words.js', 'shell.js',
  'model-view.js', 'core-shapes.js', 'grain-kinds.js', 'grains.js', 'nozzle-limits.js', 'file-faults.js', 'results.js', 'files.js', 'export-files.js', 'flight-export.js',
  'wendle-state.js', 'case-requests.js', 'case-card.js', 'ombrant-state.js', 'ombrant-link.js', 'prediction-state.js', 'eb-prediction.js'];

const mm = 0.001;
const ID = 'ktd_0123456789abcdef01234567';

// What flight_state answers for a two-grain motor with nothing typed.
function estimates(extra = {}) {
  return {
    diameter: { value: 0.056, source: 'estimate' },
    length: { value: 0.25, source: 'estimate' },
    loaded_mass: { value: 1.44, source: 'estimate' },
    case: null, case_unread: null, curve: 'standard', erosive_method: null, last: null, behind: false,
    ...extra,
  };
}

// The Export page with `m` on screen and a simulation of 0.8 kg of propellant.
async function flightPage(m, { units = 'si', answers = {} } = {}) {
  const html = fs.readFileSync(path.join(webDir, 'index.html'), 'utf8');
  const calls = [];
  const bridge = {
    invoke: async (name, args) => {
      calls.push([name, JSON.parse(JSON.stringify(args))]);
      const answer = typeof answers[name] === 'function' ? answers[name](args) : answers[name];
      if (answer instanceof Error) throw answer.message;
      return answer === undefined ? null : answer;
    },
    listen: () => () => {},
  };
  const page = loadPage(SCRIPTS, { html, storage: { 'ketterly-units': units }, bridge });
  if (page.document.readyState === 'loading') {
    await new Promise((resolve) => page.document.addEventListener('DOMContentLoaded', resolve));
  }
  page.get('TIMERS').clock = fakeClock();
  page.get('tellParts')('bind');
  page.get('load')(m, null);
  page.get('S').sim = { summary: { propellant_mass: 0.8, designation: 'H100' }, steps: [] };
  page.get('showView')('export');
  await settle();
  page.calls = calls;
  page.$ = (id) => page.document.getElementById(id);
  page.sent = (name) => calls.filter(([n]) => n === name).map(([, args]) => args);
  page.enter = async (id, value) => {
    page.$(id).value = value;
    fire(page, page.$(id), 'change');
    await settle();
  };
  return page;
}

function bates() {
  return motor([grain(50 * mm, 100 * mm), grain(50 * mm, 100 * mm)]);
}

test('typed values are kept with the design in SI; P, an empty box and a cleared box remove their field', async () => {
  const page = await flightPage(bates(), { units: 'imperial', answers: { flight_state: estimates() } });
  const S = page.get('S');
  await page.enter('eng-dia', '2.5');
  await page.enter('eng-len', '12');
  await page.enter('eng-mass', '3');
  await page.enter('eng-name', '  H128 ');
  await page.enter('eng-delays', ' 6-8-10 ');
  await page.enter('eng-curve', 'erosive');
  const fx = plain(S.motor.flight_export);
  assert.ok(Math.abs(fx.diameter - 0.0635) < 1e-12 && Math.abs(fx.length - 0.3048) < 1e-12);
  assert.ok(Math.abs(fx.loaded_mass - 3 * 0.45359237) < 1e-12);
  assert.deepEqual([fx.designation, fx.delays, fx.curve], ['H128', '6-8-10', 'erosive']);
  assert.equal(S.dirty, true);
  // The engine is asked again with what was typed.
  assert.equal(page.sent('flight_state').at(-1).motor.flight_export.designation, 'H128');

  await page.enter('eng-delays', 'p');
  await page.enter('eng-mass', '');
  assert.equal(S.motor.flight_export.delays, undefined);
  assert.equal(S.motor.flight_export.loaded_mass, undefined);
  page.get('fxFill')();
  assert.equal(page.$('eng-delays').value, 'P');
  assert.equal(page.$('eng-dia').value, '2.5');

  for (const id of ['eng-dia', 'eng-len', 'eng-name', 'eng-curve']) await page.enter(id, '');
  assert.deepEqual(Object.keys(plain(S.motor.flight_export)), ['curve']);
});

test('the engine\'s values are the placeholders and the estimates and the case are named with their source', async () => {
  const state = estimates({ diameter: { value: 0.075, source: 'typed' }, loaded_mass: { value: 2.0, source: 'case' }, case: 'Tube (revision 2)' });
  const m = bates();
  m.case = { id: 'wcc_0123456789abcdef01234567', revision: 2, name: 'Tube' };
  const page = await flightPage(m, { answers: { flight_state: state } });
  assert.deepEqual(page.sent('flight_state')[0].propellantMass, 0.8);
  assert.equal(page.$('eng-dia').placeholder, '75');
  assert.equal(page.$('eng-len').placeholder, '250');
  assert.equal(page.$('eng-mass').placeholder, '2');
  assert.equal(page.$('eng-sources').textContent,
    'From Tube: loaded mass 2 kg. Ketterly\'s estimate, not measured: motor length 250 mm. Type the real value; until then the file says it is an estimate and Skarrow marks it.');
  assert.equal(page.$('eng-sources').hidden, false);

  const only = await flightPage(bates(), { answers: { flight_state: estimates() } });
  assert.equal(only.$('eng-sources').textContent,
    'Ketterly\'s estimates, not measured: loaded mass 1.44 kg, motor diameter 56 mm and motor length 250 mm. Type the real values; until then the file says they are estimates and Skarrow marks them.');
});

test('a linked case whose file could not be read is said to be so before the estimates', async () => {
  const m = bates();
  m.case = { id: 'wcc_0123456789abcdef01234567', revision: 2, name: 'Tube' };
  const unread = 'Ketterly could not read the linked case\'s file /home/u/Documents/Brennock/Cases/wcc_0123456789abcdef01234567.wndl. It is not valid JSON: it ends before its JSON does (line 1, column 2).';
  const page = await flightPage(m, { answers: { flight_state: estimates({ case_unread: unread }) } });
  assert.equal(page.$('eng-sources').textContent,
    unread + ' Ketterly\'s estimates, not measured: loaded mass 1.44 kg, motor diameter 56 mm and motor length 250 mm. Type the real values; until then the file says they are estimates and Skarrow marks them.');
});

test('what Skarrow has, and what sending now would change', async () => {
  const m = { ...bates(), id: ID, revision: 5 };
  const last = { curve: 'standard', method: null, params: null, revision: 4, written_utc: '2026-03-01T12:00:00Z', generator: 'Ketterly 0.34.0', inputs_sha256: null, estimated: [] };
  const page = await flightPage(m, { answers: { skarrow_accepts: true, flight_state: estimates({ last, behind: true, erosive_method: 'M-TL' }) } });
  const text = page.$('eng-last').textContent;
  assert.match(text, /^Skarrow has revision 4 of this motor, sent .+ with the standard simulation\. The design is now revision 5: saving it sends the motor again, with the same curve\.$/);
  await page.enter('eng-curve', 'erosive');
  assert.match(page.$('eng-last').textContent, / Sending now replaces it with the erosive prediction \(M-TL\)\.$/);

  // The hand-off line, only while Skarrow reads flight motors.
  const line = page.$('bk-skarrow');
  assert.equal(line.querySelector('button').textContent, 'Send to Skarrow');
  // The design was changed by choosing the curve: nothing can be sent until it is saved.
  assert.equal(line.querySelector('button').disabled, true);
  assert.equal(line.querySelector('.bk-state').textContent, 'Save your changes first, so the motor Skarrow gets is the saved revision.');

  const absent = await flightPage(m, { answers: { skarrow_accepts: false, flight_state: estimates() } });
  assert.equal(absent.$('bk-skarrow'), null);
  assert.deepEqual([...absent.document.querySelectorAll('#bk-export-buttons .bk-line')].map((n) => n.id), ['bk-library', 'bk-prediction', 'bk-test-plans', 'cr-export-line', 'bk-ombrant']);
  assert.equal(absent.$('bk-library').querySelector('.bk-state.ok').textContent, 'Saved as revision 5.');
  assert.equal(absent.$('bk-prediction').querySelector('.bk-state').textContent, 'Run an erosive prediction on the Burn page first; this saves it for Tamsel.');
  assert.ok(absent.$('bk-prediction').querySelector('button').disabled);
  // Nothing from the Burn page's firings to offer Ombrant.
  assert.equal(absent.$('bk-ombrant').querySelector('.bk-state.blocked').textContent, 'Calibrate or validate from your firings on the Burn page first. Needs Ombrant 0.66 or later, opened once.');
  assert.ok(absent.$('bk-ombrant').querySelector('button').disabled);
  assert.equal(absent.$('eng-last').hidden, true);
});

test('a copy a newer Ketterly wrote is said to stay as it is, on a save and on a send', async () => {
  const m = { ...bates(), id: ID, revision: 5 };
  const last = { curve: 'standard', method: null, params: null, revision: 4, written_utc: '2026-03-01T12:00:00Z', generator: 'Ketterly 0.35.0', inputs_sha256: null, estimated: [] };
  const page = await flightPage(m, { answers: { skarrow_accepts: true, flight_state: estimates({ last, behind: true, newer_version: 99 }) } });
  assert.match(page.$('eng-last').textContent, /^Skarrow has revision 4 of this motor, sent .+ with the standard simulation\. The design is now revision 5\. A newer Ketterly wrote that copy \(flight motor version 99\), so this one leaves it as it is: saving the design does not send it again, and neither does sending it from here\. Update Ketterly, or remove that file to send this motor again\.$/);
  const line = page.$('bk-skarrow');
  assert.equal(line.querySelector('button').disabled, true);
  assert.equal(line.querySelector('.bk-state.blocked').textContent,
    'Skarrow has revision 4; the design is now revision 5. A newer Ketterly wrote that copy (flight motor version 99), so this one leaves it as it is: saving the design does not send it again. Update Ketterly, or remove that file to send this motor again.');
  assert.doesNotMatch(page.$('view-export').textContent, /sends (it|the motor) again/);
  await page.enter('eng-curve', 'erosive');
  assert.match(page.$('bk-library').textContent, /Saving sends the change on to Tamsel and Wendle; Skarrow's copy, from a newer Ketterly, stays as it is\.$/);
  assert.doesNotMatch(page.$('eng-last').textContent, /Sending now replaces it/);
});

test('Save .bkmotor waits for a saved design and writes the flight motor where the user picks', async () => {
  const unsaved = await flightPage(bates(), { answers: { flight_state: estimates() } });
  const save = unsaved.$('bkmotor-save');
  assert.equal(save.disabled, true);
  assert.equal(save.title, 'Save the design first. Skarrow keeps track of a motor by the saved design\'s id and revision.');

  const answer = { path: '/home/u/Motor.bkmotor', shared: false, sent: null, notes: ['The linked case is not in Documents/Brennock/Cases on this computer, so its mass, length and centre of mass were not used.'] };
  const page = await flightPage({ ...bates(), id: ID, revision: 2 }, { answers: { flight_state: estimates(), export_skarrow: answer } });
  assert.equal(page.$('bkmotor-save').disabled, false);
  page.$('bkmotor-save').dispatchEvent(new page.window.MouseEvent('click', { bubbles: true }));
  await settle();
  const sent = page.sent('export_skarrow');
  assert.equal(sent.length, 1);
  assert.deepEqual([sent[0].to, sent[0].curve, sent[0].erosive, sent[0].path, sent[0].units], ['file', 'standard', null, null, 'si']);
  assert.equal(sent[0].motor.id, ID);
  const note = page.$('export-note').textContent;
  assert.match(note, /^Saved \/home\/u\/Motor\.bkmotor/);
  assert.match(note, /In Skarrow, open it with Motors → Load motor file…\./);
  assert.match(note, /The linked case is not in/);
  assert.equal(page.sent('flight_state').length >= 2, true, 'asked again after writing');
});

test('after a save a copy in Skarrow\'s folder is sent again, and the status line says what happened', async () => {
  const report = { updated: true, failed: false, message: 'Skarrow\'s copy of this motor was updated: revision 3 with the standard simulation.', sent: null, notes: ['An advisory.'] };
  const page = await flightPage({ ...bates(), id: ID, revision: 3 }, { answers: { flight_state: estimates(), resend_skarrow: report } });
  page.$('status').textContent = 'Saved.';
  page.get('tellParts')('saved');
  await settle();
  assert.equal(page.sent('resend_skarrow').length, 1);
  assert.equal(page.sent('resend_skarrow')[0].units, 'si', 'its sentences come back in the page\'s units');
  assert.equal(page.$('status').textContent, 'Saved. Skarrow\'s copy of this motor was updated: revision 3 with the standard simulation. An advisory.');

  const failing = await flightPage({ ...bates(), id: ID, revision: 3 }, { answers: { flight_state: estimates(), resend_skarrow: new Error('Could not find the Documents folder.') } });
  failing.$('status').textContent = 'Saved.';
  failing.get('tellParts')('saved');
  await settle();
  assert.equal(failing.$('status').textContent, 'Saved. Skarrow\'s copy of this motor could not be updated: Could not find the Documents folder.');

  const same = { updated: false, failed: false, message: 'Skarrow already has this motor: revision 3 with the standard simulation.', sent: null, notes: ['An advisory.'] };
  const unchanged = await flightPage({ ...bates(), id: ID, revision: 3 }, { answers: { flight_state: estimates(), resend_skarrow: same } });
  unchanged.$('status').textContent = 'Saved.';
  unchanged.get('tellParts')('saved');
  await settle();
  assert.equal(unchanged.$('status').textContent, 'Saved. Skarrow already has this motor: revision 3 with the standard simulation.');

  const never = await flightPage(bates(), { answers: { flight_state: estimates() } });
  assert.equal(never.$('bk-library').querySelector('.bk-state').textContent, 'Not saved yet. Tamsel, Wendle and Skarrow know a design by its saved copy.');
  never.get('tellParts')('saved');
  await settle();
  assert.equal(never.sent('resend_skarrow').length, 0, 'a design without an id has no copy');
});
