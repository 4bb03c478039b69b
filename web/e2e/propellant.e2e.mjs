// The Propellant page against the real program: a published propellant
// edited here becomes an edited copy and the results follow; it is filed in
// the library (Documents/Brennock/Propellants of the test's home), picked for
// another design through Change…, saved to a file and removed again; and an
// openMotor propellant library opens through the file dialog.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { sessionPerFile, waitForPage } from './harness.mjs';
import { totalImpulse, waitForDesign, waitForImpulse, waitForResults } from './design-page.mjs';

const WAIT_MS = 15000;
const HOT = 'Wimpy Red (hot)';

let session;
let page;

sessionPerFile({
  ready: async (file) => {
    ({ session, page } = file);
    await waitForDesign(page, 'BATES stack');
    await waitForResults(page);
  },
});

function library() {
  return path.join(session.program.documents, 'Brennock', 'Propellants');
}

function libraryFiles() {
  return fs.existsSync(library()) ? fs.readdirSync(library()).filter((f) => f.endsWith('.bkprop')) : [];
}

async function waitText(id, what, test) {
  await waitForPage(page, `${what} in #${id}`, ([i, source]) => {
    const node = document.getElementById(i);
    return node && new RegExp(source).test(node.textContent);
  }, [id, test.source], WAIT_MS);
}

async function showPropellantPage() {
  await page.click('button.nav[data-view="propellant"]');
  await waitText('lib-folder', 'the library read', /^(Added as .*)?Folder: /);
}

test('a published propellant edited here becomes an edited copy, and the results follow it', async () => {
  const before = await totalImpulse(page);
  await showPropellantPage();
  assert.equal(await page.inputValue('#prop-name'), 'Wimpy Red');
  assert.equal(await page.isDisabled('#lib-add'), true, 'Ombrant\'s propellant is added from Ombrant');
  assert.equal(await page.isVisible('#lib-empty'), true, 'the new home has an empty library');
  assert.equal(await page.textContent('#prop-source'), 'From Ombrant 0.66.0, revision 8.');
  assert.equal(await page.$$eval('#chart-rate svg', (svgs) => svgs.length), 1, 'the burn-rate chart is drawn');

  // Ten per cent denser: more propellant in the same grains, and a higher pressure.
  const density = Number(await page.inputValue('#prop-density'));
  await page.fill('#prop-density', String(Number((1.1 * density).toFixed(4))));
  await waitText('prop-source', 'the edited copy', /^Edited copy of Wimpy Red revision 8\.$/);
  const after = await waitForImpulse(page, before * 1.08, before * 1.3);
  assert.ok(after > before, `${after} N·s after, ${before} N·s before`);
  assert.equal(await page.textContent('#dp-body .tag'), 'Edited copy');
  session.assertNoProblems();
});

test('the edited copy is added to the library under its new name', async () => {
  assert.equal(await page.isDisabled('#lib-add'), false, 'an edited copy is no longer Ombrant\'s');
  await page.fill('#prop-name', HOT);
  await page.click('#lib-add');
  await waitText('lib-folder', 'the file it was added as', /^Added as .+\.bkprop\. Folder: /);
  assert.deepEqual(await page.$$eval('#lib-table tbody tr', (rows) => rows.map((r) => [r.cells[0].textContent, r.classList.contains('current')])),
    [[HOT, true]]);
  const files = libraryFiles();
  assert.equal(files.length, 1);
  assert.ok(fs.readFileSync(path.join(library(), files[0]), 'utf8').includes(HOT));
  session.assertNoProblems();
});

test('another design picks it from the library through Change…', async () => {
  await page.click('button.nav[data-view="design"]');
  await page.click('#btn-new');
  await waitForPage(page, 'the question about unsaved work', () => document.getElementById('confirm-dialog').open, undefined, WAIT_MS);
  await page.click('#confirm-buttons button[value="discard"]');
  await waitForPage(page, 'the New dialog', () => document.getElementById('new-dialog').open, undefined, WAIT_MS);
  await page.click('#template-list button.template:has(h3:text-is("Star"))');
  await waitForDesign(page, 'Star');
  await waitForResults(page);
  const before = await totalImpulse(page);
  assert.notEqual(await page.textContent('#dp-body .dp-name'), HOT);

  await page.click('#dp-change');
  await waitForPage(page, 'the picker', () => document.getElementById('pick-dialog').open, undefined, WAIT_MS);
  const names = await page.$$eval('#pick-list button h3', (hs) => hs.map((h) => h.textContent));
  assert.deepEqual(names, [HOT]);
  await page.click('#pick-list button');
  await waitText('dp-body', 'the picked propellant on the card', new RegExp('^' + HOT.replace(/[()]/g, '\\$&')));
  assert.equal(await page.evaluate(() => document.getElementById('pick-dialog').open), false);
  const after = await waitForImpulse(page, before * 1.05, before * 1.4);
  assert.ok(after > before, 'the denser propellant gives the Star more impulse');
  session.assertNoProblems();
});

test('the propellant is saved to a file, then removed from the library', async () => {
  await showPropellantPage();
  const saved = path.join(session.program.work, 'saved.bkprop');
  session.program.answerDialogs(saved);
  await page.click('#prop-save');
  await waitText('prop-source', 'the saved path', new RegExp('^Saved to .*saved\\.bkprop\\.$'));
  assert.ok(fs.readFileSync(saved, 'utf8').includes(HOT));

  await page.click('#lib-table tbody tr td.actions button:text-is("✕")');
  await waitForPage(page, 'the question before removing', () => document.getElementById('confirm-title').textContent === 'Remove from the library?', undefined, WAIT_MS);
  await page.click('#confirm-buttons button[value="remove"]');
  await waitForPage(page, 'the empty library', () => !document.getElementById('lib-empty').hidden, undefined, WAIT_MS);
  assert.deepEqual(libraryFiles(), []);
  assert.equal(await page.inputValue('#prop-name'), HOT, 'the design keeps its own copy');
  session.assertNoProblems();
});

test('an openMotor propellant library opens through the file dialog', async () => {
  const yml = path.join(session.program.work, 'props.yml');
  fs.writeFileSync(yml, [
    'data:',
    '- name: KNSB test',
    '  density: 1841',
    '  tabs:',
    '  - {a: 3.517054143255937e-05, n: 0.3273, minPressure: 0, maxPressure: 10300000.0, k: 1.1361, m: 39.9, t: 1600}',
    'type: !!python/object/apply:uilib.fileIO.fileTypes',
    '- 2',
    'version: !!python/tuple [0, 6, 1]',
    '',
  ].join('\n'));
  session.program.answerDialogs(yml);
  await page.click('#prop-open');
  await waitForPage(page, 'the openMotor propellant in the design, or an alert', () =>
    document.getElementById('prop-name').value === 'KNSB test' || document.getElementById('confirm-dialog').open, undefined, WAIT_MS);
  const alert = await page.evaluate(() => (document.getElementById('confirm-dialog').open
    ? document.getElementById('confirm-title').textContent + ': ' + document.getElementById('confirm-text').textContent : ''));
  assert.equal(alert, '', 'the file opens without an alert');
  assert.equal(await page.inputValue('#prop-name'), 'KNSB test');
  assert.match(await page.textContent('#prop-source'), /^From openMotor/);
  assert.equal(await page.inputValue('#tabs-table input[data-col="n"]'), '0.3273');
  session.assertNoProblems();
});

test('the flame temperature is shown and typed in the unit chosen', async () => {
  await showPropellantPage();
  const tc = () => page.evaluate(() => pg.S.motor.propellant.chamber_t);
  const label = () => page.$eval('#prop-tc', (box) => box.closest('label').querySelector('.field-name').textContent);
  assert.equal(await tc(), 1600, 'the openMotor propellant\'s 1600 K');
  assert.equal(await label(), 'Flame temperature (°F)');
  assert.equal(await page.inputValue('#prop-tc'), '2420.3');
  await page.fill('#prop-tc', '3000');
  await waitForPage(page, 'the typed temperature kept', () => Math.abs(pg.S.motor.propellant.chamber_t - 1922.039) < 1e-3, undefined, WAIT_MS);
  await page.press('#prop-tc', 'Tab');
  await page.selectOption('#unit-system', 'si');
  await waitForPage(page, 'the labels in SI', () => /\(°C\)$/.test(document.querySelector('#prop-tc').closest('label').textContent.trim()), undefined, WAIT_MS);
  assert.equal(await page.inputValue('#prop-tc'), '1648.89');
  await page.selectOption('#unit-system', 'imperial');
  assert.equal(await label(), 'Flame temperature (°F)');
  session.assertNoProblems();
});
