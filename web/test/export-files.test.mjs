// The Export page's files in jsdom: the options each file is asked with, the
// note after a save, a cancel or a failure, one export at a time, the
// mandrel plan of the grains, and the words of the page's parts.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { loadPage, loadScripts, plain, webDir } from './page.mjs';
import { motor, grain, roundSection, fire } from './design-cards.mjs';
import { fakeClock, settle } from './fake-clock.mjs';

const SCRIPTS = ['units.js', 'format.js', 'base.js', 'design-state.js', 'chart.js', 'steps.js', 'step-words.js', 'shell.js',
  'model-view.js', 'core-shapes.js', 'grain-kinds.js', 'grains.js', 'nozzle-limits.js', 'file-faults.js', 'results.js', 'files.js', 'export-files.js', 'flight-export.js',
  'wendle-state.js', 'case-requests.js', 'case-card.js', 'ombrant-state.js', 'ombrant-link.js', 'prediction-state.js', 'eb-prediction.js'];

// A command's answer held back until the test lets it go.
function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((res, rej) => { resolve = res; reject = rej; });
  return { promise, resolve, reject };
}

// The page on the Export view with `m` on screen. `answers` maps a command to
// its answer: a value, a function of the arguments, or an Error whose message
// is the command's error text. Unanswered commands answer null.
async function exportPage(m, { units = 'si', answers = {} } = {}) {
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
  page.get('showView')('export');
  await settle();
  page.calls = calls;
  page.$ = (id) => page.document.getElementById(id);
  page.sent = (name) => calls.filter(([n]) => n === name).map(([, args]) => args);
  page.button = (kind) => page.document.querySelector(`#view-export button[data-export="${kind}"]`);
  page.choose = (id, value) => {
    page.$(id).value = value;
    fire(page, page.$(id), 'change');
  };
  return page;
}

async function click(page, node) {
  node.dispatchEvent(new page.window.MouseEvent('click', { bubbles: true }));
  await settle();
}

const mm = 0.001;

function bates() {
  return motor([grain(50 * mm, 100 * mm), grain(50 * mm, 100 * mm)]);
}

const ONE_PIECE = { pieces: [[0, 0.1, 'forward']], extractable: true, note: 'One piece: the mandrel slides out the head end.' };

test('the mandrel handle box starts at 25 mm rounded up to the unit\'s step, and an empty or wrong box sends no handle', () => {
  for (const [units, shown, typed, metres] of [['si', '25', '30', 0.03], ['imperial', '1', '1.5', 0.0381]]) {
    const { get } = loadScripts(['units.js', 'format.js', 'steps.js', 'step-words.js', 'export-files.js', 'flight-export.js'], { storage: { 'ketterly-units': units } });
    assert.equal(get('handleDefaultText()'), shown, units);
    assert.ok(Math.abs(get('handleFromText')(typed) - metres) < 1e-12, `${units}: ${typed}`);
    for (const text of ['', '  ', 'ten', '1e']) assert.equal(get('handleFromText')(text), 0, `${units}: "${text}"`);
  }
});

test('each file button asks export_file for its kind with a copy of the design and the export options', async () => {
  const m = bates();
  const page = await exportPage(m, { units: 'imperial' });
  const buttons = [...page.document.querySelectorAll('#view-export button[data-export]')].map((b) => [b.dataset.export, b.textContent]);
  assert.deepEqual(buttons, [
    ['eng', 'Save .eng…'], ['ric', 'Save .ric…'], ['bs4', 'Save for BurnSim 4…'], ['bsx', 'Save BurnSim 3 .bsx…'],
    ['stl', 'Save STL…'], ['step', 'Save STEP…'], ['csv', 'Save burn CSV…'], ['profile', 'Save profile CSV…'],
  ]);
  assert.equal(page.$('cad-handle').value, '1', 'a new handle box offers 1 in');

  for (const [kind] of buttons) await click(page, page.button(kind));
  const sent = page.sent('export_file');
  assert.deepEqual(sent.map((args) => args.kind), buttons.map(([kind]) => kind));
  assert.deepEqual(sent[0].motor, plain(page.get('S.motor')));
  assert.deepEqual(sent[0].options, { curve: 'standard', erosive: null, what: 'mandrel', unit: 'mm', handle: 0.0254 });
  // The notes come back in the page's units.
  assert.ok(sent.every((args) => args.units === 'imperial'));

  // The grains in inches with a 2 in handle, and the curve kept with the design.
  page.choose('cad-what', 'grain');
  page.choose('cad-unit', 'in');
  page.$('cad-handle').value = '2';
  page.get('S').motor.flight_export = { curve: 'erosive' };
  await click(page, page.button('step'));
  const last = page.sent('export_file').at(-1);
  assert.equal(last.kind, 'step');
  assert.deepEqual(last.options, { curve: 'erosive', erosive: null, what: 'grain', unit: 'in', handle: 0.0508 });

  page.get('setUnitSystem')('si');
  await click(page, page.button('ric'));
  assert.equal(page.sent('export_file').at(-1).units, 'si');
});

test('the erosive request is the one the Burn page predicted with, and only while it shows a prediction', async () => {
  const page = await exportPage(bates());
  const run = { t_initial: 293.15, t_initial_measured: true, overrides: [{ key: 'T_initial', value: 293.15, provenance: 'measured', note: null }] };
  page.get('S').motor.flight_export = { curve: 'erosive' };
  // The Burn page's state as eb-prediction.js keeps it, and the checklist's run.
  Object.assign(page.get('P'), { method: 'M-TL', overrides: { k_G: 0.0004 }, prediction: null });
  page.window.eiRun = () => JSON.parse(JSON.stringify(run));
  const cases = [
    ['no prediction on screen', { method: 'M-TL', overrides: { k_G: 0.0004 }, prediction: null }, null],
    ['a prediction on screen', { method: 'M-TL', overrides: { k_G: 0.0004 }, prediction: { summary: {} } },
      { method: 'M-TL', overrides: { k_G: 0.0004 }, run }],
    ['no fitted overrides', { method: 'M-MP', overrides: null, prediction: { summary: {} } }, { method: 'M-MP', overrides: null, run }],
    ['no method chosen yet', { method: null, overrides: null, prediction: { summary: {} } }, null],
  ];
  for (const [what, state, erosive] of cases) {
    Object.assign(page.get('P'), state);
    await click(page, page.button('eng'));
    const last = page.sent('export_file').at(-1);
    assert.equal(last.options.curve, 'erosive', what);
    assert.deepEqual(last.options.erosive, erosive, what);
  }
});

test('the note under the page: the path and warnings after a save, nothing after a cancel, the error text after a failure', async () => {
  const answers = {};
  const page = await exportPage(bates(), { answers });
  const note = page.$('export-note');

  answers.export_file = { path: '/home/u/M grains.stl', warnings: ['2 parts, each saved as its own STL next to /home/u/M grains.stl.', 'STL files carry no units; this one is in inches.'] };
  await click(page, page.button('stl'));
  // The note stands right under the buttons that were used, in their part.
  assert.equal(note.previousElementSibling, page.button('stl').parentNode);
  assert.equal(note.closest('section.step').id, 'export-step-4');
  assert.equal(note.querySelector('b').textContent, 'Saved ');
  assert.equal(note.querySelector('.export-saved').textContent, 'Saved /home/u/M grains.stl');
  assert.equal(note.querySelector('.warn').textContent,
    '2 parts, each saved as its own STL next to /home/u/M grains.stl. STL files carry no units; this one is in inches.');

  answers.export_file = { path: '/home/u/M burn.csv', warnings: [] };
  await click(page, page.button('csv'));
  assert.equal(note.textContent, 'Saved /home/u/M burn.csv');
  assert.equal(note.closest('section.step').id, 'export-step-5', 'it follows the next button used');
  assert.equal(page.document.querySelectorAll('#export-note').length, 1);
  assert.equal(note.querySelector('.warn'), null, 'no warnings, no warning box');

  answers.export_file = null;
  await click(page, page.button('profile'));
  assert.equal(note.textContent, '', 'a cancelled dialog leaves the note empty');

  // Text from the native side is shown as text, never read as markup.
  answers.export_file = new Error('Could not save the file: <img src=x onerror="globalThis.hacked=1"> is not writable');
  await click(page, page.button('ric'));
  const error = note.querySelector('.error');
  assert.equal(error.textContent, 'Could not save the file: <img src=x onerror="globalThis.hacked=1"> is not writable');
  assert.equal(note.querySelector('img'), null);

  answers.export_file = { path: '<b>odd</b>.eng', warnings: ['<i>x</i>'] };
  await click(page, page.button('eng'));
  assert.equal(note.querySelectorAll('b').length, 1, 'only the page\'s own "Saved " is bold');
  assert.equal(note.querySelector('i'), null);
  assert.equal(note.textContent, 'Saved <b>odd</b>.eng<i>x</i>');

  page.get('load')(bates(), null);
  assert.equal(note.textContent, '', 'another design does not keep the last design\'s note');
});

test('one export at a time: the file buttons wait while a save dialog is up', async () => {
  const answers = {};
  const page = await exportPage(bates(), { answers });
  const first = deferred();
  answers.export_file = () => first.promise;
  await click(page, page.button('csv'));
  const buttons = [...page.document.querySelectorAll('#view-export button[data-export]')];
  assert.ok(buttons.every((b) => b.disabled), 'every file button waits');
  page.get('doExport')('stl');
  await settle();
  assert.deepEqual(page.sent('export_file').map((a) => a.kind), ['csv'], 'a second export is not asked meanwhile');

  first.resolve(null);
  await settle();
  assert.ok(buttons.every((b) => !b.disabled));
  answers.export_file = new Error('The design has no grains.');
  await click(page, page.button('stl'));
  assert.ok(buttons.every((b) => !b.disabled), 'a failure frees the buttons too');
  assert.deepEqual(page.sent('export_file').map((a) => a.kind), ['csv', 'stl']);
});

test('the mandrel plan: one question per distinct grain, its pieces and note in the chosen unit', async () => {
  const core = (length) => [roundSection(length / 2, 20 * mm), roundSection(length / 2, 12 * mm)];
  const m = motor([grain(50 * mm, 100 * mm), grain(50 * mm, 100 * mm), grain(50 * mm, 120 * mm, core(120 * mm))]);
  const plans = {
    0: ONE_PIECE,
    2: { pieces: [[0, 0.051, 'forward'], [0.051, 0.12, 'aft']], extractable: false,
      note: 'This core cannot be pulled out in two pieces; use a printed or lost core. The best split, at 51 mm, still leaves a piece 4.0 mm too big to slide out.' },
  };
  const page = await exportPage(m, { units: 'imperial', answers: { mandrel_plan: (args) => plans[args.grain] } });
  assert.deepEqual(page.sent('mandrel_plan').map((a) => a.grain), [0, 2], 'the two identical grains share one plan');
  assert.deepEqual(page.sent('mandrel_plan')[0].motor.grains, plain(m.grains));

  const groups = [...page.document.querySelectorAll('#cad-plan .plan-grain')];
  assert.deepEqual(groups.map((g) => g.querySelector('b').textContent), ['Grains 1 and 2: ', 'Grain 3: ']);
  assert.equal(groups[0].firstChild.nextSibling.textContent, 'One piece: the mandrel slides out the head end.');
  assert.deepEqual([...groups[0].querySelectorAll('li')].map((li) => li.textContent), ['Piece 1: 0.000 to 3.937 in, out the head end']);
  assert.match(groups[1].textContent, /The best split, at 2\.01 in, still leaves a piece 0\.16 in too big to slide out\./);
  assert.deepEqual([...groups[1].querySelectorAll('li')].map((li) => li.textContent),
    ['Piece 1: 0.000 to 2.008 in, out the head end', 'Piece 2: 2.008 to 4.724 in, out the nozzle end']);
  assert.ok(groups[1].classList.contains('warn') && !groups[0].classList.contains('warn'), 'a mandrel that cannot come out is marked');

  // The grains instead: no plan; back to the mandrel: the same plan, not asked again.
  page.choose('cad-what', 'grain');
  assert.equal(page.$('cad-plan').hidden, true);
  assert.equal(page.$('cad-handle').disabled, true, 'a handle is only for the mandrel');
  page.choose('cad-what', 'mandrel');
  await settle();
  assert.equal(page.$('cad-plan').hidden, false);
  assert.equal(page.sent('mandrel_plan').length, 2);

  // Millimetres: the same plan drawn again in the new unit.
  page.get('changeUnits')('si');
  await settle();
  assert.equal(page.$('cad-plan').querySelector('li').textContent, 'Piece 1: 0.0 to 100.0 mm, out the head end');
  assert.equal(page.$('cad-handle').value, '25', 'the unit change empties the handle box, which offers 25 mm again');
  assert.equal(page.sent('mandrel_plan').length, 2);
});

test('the mandrel plan follows the grains: an edit asks again, an older answer is dropped, a refusal is shown as text', async () => {
  const waiting = [];
  const page = await exportPage(bates(), { answers: { mandrel_plan: () => { const d = deferred(); waiting.push(d); return d.promise; } } });
  assert.equal(page.$('cad-plan').textContent, 'Working out how each mandrel comes out of its grain…');
  assert.equal(waiting.length, 1);

  // The design changes before the answer comes: the old answer is not drawn.
  page.get('S').motor.grains[1].length = 150 * mm;
  page.get('renderExport')();
  assert.equal(waiting.length, 3, 'the grains now differ: one question each');
  waiting[0].resolve(ONE_PIECE);
  await settle();
  assert.equal(page.$('cad-plan').querySelectorAll('.plan-grain').length, 0);

  waiting[1].resolve(ONE_PIECE);
  waiting[2].reject('The core reaches outside the grain: <b>check it</b>.');
  await settle();
  const groups = [...page.document.querySelectorAll('#cad-plan .plan-grain')];
  assert.deepEqual(groups.map((g) => g.querySelector('b').textContent), ['Grain 1: ', 'Grain 2: ']);
  assert.ok(groups[1].classList.contains('error'));
  assert.equal(groups[1].textContent, 'Grain 2: The core reaches outside the grain: <b>check it</b>.');
  assert.equal(groups[1].querySelectorAll('b').length, 1);
});

test('the five parts say where the design stands, what the curve is and which 3D model and unit are chosen', async () => {
  const page = await exportPage(bates(), { units: 'si' });
  const bar = () => [...page.document.querySelectorAll('#export-stepbar .chip-sum')].map((s) => s.textContent);
  const nextline = () => page.document.querySelector('#export-stepbar .nextline').textContent;
  assert.deepEqual(bar(), ['Not saved yet', 'Without erosive burning', '.ric for openMotor and BurnSim 4, .bsx for BurnSim 3',
    'Casting mandrel, millimetres', 'The burn and the core profile as CSV']);
  assert.equal(nextline(), 'Save the design to the design library first: Tamsel, Wendle and Skarrow know a design by its saved copy.');
  assert.deepEqual([1, 2, 3, 4, 5].map((i) => page.$(`export-step-${i}-body`).hidden), [false, false, true, true, true],
    'the hand-offs and the thrust curve start open, the files for other programs folded');

  page.choose('cad-what', 'grain');
  page.choose('cad-unit', 'in');
  assert.equal(bar()[3], 'Grains, inches');

  const S = page.get('S');
  S.motor.id = 'ktd_0123456789abcdef01234567';
  S.motor.revision = 4;
  S.motor.flight_export = { curve: 'erosive', designation: ' H128 ' };
  page.get('tellParts')('saved');
  assert.deepEqual(bar().slice(0, 2), ['Saved as revision 4', 'With erosive burning, H128']);
  assert.equal(nextline(), 'Saved as revision 4. The other Brennock apps have what the first part says.');
});

test('the first part says a request waits in Wendle as soon as the Case card has read it', async () => {
  const m = bates();
  m.id = 'ktd_0123456789abcdef01234567';
  m.revision = 4;
  let waiting = null;
  const page = await exportPage(m, {
    answers: {
      cases_list: { cases: [], unreadable: [], shadowed: [] },
      case_suggestions: { waiting: [], unreadable: [] },
      case_request_waiting: () => waiting,
    },
  });
  const first = () => page.document.querySelector('#export-stepbar .chip-sum').textContent;
  await settle();
  assert.equal(first(), 'Saved as revision 4');
  waiting = { id: 'wnq_1', created_utc: '2026-12-17T10:00:00Z', revision: 4 };
  await page.get('csRefresh')();
  assert.equal(first(), 'Saved as revision 4 · Wendle asked, not answered yet');
});
