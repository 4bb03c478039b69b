// The flight hand-off against the real program: the thrust-curve card shows
// each motor dimension with its source, a typed diameter and delays reach the
// .eng header and the Skarrow flight motor, the motor is sent into Skarrow's
// folder (Skarrow's presence is a fixture in the temporary Documents/Brennock),
// a save that changes nothing tells that Skarrow already has the motor, and a
// copy a newer Ketterly wrote is said to stay as it is, and does.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sessionPerFile, waitForPage } from './harness.mjs';
import { waitForDesign, waitForResults } from './design-page.mjs';

const WAIT_MS = 30000;
const NAME = 'BATES stack';

let session;
let page;

sessionPerFile({
  ready: async (file) => {
    ({ session, page } = file);
    const apps = path.join(session.program.documents, 'Brennock', 'Apps');
    fs.mkdirSync(apps, { recursive: true });
    fs.writeFileSync(path.join(apps, 'Skarrow.json'), JSON.stringify({
      format: 'brennock.app', version: 1, app: 'Skarrow', app_version: '1.4.0', written_utc: '2026-12-01T10:00:00',
      accepts: ['brennock.flight-motor/1'],
    }));
    await waitForDesign(page, NAME);
    await waitForResults(page);
    await page.click('button.nav[data-view="export"]');
  },
});

async function saveDesign(answer) {
  if (answer) session.program.answerDialogs(answer);
  await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  await page.keyboard.press('Control+s');
  await waitForPage(page, 'the status "Saved."', () => /^Saved\./.test(document.getElementById('status').textContent), undefined, WAIT_MS);
}

test('the card shows the values Ketterly would write, each with its source', async () => {
  await waitForPage(page, 'the sources line', () => !document.getElementById('eng-sources').hidden, undefined, WAIT_MS);
  const sources = await page.textContent('#eng-sources');
  assert.match(sources, /^Ketterly's estimates, not measured: loaded mass [\d.]+ \S+, motor diameter [\d.]+ \S+ and motor length [\d.]+ \S+\. Type the real values;/);
  for (const id of ['#eng-mass', '#eng-dia', '#eng-len']) assert.match(await page.getAttribute(id, 'placeholder'), /^[\d.]+$/, id);
  assert.equal(await page.inputValue('#eng-delays'), 'P');
  session.assertNoProblems();
});

test('a typed diameter and delays reach the .eng header and the flight motor sent to Skarrow', async () => {
  const imperial = await page.evaluate(() => pg.unitSystem() === 'imperial');
  await page.fill('#eng-dia', imperial ? '2.5' : '63.5');
  await page.press('#eng-dia', 'Tab');
  await page.fill('#eng-delays', '6-8');
  await page.press('#eng-delays', 'Tab');
  await waitForPage(page, 'the diameter to count as typed', () => !/motor diameter/.test(document.getElementById('eng-sources').textContent), undefined, WAIT_MS);

  fs.mkdirSync(session.program.motors, { recursive: true });
  await saveDesign(path.join(session.program.motors, `${NAME}.kty`));

  const eng = path.join(session.program.work, 'BATES.eng');
  session.program.answerDialogs(eng);
  await page.click('#view-export button[data-export="eng"]');
  await waitForPage(page, 'the .eng to be saved', () => /^Saved /.test(document.getElementById('export-note').textContent), undefined, WAIT_MS);
  const header = fs.readFileSync(eng, 'utf8').split(/\r?\n/).find((line) => line && !line.startsWith(';')).split(/\s+/);
  assert.equal(header[1], '63.5', 'the typed diameter in mm');
  assert.equal(header[3], '6-8', 'the typed delays');

  await waitForPage(page, 'the Send to Skarrow line', () => {
    const button = document.querySelector('#bk-skarrow button');
    return button && !button.disabled;
  }, undefined, WAIT_MS);
  assert.equal(await page.textContent('#bk-skarrow .bk-state'), 'Not sent to Skarrow yet.');
  await page.click('#bk-skarrow button');
  await waitForPage(page, 'the flight motor to be sent', () => /^Saved .*\.bkmotor/.test(document.getElementById('export-note').textContent), undefined, WAIT_MS);
  const id = await page.evaluate(() => pg.S.motor.id);
  const file = path.join(session.program.documents, 'Brennock', 'Thrust Curves', 'Ketterly', `${id}.bkmotor`);
  const motor = JSON.parse(fs.readFileSync(file, 'utf8'));
  assert.equal(motor.format, 'brennock.flight-motor');
  assert.ok(Math.abs(motor.motor.diameter_m - 0.0635) < 1e-9, `diameter ${motor.motor.diameter_m}`);
  assert.deepEqual(motor.motor.delays_s, [6, 8]);
  assert.deepEqual(motor.estimated, ['length_m', 'loaded_mass_kg']);
  assert.match(await page.textContent('#export-note'), /Skarrow lists it on its Motors page/);
  await waitForPage(page, 'the sent line', () => /^Skarrow has revision 1 of this motor, sent /.test(document.getElementById('eng-last').textContent), undefined, WAIT_MS);
  assert.equal(await page.textContent('#bk-skarrow .bk-state'), 'Skarrow has revision 1.');
  session.assertNoProblems();
});

test('a save that changes nothing leaves Skarrow\'s copy alone and says Skarrow already has it', async () => {
  const id = await page.evaluate(() => pg.S.motor.id);
  const file = path.join(session.program.documents, 'Brennock', 'Thrust Curves', 'Ketterly', `${id}.bkmotor`);
  const before = fs.readFileSync(file, 'utf8');
  const promise = 'From now on, saving this design sends it again.';
  assert.ok((await page.textContent('#export-note')).includes(promise));
  await saveDesign(null);
  await waitForPage(page, 'the resend to answer', () => /already has/.test(document.getElementById('status').textContent), undefined, WAIT_MS);
  assert.equal(await page.textContent('#status'), 'Saved. Skarrow already has this motor: revision 1 with the standard simulation.');
  assert.equal(fs.readFileSync(file, 'utf8'), before, 'the copy is not written again');
  // The send's note promised what the save has done: the promise goes, the rest of the note stays.
  const note = await page.textContent('#export-note');
  assert.ok(!note.includes(promise), note);
  assert.match(note, /^Saved .*\.bkmotor.*Skarrow lists it on its Motors page, under Motors from your Brennock apps\./);
  session.assertNoProblems();
});

test('with Skarrow\'s copy written by a newer Ketterly the page says a save leaves it alone, and a save does', async () => {
  const id = await page.evaluate(() => pg.S.motor.id);
  const file = path.join(session.program.documents, 'Brennock', 'Thrust Curves', 'Ketterly', `${id}.bkmotor`);
  const newer = JSON.parse(fs.readFileSync(file, 'utf8'));
  newer.version = 99;
  fs.writeFileSync(file, JSON.stringify(newer, null, 2) + '\n');
  const before = fs.readFileSync(file, 'utf8');

  // A change to the motor, saved: revision 2 on the page, revision 1 in Skarrow's copy.
  await page.click('button.nav[data-view="design"]');
  await page.fill('#grain-count', '3');
  await page.press('#grain-count', 'Tab');
  // The change is simulated first, so that its status does not cover the save's.
  await waitForPage(page, 'the change to be simulated', () => !pg.S.simPending, undefined, WAIT_MS);
  await page.click('button.nav[data-view="export"]');
  await saveDesign(null);
  assert.equal(await page.evaluate(() => pg.S.motor.revision), 2);
  await waitForPage(page, 'the resend to answer', () => /newer Ketterly/.test(document.getElementById('status').textContent), undefined, WAIT_MS);
  assert.match(await page.textContent('#status'), /Skarrow's copy of this motor \(.+\) was written by a newer Ketterly \(flight motor version 99\)/);
  assert.equal(fs.readFileSync(file, 'utf8'), before, 'the copy is left as it is');

  await waitForPage(page, 'the line to name the newer copy and the saved revision',
    () => /now revision 2\. A newer Ketterly/.test(document.getElementById('eng-last').textContent), undefined, WAIT_MS);
  const last = await page.textContent('#eng-last');
  assert.match(last, /^Skarrow has revision 1 of this motor, sent .+\. The design is now revision 2\. A newer Ketterly wrote that copy \(flight motor version 99\), so this one leaves it as it is: saving the design does not send it again, and neither does sending it from here\./);
  assert.equal(await page.textContent('#bk-skarrow .bk-state'),
    'Skarrow has revision 1; the design is now revision 2. A newer Ketterly wrote that copy (flight motor version 99), so this one leaves it as it is: saving the design does not send it again. Update Ketterly, or remove that file to send this motor again.');
  assert.equal(await page.isDisabled('#bk-skarrow button'), true);
  assert.doesNotMatch(await page.textContent('#view-export'), /[Ss]aving (the|this) design sends it again|saving it sends the motor again/);
  session.assertNoProblems();
});
