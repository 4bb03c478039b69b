import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadScripts } from './scripts.mjs';

import { StepWords } from '../step-words.js';

const summaries = (page) => page.steps.map((s) => s.summary);
const shownStates = (page) => page.steps.map((s) => (s.hidden ? '-' : s.state));

const study = (over = {}) => ({
  tab: 'optimize', tabLabel: 'Find the best', goal: 'most total impulse',
  problems: { goal: null, model: null, target: null }, kinds: ['round', 'moon'],
  targets: { shown: true, count: 2, limits: ['mass flux', 'pressure', 'port-to-throat'] },
  model: { shown: true, kind: 'standard', name: 'M-TL' }, vary: { shown: true, count: 2 },
  running: false, status: '', shown: null, found: false, applied: false, ...over,
});

test('studies: what each step says', () => {
  const page = StepWords.study(study());
  assert.deepEqual(summaries(page), [
    'Find the best: most total impulse', '2 targets; mass flux, pressure and port-to-throat kept within their limits',
    'Standard: no erosive burning', '2 settings may change', 'Not run yet',
  ]);
  assert.deepEqual(shownStates(page), ['done', 'done', 'optional', 'done', 'next']);
  assert.equal(page.nextText, 'Press Run study.');

  const one = StepWords.study(study({ targets: { shown: true, count: 1, limits: ['pressure'] }, model: { shown: true, kind: 'erosive', name: 'Lenoir-Robillard' } }));
  assert.equal(one.steps[1].summary, '1 target; pressure kept within its limit');
  assert.equal(one.steps[2].summary, 'With erosive burning (Lenoir-Robillard)');
  assert.equal(one.steps[2].state, 'done');
  const none = StepWords.study(study({ targets: { shown: true, count: 0, limits: [] }, model: { shown: true, kind: 'standard_then_erosive', name: 'M-KG' } }));
  assert.equal(none.steps[1].summary, 'No targets; no limit kept');
  assert.equal(none.steps[1].state, 'optional');
  assert.equal(none.steps[2].summary, 'Standard, then finished with erosive burning (M-KG)');
});

test('studies: a sweep with three settings asks to untick the rest', () => {
  const page = StepWords.study(study({ tab: 'sweep', tabLabel: 'Sweep', goal: '', vary: { shown: true, count: 3 }, targets: { shown: false } }));
  assert.equal(page.steps[3].state, 'next');
  assert.equal(page.steps[1].hidden, true);
  assert.equal(page.steps[3].n, 3);
  assert.equal(page.nextText, 'A sweep takes one or two things to vary: untick the rest.');
});

test('studies: a comparison with no grain type ticked', () => {
  const page = StepWords.study(study({ tab: 'compare', tabLabel: 'Compare grain types', kinds: [], vary: { shown: true, count: 0 } }));
  assert.equal(page.next.id, 1);
  assert.equal(page.steps[0].summary, 'Compare grain types: most total impulse, 0 grain types');
  assert.equal(page.steps[3].summary, 'Only each grain type\'s own sizes');
  assert.equal(page.steps[3].state, 'done');
  assert.equal(page.nextText, 'Tick at least one grain type to compare, in step 1.');
});

test('studies: the result on the page, running, found and applied', () => {
  const other = StepWords.study(study({ tab: 'sweep', tabLabel: 'Sweep', goal: '', shown: 'optimize', vary: { shown: true, count: 1 } }));
  assert.equal(other.steps[4].summary, 'The result on the page is of another kind of study');
  assert.equal(other.steps[4].state, 'next');

  const running = StepWords.study(study({ running: true, status: '  Evaluating 12 of 40.  ' }));
  assert.equal(running.steps[4].summary, 'Evaluating 12 of 40');
  assert.equal(running.nextText, '  Evaluating 12 of 40.  ');
  assert.equal(StepWords.study(study({ running: true })).nextText, 'The study is running.');

  const found = StepWords.study(study({ shown: 'optimize', found: true, status: 'Done: 40 designs.' }));
  assert.equal(found.allDone, true);
  assert.equal(found.steps[4].summary, 'Done: 40 designs');
  assert.equal(found.nextText, 'A design is found. Use this design puts it on the Design page; Ctrl+Z there undoes it.');
  assert.equal(StepWords.study(study({ shown: 'optimize' })).nextText, 'The study on the page is done.');
  assert.equal(StepWords.study(study({ shown: 'optimize' })).steps[4].summary, 'The result is below');

  const applied = StepWords.study(study({ applied: true, vary: { shown: true, count: 0 } }));
  assert.equal(applied.steps[3].summary, 'Nothing ticked yet');
  assert.equal(applied.nextText, 'The design found is on the Design page now; Ctrl+Z there undoes it. To study it further, tick what may change.');
});

// A study Stop cut short is not done: its step keeps its number, not a
// tick, and the line under the bar says how far it got and what is left.
test('studies: a stopped study is not done, and says how far it got', () => {
  const sweep = StepWords.study(study({ tab: 'sweep', tabLabel: 'Sweep', goal: '', shown: 'sweep', targets: { shown: false }, stopped: true,
    status: 'Stopped: 25 of 1681 designs simulated.' }));
  assert.equal(sweep.allDone, false);
  assert.deepEqual([sweep.steps[4].state, sweep.steps[4].summary], ['next', 'Stopped: 25 of 1681 designs simulated']);
  assert.equal(sweep.tone, 'next');
  assert.equal(sweep.nextText, 'Stopped: 25 of 1681 designs simulated. Press Run study to run it again.');

  const search = StepWords.study(study({ shown: 'optimize', found: true, stopped: true,
    status: 'Stopped after 37 designs evaluated; the search had not finished.' }));
  assert.equal(search.steps[4].state, 'next');
  assert.equal(search.nextText, 'Stopped after 37 designs evaluated; the search had not finished. ' +
    'Use this design puts the best found so far on the Design page; Ctrl+Z there undoes it.');
  // Once a sensitivity check has cleared the status line, it still reads as stopped.
  const cleared = StepWords.study(study({ shown: 'optimize', stopped: true }));
  assert.equal(cleared.steps[4].summary, 'Stopped before it finished');
  assert.equal(cleared.nextText, 'The study was stopped before it finished. Press Run study to run it again.');
});

// Once the design found is edited on the Design page, Ctrl+Z takes back the
// edits first: the line no longer offers it as taking back the design.
test('studies: a design found, applied and then edited', () => {
  const edited = StepWords.study(study({ applied: true, editedSince: true, vary: { shown: true, count: 0 } }));
  assert.equal(edited.nextText, 'The design found was put on the Design page and has been edited since. To study it further, tick what may change.');
});

test('studies: a problem makes its step the next one, with its message', () => {
  const target = StepWords.study(study({ problems: { goal: null, model: null, target: 'Give the target a value.' } }));
  assert.deepEqual([target.next.id, target.nextText], [2, 'Give the target a value.']);
  const model = StepWords.study(study({ problems: { goal: null, model: 'The peak erosive ratio needs the erosive burn model: choose it under Burn model.', target: null } }));
  assert.deepEqual([model.next.id, model.steps[2].state], [3, 'next']);
  const goal = StepWords.study(study({ problems: { goal: 'Type a goal value.', model: null, target: null } }));
  assert.deepEqual([goal.next.id, goal.nextText], [1, 'Type a goal value.']);
});

test('export: the parts and the line under the bar', () => {
  const base = { saved: true, dirty: false, revision: 3, caseWaiting: null, caseName: null, flightRevision: null, flightBehind: false, curve: 'standard', designation: '', cadWhat: 'Casting mandrel', cadUnit: 'Millimetres' };
  const saved = StepWords.exportPage(base);
  assert.deepEqual(summaries(saved), ['Saved as revision 3', 'Without erosive burning', '.ric for openMotor and BurnSim 4, .bsx for BurnSim 3', 'Casting mandrel, millimetres', 'The burn and the core profile as CSV']);
  assert.deepEqual([saved.nextText, saved.tone], ['Saved as revision 3. The other Brennock apps have what the first part says.', 'quiet']);
  assert.ok(saved.steps.every((s) => s.state === 'plain'));

  const unsaved = StepWords.exportPage({ ...base, saved: false, curve: 'erosive', designation: 'H220' });
  assert.equal(unsaved.steps[0].summary, 'Not saved yet');
  assert.equal(unsaved.steps[1].summary, 'With erosive burning, H220');
  assert.deepEqual([unsaved.nextText, unsaved.tone], ['Save the design to the design library first: Tamsel, Wendle and Skarrow know a design by its saved copy.', 'next']);

  const changed = StepWords.exportPage({ ...base, dirty: true, caseWaiting: '2026-12-01', caseName: 'C-54', flightRevision: 2, flightBehind: true });
  assert.equal(changed.steps[0].summary, 'Changed since revision 3 was saved · Wendle asked, not answered yet · Skarrow has revision 2, now behind');
  assert.equal(changed.nextText, 'The design has changed since revision 3 was saved. Save it, so that the other apps get it as it is now.');
  assert.equal(StepWords.exportPage({ ...base, caseName: 'C-54', flightRevision: 3 }).steps[0].summary, 'Saved as revision 3 · case C-54 · Skarrow has revision 3');
  assert.equal(StepWords.exportPage({ ...base, flightRevision: 2, flightBehind: true, flightKept: true }).steps[0].summary, 'Saved as revision 3 · Skarrow has revision 2, from a newer Ketterly');
  assert.equal(StepWords.exportPage({ ...base, ombrantWaiting: 2 }).steps[0].summary, 'Saved as revision 3 · 2 suggestions waiting for Ombrant');
  assert.equal(StepWords.exportPage({ ...base, ombrantWaiting: 1 }).steps[0].summary, 'Saved as revision 3 · 1 suggestion waiting for Ombrant');
});

test('propellant: the parts and the origin line', () => {
  const base = { library: 4, ranges: 1, exponents: ['0.32'], tests: 0, density: '1.750 g/cm³', cstar: '1,450 m/s', ingredients: 0, origin: 'Opened from Ombrant.' };
  const page = StepWords.propellant(base);
  assert.deepEqual(summaries(page), ['4 propellants in the shared library', 'n 0.32, no test firings', 'Density 1.750 g/cm³, delivered c* 1,450 m/s', 'None came with this propellant']);
  assert.deepEqual([page.nextText, page.tone], ['Opened from Ombrant.', 'quiet']);
  const more = StepWords.propellant({ ...base, library: 1, ranges: 2, exponents: ['0.32', '0.41'], tests: 1, ingredients: 5, origin: '' });
  assert.deepEqual(summaries(more).slice(0, 2), ['1 propellant in the shared library', '2 pressure ranges, n 0.32 / 0.41, 1 test firing']);
  assert.equal(more.steps[3].summary, '5 ingredients, as Ombrant sent them');
  assert.equal(more.nextText, '', 'no origin, no line');
  assert.equal(StepWords.propellant({ ...base, library: null }).steps[0].summary, 'Reading the shared library');
  assert.equal(StepWords.propellant({ ...base, library: 0 }).steps[0].summary, 'The shared library is empty');
});

test('burn: the erosive and reference-motor parts', () => {
  const base = { motor: 'H220', burnTime: '1.52 s', peakPressure: '5.20 MPa', method: 'M-LR', computes: true, missing: null, predicted: false, predictedPeak: null, hardwareYours: false, refDesign: 'RM-38', refBlockers: null, results: 0 };
  const erosive = (over) => StepWords.burn({ ...base, ...over }).steps[2];
  assert.equal(erosive({}).summary, 'M-LR', 'missing count not known yet');
  assert.equal(erosive({ missing: 0 }).summary, 'M-LR: ready to predict');
  assert.equal(erosive({ missing: ['t_initial'] }).summary, 'M-LR: 1 input needed');
  assert.equal(erosive({ missing: 3 }).summary, 'M-LR: 3 inputs needed');
  assert.equal(erosive({ computes: false, missing: 0 }).summary, 'M-LR cannot be computed');
  assert.equal(erosive({ method: null }).summary, 'No method chosen');
  const predicted = erosive({ predicted: true, predictedPeak: '5.61 MPa' });
  assert.deepEqual([predicted.summary, predicted.state], ['Predicted with M-LR: peak 5.61 MPa', 'done']);
  assert.equal(erosive({}).state, 'optional');

  const reference = (over) => StepWords.burn({ ...base, ...over }).steps[3];
  assert.equal(reference({}).summary, 'Your hardware is not entered: placeholders are in use');
  assert.equal(reference({ hardwareYours: true }).summary, 'RM-38');
  assert.equal(reference({ hardwareYours: true, refBlockers: ['a'] }).summary, 'RM-38: 1 thing to fix before a test plan');
  const ready = reference({ hardwareYours: true, refBlockers: [] });
  assert.deepEqual([ready.summary, ready.state], ['RM-38: sized and checked for your hardware', 'done']);

  const page = StepWords.burn(base);
  assert.equal(page.steps[0].summary, 'H220: burns 1.52 s, peak 5.20 MPa');
  assert.equal(page.steps[4].summary, 'None loaded');
  assert.equal(StepWords.burn({ ...base, results: 1 }).steps[4].summary, '1 result loaded');
  assert.deepEqual([page.nextText, page.tone, page.next], ['Every chart is the standard simulation, with no erosive burning. Erosive burning, the third part, predicts with it.', 'quiet', null]);
  assert.equal(StepWords.burn({ ...base, predicted: true }).nextText, 'The charts carry the erosive prediction (M-LR) beside the standard simulation.');
});

test('in the page the words take the step layout from the page', () => {
  const { get } = loadScripts(['steps.js', 'step-words.js']);
  const page = get('StepWords').propellant({ library: 2, ranges: 1, exponents: ['0.3'], tests: 0, density: 'd', cstar: 'c', ingredients: 0, origin: 'Typed in' });
  assert.equal(page.nextText, 'Typed in.');
  assert.equal(page.steps[0].summary, '2 propellants in the shared library');
});
