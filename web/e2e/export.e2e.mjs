// The Export page against the real program: each file kind (the thrust
// curve, the openMotor and BurnSim motors, STL and STEP, the CSV tables) is written
// through the save dialog (answered from the program's queue) and checked on
// the disk, its warnings are shown under the page, a cancelled dialog leaves
// the note empty and a failure shows its text; the 3D model part shows how
// each grain's mandrel comes out.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sessionPerFile, waitForPage, waitUntil } from './harness.mjs';
import { waitForDesign, waitForResults } from './design-page.mjs';

const WAIT_MS = 30000;

let session;
let page;

sessionPerFile({
  ready: async (file) => {
    ({ session, page } = file);
    await waitForDesign(page, 'BATES stack');
    await waitForResults(page);
    await page.click('button.nav[data-view="export"]');
    // The files for other programs start folded: open them.
    for (const part of [3, 4, 5]) await page.click(`#export-step-${part} .stephead button`);
  },
});

function out(name) {
  return path.join(session.program.work, name);
}

// Presses a file button with the dialog answered by `answer` ('' cancels, or
// null when no dialog is expected); resolves with the note under the page
// once the export has finished: { saved, warning, error } texts.
async function exportFile(kind, answer) {
  if (answer != null) session.program.answerDialogs(answer);
  await page.click(`#view-export button[data-export="${kind}"]`);
  await waitForPage(page, `the ${kind} export to finish`,
    () => [...document.querySelectorAll('#view-export button[data-export]')].every((b) => !b.disabled), undefined, WAIT_MS);
  assert.equal(session.program.dialogAnswersLeft(), 0, 'the dialog was asked exactly as expected');
  return page.evaluate(() => {
    const text = (selector) => document.querySelector('#export-note ' + selector)?.textContent ?? null;
    return { note: document.getElementById('export-note').textContent, saved: text('.export-saved'), warning: text('.warn'), error: text('.error') };
  });
}

test('the burn and the core profile are saved as CSV tables, with no warnings', async () => {
  for (const [kind, name] of [['csv', 'BATES burn.csv'], ['profile', 'BATES core profile.csv']]) {
    const file = out(name);
    const note = await exportFile(kind, file);
    assert.deepEqual(note, { note: `Saved ${file}`, saved: `Saved ${file}`, warning: null, error: null }, kind);
    const lines = fs.readFileSync(file, 'utf8').trim().split(/\r?\n/);
    assert.ok(lines.length > 2, `${kind}: a header and rows, not ${lines.length} lines`);
    assert.ok(lines.every((line) => line.split(',').length === lines[0].split(',').length), `${kind}: every row has the header's columns`);
  }
  session.assertNoProblems();
});

test('the mandrel plan says how the BATES cores come out, in the page\'s unit', async () => {
  await waitForPage(page, 'the mandrel plan', () => document.querySelectorAll('#cad-plan .plan-grain').length > 0, undefined, WAIT_MS);
  const groups = await page.$$eval('#cad-plan .plan-grain', (nodes) => nodes.map((n) => ({
    label: n.querySelector('b').textContent,
    text: n.textContent,
    pieces: [...n.querySelectorAll('li')].map((li) => li.textContent),
  })));
  assert.equal(groups.length, 1, 'four identical grains share one plan');
  assert.equal(groups[0].label, 'Grains 1, 2, 3 and 4: ');
  assert.equal(groups[0].text.slice(groups[0].label.length, groups[0].text.length - groups[0].pieces.join('').length),
    'One piece: the mandrel slides out the head end.');
  assert.equal(groups[0].pieces.length, 1);
  assert.match(groups[0].pieces[0], /^Piece 1: 0\.000 to \d+\.\d{3} in, out the head end$/);
  assert.equal(await page.inputValue('#cad-handle'), '1', 'the handle box offers 1 in');
  session.assertNoProblems();
});

test('the mandrel as STL: a file per piece beside the chosen one, and the note says so', async () => {
  const file = out('BATES mandrel.stl');
  const note = await exportFile('stl', file);
  assert.equal(note.saved, `Saved ${file}`);
  assert.equal(note.warning, `4 parts, each saved as its own STL next to ${file}.`);
  const parts = fs.readdirSync(session.program.work).filter((f) => f.startsWith('BATES mandrel - ')).sort();
  assert.deepEqual(parts, [1, 2, 3, 4].map((n) => `BATES mandrel - Mandrel ${n}.stl`));
  // A binary STL: an 80-byte header, the facet count, 50 bytes a facet.
  for (const name of [path.basename(file), ...parts]) {
    const bytes = fs.readFileSync(out(name));
    const facets = bytes.readUInt32LE(80);
    assert.ok(facets > 0 && bytes.length === 84 + 50 * facets, `${name}: ${facets} facets in ${bytes.length} bytes`);
  }
  session.assertNoProblems();
});

test('the grains in inches: STL with the unit warning, and STEP', async () => {
  await page.selectOption('#cad-what', 'grain');
  await page.selectOption('#cad-unit', 'in');
  assert.equal(await page.isHidden('#cad-plan'), true, 'no mandrel plan for the grains');
  assert.equal(await page.textContent('#export-step-4 .step-sum'), 'Grains, inches');

  const stl = out('BATES grains.stl');
  const note = await exportFile('stl', stl);
  assert.equal(note.saved, `Saved ${stl}`);
  assert.equal(note.warning, `4 parts, each saved as its own STL next to ${stl}. STL files carry no units; this one is in inches.`);

  const step = out('BATES grains.step');
  const stepNote = await exportFile('step', step);
  assert.deepEqual(stepNote, { note: `Saved ${step}`, saved: `Saved ${step}`, warning: null, error: null });
  const text = fs.readFileSync(step, 'utf8');
  assert.ok(text.startsWith('ISO-10303-21;') && text.trimEnd().endsWith('END-ISO-10303-21;'), 'a whole STEP file');
  assert.match(text, /INCH/i, 'the STEP file is in inches');
  session.assertNoProblems();
});

const NOZZLE_LOSS_NOTE = 'openMotor also takes off throat and nozzle-skin losses that Ketterly leaves to the nozzle efficiency, so its thrust and impulse come out 1 to 2% lower.';

test('the motor for openMotor, for BurnSim 4 and for BurnSim 3', async () => {
  const ric = out('BATES.ric');
  const ricNote = await exportFile('ric', ric);
  assert.equal(ricNote.saved, `Saved ${ric}`);
  assert.ok(ricNote.warning.includes(NOZZLE_LOSS_NOTE), `the openMotor notes: ${ricNote.warning}`);
  const ricText = fs.readFileSync(ric, 'utf8');
  assert.ok(ricText.startsWith('data:\n  config:\n'), 'an openMotor motor');
  assert.equal(ricText.match(/^ {4}type: BATES$/gm)?.length, 4, 'the four BATES grains');
  assert.ok(ricText.endsWith('version: !!python/tuple\n- 0\n- 6\n- 1\n'));

  // The same motor offered to BurnSim 4's openMotor import, with one note more.
  const bs4 = out('BATES for BurnSim 4.ric');
  const bs4Note = await exportFile('bs4', bs4);
  assert.equal(bs4Note.saved, `Saved ${bs4}`);
  assert.equal(bs4Note.warning, ricNote.warning + ' In BurnSim 4, open this with its openMotor (.ric) import; it needs BurnSim 4.0.0.16 or later.');
  assert.equal(fs.readFileSync(bs4, 'utf8'), ricText, 'byte for byte the openMotor file');

  const bsx = out('BATES.bsx');
  const bsxNote = await exportFile('bsx', bsx);
  assert.equal(bsxNote.saved, `Saved ${bsx}`);
  assert.equal(bsxNote.error, null);
  const bsxText = fs.readFileSync(bsx, 'utf8');
  assert.ok(bsxText.startsWith('<Motor') && bsxText.endsWith('</Motor>\n'), 'a BurnSim motor');
  assert.equal(bsxText.match(/<Grain\b/g)?.length, 4, 'the four grains');
  session.assertNoProblems();
});

test('the thrust curve as a RASP .eng file, with the values Ketterly estimated named', async () => {
  const eng = out('BATES.eng');
  const note = await exportFile('eng', eng);
  assert.equal(note.saved, `Saved ${eng}`);
  // The template has no typed values and no linked case: all three are estimates.
  assert.equal(note.warning, 'The motor diameter, motor length and loaded mass written are Ketterly\'s estimate, not a measurement: type the real values above for a flight simulation.');
  const lines = fs.readFileSync(eng, 'utf8').split('\n');
  assert.equal(lines.at(-1), '', 'every line ends with a line feed');
  assert.equal(lines.at(-2), ';');
  assert.ok(lines.includes('; Motor: BATES stack'), 'the design named in a comment');
  const points = lines.filter((line) => line.startsWith('   '));
  assert.ok(points.length >= 2, `a thrust curve, not ${points.length} points`);
  const times = points.map((line) => Number(line.trim().split(' ')[0]));
  assert.ok(times.every((t, i) => i === 0 || t > times[i - 1]), 'time runs forward');
  session.assertNoProblems();
});

test('a cancelled dialog leaves the note empty; a failure shows its text and writes nothing', async () => {
  const note = await exportFile('csv', '');
  assert.equal(note.note, '');

  const nowhere = out(path.join('no such folder', 'BATES burn.csv'));
  const failed = await exportFile('csv', nowhere);
  assert.match(failed.error, /^Could not save the file: /);
  assert.equal(failed.saved, null);
  assert.equal(fs.existsSync(nowhere), false);

  // A mandrel handle far too long is refused before any dialog, in the unit it was typed in.
  await page.selectOption('#cad-what', 'mandrel');
  await page.fill('#cad-handle', '1000');
  const refused = await exportFile('stl', null);
  assert.equal(refused.error, 'The mandrel handle is 1000.00 in long; Ketterly adds handles of at most 39.37 in.');
  assert.equal(refused.saved, null);
  await page.fill('#cad-handle', '1');
  await waitUntil('nothing left in the dialog queue', () => session.program.dialogAnswersLeft() === 0);
  session.assertNoProblems();
});

// Straight lines from zero thrust at time zero through every point, as a
// flight simulator reads the file.
function engImpulse(text) {
  let impulse = 0;
  let [t0, f0] = [0, 0];
  for (const line of text.split('\n').filter((l) => l.startsWith('   '))) {
    const [t, f] = line.trim().split(' ').map(Number);
    impulse += 0.5 * (f0 + f) * (t - t0);
    [t0, f0] = [t, f];
  }
  return impulse;
}

test('after a prediction on the Burn page, the .eng carries the erosive curve and its impulse', async () => {
  // Without a prediction on screen there is none to send, and no dialog opens.
  await page.evaluate(() => { pg.S.motor.flight_export = { curve: 'erosive' }; });
  const refused = await exportFile('eng', null);
  assert.equal(refused.error, 'There is no erosive prediction for this design to send. Run one on the Burn page, or choose Without erosive burning on the Export page.');

  await page.click('nav.side button.nav[data-view="burn"]');
  await waitForPage(page, 'the Predict button', () => {
    const b = document.getElementById('eb-predict');
    return b && b.dataset.mode === 'predict' && !b.disabled && pg.P.method === 'M-MP';
  }, undefined, WAIT_MS);
  await page.click('#eb-predict');
  await waitForPage(page, 'the prediction', () => !pg.P.busy && (pg.P.prediction || pg.P.error), undefined, 120000);
  const predicted = await page.evaluate(() => ({ error: pg.P.error, method: pg.P.prediction?.method, impulse: pg.P.prediction?.summary.total_impulse }));
  assert.equal(predicted.error, null);
  assert.equal(predicted.method, 'M-MP');

  await page.click('button.nav[data-view="export"]');
  const eng = out('BATES erosive.eng');
  const note = await exportFile('eng', eng);
  assert.equal(note.saved, `Saved ${eng}`);
  assert.ok(note.warning.startsWith('The thrust curve is the erosive prediction (method M-MP v1). '), note.warning);
  const impulse = engImpulse(fs.readFileSync(eng, 'utf8'));
  assert.ok(Math.abs(impulse - predicted.impulse) <= 0.005 * predicted.impulse,
    `the file's ${impulse.toFixed(2)} N s against the prediction's ${predicted.impulse.toFixed(2)} N s`);
  session.assertNoProblems();
});

test('the Design page and the Export page state one rule for the thrust curve, and the files follow it', async () => {
  // The prediction of the test above is still live; no curve is chosen.
  await page.evaluate(() => { delete pg.S.motor.flight_export; pg.tellParts('render'); });
  await page.click('button.nav[data-view="design"]');
  await waitForPage(page, 'the prediction under the results', () => /Under each number/.test(document.getElementById('erosion-note').textContent));
  const designNote = await page.textContent('#erosion-note');
  await page.click('button.nav[data-view="export"]');
  const rule = await page.textContent('#eng-curve-rule');
  assert.match(rule, /^The \.eng file and the Skarrow motor carry the thrust curve chosen on the Export page; until you choose, /);
  assert.ok(designNote.includes(rule), `the Design page says the Export page's rule: ${designNote}`);
  assert.doesNotMatch(designNote, /Exports use the standard simulation/);

  // Nothing chosen and nothing sent to Skarrow: the erosive prediction, on the card and in the file.
  await waitForPage(page, 'the erosive curve preselected', () => document.getElementById('eng-curve').value === 'erosive' && pg.RF.state);
  const eng = out('BATES unchosen.eng');
  const note = await exportFile('eng', eng);
  assert.ok(note.warning.startsWith('The thrust curve is the erosive prediction (method M-MP v1). '), note.warning);

  // A choice is kept with the design and stays while the prediction runs again.
  await page.selectOption('#eng-curve', 'standard');
  assert.deepEqual(await page.evaluate(() => pg.S.motor.flight_export), { curve: 'standard' });
  await page.evaluate(() => pg.runPrediction());
  await waitForPage(page, 'the prediction run again', () => !pg.P.busy && pg.P.prediction, undefined, 120000);
  await page.click('button.nav[data-view="design"]');
  await page.click('button.nav[data-view="export"]');
  await waitForPage(page, 'the flight state asked again', () => pg.RF.state && pg.RF.state.curve === 'standard');
  assert.equal(await page.inputValue('#eng-curve'), 'standard');
  const standard = out('BATES standard.eng');
  const chosen = await exportFile('eng', standard);
  assert.doesNotMatch(chosen.warning || '', /erosive prediction/);
  session.assertNoProblems();
});
